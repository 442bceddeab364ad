// Output files on Windows: a disk file is written as a hidden temporary in its folder and moved
// onto its target at the end; devices, folders and read-only files are opened as they are.
#include "output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "temporary_name.h"
#include "wide_text.h"

struct OutputFile {
  FILE* stream = nullptr;
  bool temporary_used = false;  // a disk file, written as `temporary` and moved onto `target`
  std::wstring target;
  std::wstring temporary;
  bool has_file = false;  // the disk file the output ends in, when it exists
  BY_HANDLE_FILE_INFORMATION file_identity = {};
};

namespace {

// Names tried before giving up: one per run writing the same output at the same time.
constexpr unsigned kAttempts = 64;

// The C run time's error for a failed system call, as its own file calls would set it.
int errno_for(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return ENAMETOOLONG;
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED: return EACCES;
    default: return EIO;
  }
}

void set_errno_from_system() {
  errno = errno_for(GetLastError());
}

HANDLE handle_of(FILE* output) {
  const int descriptor = _fileno(output);
  if (descriptor < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

bool same_identity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The identity of the file `name` names, through links.
bool identity_of(const std::wstring& name, BY_HANDLE_FILE_INFORMATION* identity) {
  const HANDLE file =
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool found = GetFileInformationByHandle(file, identity) != 0;
  CloseHandle(file);
  return found;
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
  BY_HANDLE_FILE_INFORMATION other_identity;
  return identity_of(name, &other_identity) && same_identity(read_identity, other_identity);
}

// The file a symbolic link at `name` leads to, by the path the system gives the file opened
// through it; `name` itself when it is no link.
std::wstring final_target(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return name;
  const HANDLE file =
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return name;
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(file);
  if (length == 0 || length >= path.size()) return name;
  path.resize(length);
  return path;
}

// False, with errno set, when another program holds the file open in a way that keeps it from
// being replaced (a player that shares no deletion): found before decoding, not after it.
bool may_be_replaced(const std::wstring& target) {
  const HANDLE file =
      CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    set_errno_from_system();
    return false;
  }
  CloseHandle(file);
  return true;
}

size_t folder_length(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? 0 : slash + 1;
}

// Clears the name for a new temporary: nothing there, or a leftover that is deleted (which sets
// `found_leftover`). A live run holds its temporary open without sharing deletion, so the system
// refuses to delete it.
bool claim(const std::wstring& temporary, bool* found_leftover) {
  if (DeleteFileW(temporary.c_str())) {
    *found_leftover = true;
    return true;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Deletes the temporaries killed runs left in the folder of `target`, changed before `before`;
// live runs' are refused by the system. Each folder is looked through once in the process, and
// only where a leftover was found (reading a folder costs in proportion to its size).
void remove_leftovers(const std::wstring& target, const FILETIME& before) {
  const std::wstring folder = target.substr(0, folder_length(target));
  BY_HANDLE_FILE_INFORMATION identity;
  if (!identity_of(folder.empty() ? L"." : folder, &identity)) return;
  static std::mutex lock;
  static std::set<std::tuple<DWORD, DWORD, DWORD>> looked_through;
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (!looked_through
             .emplace(identity.dwVolumeSerialNumber, identity.nFileIndexHigh,
                      identity.nFileIndexLow)
             .second) {
      return;
    }
  }
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L".*.part").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    if (!is_temporary_name<wchar_t>(std::wstring_view(found.cFileName))) continue;
    if (CompareFileTime(&found.ftLastWriteTime, &before) >= 0) continue;
    DeleteFileW((folder + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A new hidden temporary for `target`, under the first name no live run holds; its stream, or
// nullptr with errno set. `found_leftover` tells whether a killed run's was deleted on the way.
FILE* create_temporary(const std::wstring& target, std::wstring* temporary, bool* found_leftover) {
  *found_leftover = false;
  const size_t folder = folder_length(target);
  const std::wstring_view name = std::wstring_view(target).substr(folder);
  for (unsigned attempt = 0; attempt < kAttempts;) {
    const std::wstring candidate =
        target.substr(0, folder) + temporary_name<wchar_t>(name, attempt);
    if (!claim(candidate, found_leftover)) {
      ++attempt;
      continue;
    }
    // Shared for reading only: deleting it, as a leftover, is refused while it is open.
    const HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Another run took the name in the meantime.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      errno = errno_for(error);
      return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
      CloseHandle(file);
      DeleteFileW(candidate.c_str());
      errno = EMFILE;
      return nullptr;
    }
    FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) {
      _close(descriptor);
      DeleteFileW(candidate.c_str());
      return nullptr;
    }
    *temporary = candidate;
    return stream;
  }
  errno = EEXIST;
  return nullptr;
}

OutputFile* open_directly(const std::wstring& target) {
  FILE* stream = _wfopen(target.c_str(), L"wb");
  if (stream == nullptr) return nullptr;
  auto* file = new OutputFile;
  file->stream = stream;
  BY_HANDLE_FILE_INFORMATION identity;
  const HANDLE handle = handle_of(stream);
  file->has_file = GetFileType(handle) == FILE_TYPE_DISK &&
                   GetFileInformationByHandle(handle, &identity) &&
                   (identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (file->has_file) file->file_identity = identity;
  return file;
}

}  // namespace

OutputFile* output_file_open(const char* path, FILE* input, bool* is_input) {
  *is_input = false;
  FILETIME started;
  GetSystemTimeAsFileTime(&started);
  const std::wstring named = to_wide(path);
  if (named.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  // A link stays a link: the file it leads to is what gets replaced.
  const std::wstring target = final_target(named);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  const bool missing = !exists && GetLastError() == ERROR_FILE_NOT_FOUND;
  bool disk_file = false;
  BY_HANDLE_FILE_INFORMATION existing_identity = {};
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0) {
    const HANDLE existing =
        CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    disk_file = existing != INVALID_HANDLE_VALUE && GetFileType(existing) == FILE_TYPE_DISK &&
                GetFileInformationByHandle(existing, &existing_identity);
    if (existing != INVALID_HANDLE_VALUE) CloseHandle(existing);
  }
  // Devices, folders, read-only files and unreachable folders are opened as they always were,
  // failing with the run time's own error where they fail.
  if (!missing && !disk_file) return open_directly(target);
  const std::wstring first_temporary =
      target.substr(0, folder_length(target)) +
      temporary_name<wchar_t>(std::wstring_view(target).substr(folder_length(target)));
  if (names_input(target, input) || names_input(first_temporary, input)) {
    *is_input = true;
    return nullptr;
  }
  if (disk_file && !may_be_replaced(target)) return nullptr;
  std::wstring temporary;
  bool found_leftover = false;
  FILE* stream = create_temporary(target, &temporary, &found_leftover);
  if (stream == nullptr) return nullptr;
  if (found_leftover) remove_leftovers(target, started);
  auto* file = new OutputFile;
  file->stream = stream;
  file->temporary_used = true;
  file->target = target;
  file->temporary = temporary;
  file->has_file = disk_file;
  file->file_identity = existing_identity;
  return file;
}

namespace {

// The name with "." and ".." taken out, as the system resolves it; the name itself when it
// cannot be.
std::wstring full_path(const std::wstring& name) {
  const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return name;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return name;
  full.resize(length);
  return full;
}

}  // namespace

bool output_file_same_target(const OutputFile* first, const OutputFile* second) {
  if (first == nullptr || second == nullptr) return false;
  if (first->temporary_used && second->temporary_used &&
      CompareStringOrdinal(full_path(first->target).c_str(), -1, full_path(second->target).c_str(),
                           -1, TRUE) == CSTR_EQUAL) {
    return true;
  }
  return first->has_file && second->has_file &&
         same_identity(first->file_identity, second->file_identity);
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
    if (keep) {
      // The file in place is not hidden, as the temporary was.
      const DWORD attributes = GetFileAttributesW(file->temporary.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(file->temporary.c_str(), attributes & ~FILE_ATTRIBUTE_HIDDEN);
      if (!MoveFileExW(file->temporary.c_str(), file->target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        set_errno_from_system();
        status = -1;
      }
    }
    if (!keep || status != 0) {
      const int error = errno;
      DeleteFileW(file->temporary.c_str());
      errno = error;
    }
  }
  delete file;
  return status;
}
