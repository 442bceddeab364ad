// The output stream on Windows: the C run time's descriptors and the file handles beneath them.
#include "output_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

struct OutputFile {
  FILE* stream = nullptr;
  bool temporary_used = false;  // a disk file, written as `temporary` and moved onto `target`
  std::wstring target;
  std::wstring temporary;
};

namespace {

HANDLE handle_of(FILE* output) {
  const int descriptor = _fileno(output);
  if (descriptor < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

std::wstring widen(const char* text) {
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (needed <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), needed) <= 0) return std::wstring();
  wide.resize(static_cast<size_t>(needed) - 1);
  return wide;
}

bool same_identity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// True when the disk file `name` is the one the open stream `input` reads.
bool names_input(const std::wstring& name, FILE* input) {
  if (input == nullptr) return false;
  const HANDLE read = handle_of(input);
  BY_HANDLE_FILE_INFORMATION read_identity;
  if (read == INVALID_HANDLE_VALUE || GetFileType(read) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(read, &read_identity)) {
    return false;
  }
  const HANDLE other =
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION other_identity;
  const bool same = GetFileInformationByHandle(other, &other_identity) &&
                    same_identity(read_identity, other_identity);
  CloseHandle(other);
  return same;
}

// ".NAME.part" beside the target; a name too long for that keeps a prefix and a hash of it all.
std::wstring temporary_for(const std::wstring& target) {
  const size_t slash = target.find_last_of(L"\\/:");
  const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
  constexpr size_t kNameMax = 255;
  std::wstring temporary = L"." + name + L".part";
  if (temporary.size() > kNameMax) {
    uint32_t hash = 2166136261u;
    for (const wchar_t c : name) hash = (hash ^ static_cast<uint32_t>(c)) * 16777619u;
    wchar_t tag[16];
    const int tag_length = swprintf(tag, 16, L"~%08x", static_cast<unsigned>(hash));
    size_t keep = kNameMax - 1 - static_cast<size_t>(tag_length) - 5;
    // Never half of a surrogate pair.
    if (keep > 0 && name[keep] >= 0xDC00 && name[keep] <= 0xDFFF) --keep;
    temporary = L"." + name.substr(0, keep) + tag + L".part";
  }
  return folder + temporary;
}

OutputFile* open_directly(const std::wstring& target) {
  FILE* stream = _wfopen(target.c_str(), L"wb");
  if (stream == nullptr) return nullptr;
  auto* file = new OutputFile;
  file->stream = stream;
  return file;
}

}  // namespace

OutputFile* output_file_open(const char* path, FILE* input, bool* is_input) {
  *is_input = false;
  const std::wstring target = widen(path);
  if (target.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  const bool missing = !exists && GetLastError() == ERROR_FILE_NOT_FOUND;
  bool disk_file = false;
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0) {
    const HANDLE existing =
        CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    disk_file = existing != INVALID_HANDLE_VALUE && GetFileType(existing) == FILE_TYPE_DISK;
    if (existing != INVALID_HANDLE_VALUE) CloseHandle(existing);
  }
  // Devices, folders, read-only files and unreachable folders are opened as they always were,
  // failing with the run time's own error where they fail.
  if (!missing && !disk_file) return open_directly(target);
  const std::wstring temporary = temporary_for(target);
  if (names_input(target, input) || names_input(temporary, input)) {
    *is_input = true;
    return nullptr;
  }
  // A leftover of a killed run.
  DeleteFileW(temporary.c_str());
  const int descriptor =
      _wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return nullptr;
  FILE* stream = _fdopen(descriptor, "wb");
  if (stream == nullptr) {
    _close(descriptor);
    DeleteFileW(temporary.c_str());
    return nullptr;
  }
  auto* file = new OutputFile;
  file->stream = stream;
  file->temporary_used = true;
  file->target = target;
  file->temporary = temporary;
  return file;
}

FILE* output_file_stream(const OutputFile* file) {
  return file->stream;
}

void output_file_write_text(OutputFile* file) {
  _setmode(_fileno(file->stream), _O_TEXT);
}

int output_file_close(OutputFile* file, bool keep) {
  int status = std::fflush(file->stream) == 0 ? 0 : -1;
  if (keep && file->temporary_used && status == 0 && _commit(_fileno(file->stream)) != 0)
    status = -1;
  if (std::fclose(file->stream) != 0) status = -1;
  file->stream = nullptr;
  return status;
}

int output_file_finish(OutputFile* file, bool keep) {
  int status = 0;
  if (file->temporary_used) {
    if (keep && !MoveFileExW(file->temporary.c_str(), file->target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      status = -1;
    }
    if (!keep || status != 0) DeleteFileW(file->temporary.c_str());
    if (status != 0) errno = EACCES;
  }
  delete file;
  return status;
}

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
