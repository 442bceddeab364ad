// Output streams on POSIX: positions, writes at an offset and truncation on the descriptor.
#include "output_stream.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

// Lets output already written through a stdio stream be patched or trimmed by working on its
// descriptor. Descriptor calls do not see bytes still in the stream's buffer, so write_at flushes
// them first, while discard_unwritten drops them. A position is given only for a regular file not
// in append mode, because Linux pwrite ignores its offset under O_APPEND.
int64_t patchable_position(FILE* output) {
  const int descriptor = fileno(output);
  if (descriptor < 0) return -1;
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_APPEND) != 0) return -1;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  const off_t position = ftello(output);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}

int write_at(FILE* output, int64_t offset, const void* data, size_t size) {
  if (std::fflush(output) != 0) return -1;
  const int descriptor = fileno(output);
  if (descriptor < 0) return -1;
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // pwrite leaves the file position alone, so the stream carries on where it was; a short write
    // just goes round again.
    const ssize_t written = pwrite(descriptor, bytes, size, static_cast<off_t>(offset));
    if (written <= 0) return -1;
    bytes += written;
    size -= static_cast<size_t>(written);
    offset += written;
  }
  return 0;
}

void discard_unwritten(FILE* output) {
  __fpurge(output);
}

int64_t keep_whole_frames(FILE* output, int64_t data_start, int frame_bytes) {
  const int descriptor = fileno(output);
  struct stat info;
  if (descriptor < 0 || frame_bytes <= 0 || fstat(descriptor, &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return -1;
  }
  int64_t data_bytes = static_cast<int64_t>(info.st_size) - data_start;
  if (data_bytes < 0) return -1;
  // With data_start 44, 4-byte frames and a 1050-byte file, 1006 data bytes become 1004 and the
  // file ends at 1048.
  data_bytes -= data_bytes % frame_bytes;
  if (ftruncate(descriptor, static_cast<off_t>(data_start + data_bytes)) != 0) return -1;
  return data_bytes;
}
