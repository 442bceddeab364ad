// Output streams on Windows: the C run time's descriptors and the file handles beneath them.
#include "output_stream.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {

HANDLE handle_of(FILE* output) {
  const int descriptor = _fileno(output);
  if (descriptor < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

}  // namespace

// A standard output redirected for appending cannot be told from one opened for writing here, so
// it is patched in place like any disk file, as the program always did on this system.
int64_t patchable_position(FILE* output) {
  const HANDLE file = handle_of(output);
  if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK) return -1;
  const int64_t position = _ftelli64(output);
  return position < 0 ? -1 : position;
}

int write_at(FILE* output, int64_t offset, const void* data, size_t size) {
  if (std::fflush(output) != 0) return -1;
  const int descriptor = _fileno(output);
  if (descriptor < 0) return -1;
  const int64_t resume = _lseeki64(descriptor, 0, SEEK_CUR);
  if (resume < 0 || _lseeki64(descriptor, offset, SEEK_SET) != offset) return -1;
  const auto* bytes = static_cast<const unsigned char*>(data);
  int status = 0;
  while (size > 0) {
    const int chunk = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
    const int written = _write(descriptor, bytes, static_cast<unsigned>(chunk));
    if (written <= 0) {
      status = -1;
      break;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  if (_lseeki64(descriptor, resume, SEEK_SET) != resume) status = -1;
  return status;
}

// Only the run time's documented calls: the stream's descriptor is pointed at the null device
// for one flush, which empties the buffer there, and then back at the file. The file keeps its
// position, which belongs to the open file, not to the descriptor.
void discard_unwritten(FILE* output) {
  const int descriptor = _fileno(output);
  if (descriptor < 0) return;
  const int file = _dup(descriptor);
  if (file < 0) return;
  const int null_device = _open("NUL", _O_WRONLY | _O_BINARY);
  if (null_device >= 0) {
    if (_dup2(null_device, descriptor) == 0) {
      std::fflush(output);
      _dup2(file, descriptor);
    }
    _close(null_device);
  }
  _close(file);
}

int64_t keep_whole_frames(FILE* output, int64_t data_start, int frame_bytes) {
  const HANDLE file = handle_of(output);
  LARGE_INTEGER size;
  if (file == INVALID_HANDLE_VALUE || frame_bytes <= 0 || GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileSizeEx(file, &size)) {
    return -1;
  }
  int64_t data_bytes = size.QuadPart - data_start;
  if (data_bytes < 0) return -1;
  data_bytes -= data_bytes % frame_bytes;
  LARGE_INTEGER end;
  end.QuadPart = data_start + data_bytes;
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) return -1;
  return data_bytes;
}
