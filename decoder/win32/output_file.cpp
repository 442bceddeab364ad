// Output files on Windows: a disk file is written as a hidden temporary in its folder and moved
// onto its target at the end; devices, folders and read-only files are opened as they are.
#include "output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "temporary_name.h"
#include "wide_text.h"

struct OutputFile {
  FILE* stream = nullptr;
  bool temporary_used = false;  // a disk file, written as `temporary` and moved onto `target`
  std::wstring target;
  std::wstring temporary;
  // A second handle of the temporary, held from the stream's close until it is moved: nobody can
  // open, delete or replace it meanwhile, and it is moved through this very handle.
  HANDLE held = INVALID_HANDLE_VALUE;
  // The older file's access list, which the replacement takes over; empty for a new name.
  std::string older_access;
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
    // Another program (a player) has the file open.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_ACCESS_DENIED:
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

// The access list (DACL) of the file `name`, self-relative, as ReplaceFileW would keep it; empty
// when there is none to keep.
std::string access_list_of(const std::wstring& name, bool exists) {
  if (!exists) return {};
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  std::string kept(static_cast<const char*>(descriptor), GetSecurityDescriptorLength(descriptor));
  LocalFree(descriptor);
  return kept;
}

// Gives the open file the access list kept by access_list_of.
void give_access_list(HANDLE file, std::string& kept) {
  if (kept.empty()) return;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  auto* descriptor = reinterpret_cast<PSECURITY_DESCRIPTOR>(kept.data());
  if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present) return;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                          : UNPROTECTED_DACL_SECURITY_INFORMATION);
  SetSecurityInfo(file, SE_FILE_OBJECT, what, nullptr, nullptr, list, nullptr);
}

// Whether a new temporary may be made under `temporary`: only where nothing has the name. A
// temporary is deleted by the system when its run ends without moving it (killed included), so
// whatever has such a name is a live run's or no run's of ours, and is never deleted.
bool name_is_free(const std::wstring& temporary) {
  if (GetFileAttributesW(temporary.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Sets or clears the temporary's deletion when its last handle closes.
bool delete_when_closed(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

// A new hidden temporary for `target`, under the first name that is free; its stream and a
// second handle in `held`, or nullptr with errno set. Shared with nobody but readers, and deleted
// by the system should the run end without moving it.
FILE* create_temporary(const std::wstring& target, std::wstring* temporary, HANDLE* held) {
  const size_t folder = folder_length(target);
  const std::wstring_view name = std::wstring_view(target).substr(folder);
  for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
    const std::wstring candidate =
        target.substr(0, folder) + temporary_name<wchar_t>(name, attempt);
    if (!name_is_free(candidate)) continue;
    const HANDLE file =
        CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC, FILE_SHARE_READ, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Another run took the name in the meantime.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      errno = errno_for(error);
      return nullptr;
    }
    HANDLE second = INVALID_HANDLE_VALUE;
    const bool ready = delete_when_closed(file, true) &&
                       DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &second, 0,
                                       FALSE, DUPLICATE_SAME_ACCESS);
    const int descriptor =
        ready ? _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY) : -1;
    FILE* stream = descriptor >= 0 ? _fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) {
      const int error = ready ? EMFILE : errno_for(GetLastError());
      if (descriptor >= 0) {
        _close(descriptor);
      } else {
        delete_when_closed(file, true);
        CloseHandle(file);
      }
      if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
      errno = error;
      return nullptr;
    }
    *temporary = candidate;
    *held = second;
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

OutputFile* output_file_open(const char* path, FILE* input, bool name_made,
                             OutputRefusal* refusal) {
  *refusal = OutputRefusal::kNone;
  const std::wstring named = to_wide(path);
  if (named.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  if (name_made) {
    // A name the caller made is looked at, never followed: a link there could lead anywhere.
    const DWORD at = GetFileAttributesW(named.c_str());
    if (at != INVALID_FILE_ATTRIBUTES && (at & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      *refusal = OutputRefusal::kIsLink;
      errno = ELOOP;
      return nullptr;
    }
    if (at != INVALID_FILE_ATTRIBUTES && (at & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      errno = EISDIR;
      return nullptr;
    }
  }
  // A link stays a link: the file it leads to is what gets replaced.
  const std::wstring target = name_made ? named : final_target(named);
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
  // failing with the run time's own error where they fail; a name the caller made, only when
  // it is a file on a disk.
  if (!missing && !disk_file) {
    if (name_made && exists && (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
      *refusal = OutputRefusal::kNotRegular;
      errno = EINVAL;
      return nullptr;
    }
    return open_directly(target);
  }
  const std::wstring first_temporary =
      target.substr(0, folder_length(target)) +
      temporary_name<wchar_t>(std::wstring_view(target).substr(folder_length(target)));
  if (names_input(target, input) || names_input(first_temporary, input)) {
    *refusal = OutputRefusal::kIsInput;
    return nullptr;
  }
  if (disk_file && !may_be_replaced(target)) return nullptr;
  std::wstring temporary;
  HANDLE held = INVALID_HANDLE_VALUE;
  FILE* stream = create_temporary(target, &temporary, &held);
  if (stream == nullptr) return nullptr;
  auto* file = new OutputFile;
  file->stream = stream;
  file->held = held;
  file->older_access = access_list_of(target, disk_file);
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

bool output_file_read_back(const OutputFile* file, unsigned char* head, size_t size, size_t* got,
                           int64_t* length) {
  *got = 0;
  const std::wstring& name = file->temporary_used ? file->temporary : file->target;
  const auto written = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file->stream)));
  BY_HANDLE_FILE_INFORMATION identity = {};
  if (name.empty() || written == INVALID_HANDLE_VALUE || GetFileType(written) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(written, &identity)) {
    return false;
  }
  // The stream writes only: the file is opened again by its name for reading, and read only when
  // it is the very file the stream writes.
  const HANDLE reading = CreateFileW(name.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (reading == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION opened = {};
  LARGE_INTEGER file_size = {};
  bool same = GetFileInformationByHandle(reading, &opened) &&
              opened.dwVolumeSerialNumber == identity.dwVolumeSerialNumber &&
              opened.nFileIndexHigh == identity.nFileIndexHigh &&
              opened.nFileIndexLow == identity.nFileIndexLow && GetFileSizeEx(reading, &file_size);
  while (same && *got < size) {
    DWORD read = 0;
    if (!ReadFile(reading, head + *got, static_cast<DWORD>(size - *got), &read, nullptr)) {
      same = false;
    }
    if (read == 0) break;
    *got += read;
  }
  *length = file_size.QuadPart;
  CloseHandle(reading);
  return same;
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

namespace {

// Moves the temporary onto its target through the held handle, over an existing file only with
// `replace`. 0, 1 when a file had the name and `replace` was not given, or -1 with errno.
int move_onto_target(OutputFile* file, bool replace) {
  const size_t name_bytes = file->target.size() * sizeof(wchar_t);
  std::string buffer(sizeof(FILE_RENAME_INFO) + name_bytes, '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = replace ? TRUE : FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::copy(file->target.begin(), file->target.end(), rename->FileName);
  if (SetFileInformationByHandle(file->held, FileRenameInfo, rename,
                                 static_cast<DWORD>(buffer.size()))) {
    return 0;
  }
  const DWORD error = GetLastError();
  if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) return 1;
  errno = errno_for(error);
  return -1;
}

bool name_taken(const std::wstring& name) {
  return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int output_file_finish(OutputFile* file, OutputEnd end, bool* older_kept) {
  int status = 0;
  bool kept = false;
  if (file->temporary_used) {
    if (end == OutputEnd::kDiscard) {
      kept = name_taken(file->target);
    } else {
      // The file in place is not hidden, as the temporary was, and stays.
      FILE_BASIC_INFO basic = {};
      if (GetFileInformationByHandleEx(file->held, FileBasicInfo, &basic, sizeof basic)) {
        basic.FileAttributes &= ~FILE_ATTRIBUTE_HIDDEN;
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(file->held, FileBasicInfo, &basic, sizeof basic);
      }
      give_access_list(file->held, file->older_access);
      if (!delete_when_closed(file->held, false)) {
        set_errno_from_system();
        status = -1;
      } else {
        const int moved = move_onto_target(file, end == OutputEnd::kKeep);
        kept = moved == 1;
        status = moved < 0 ? -1 : 0;
      }
      if (status != 0 || kept) {
        const int error = errno;
        delete_when_closed(file->held, true);
        errno = error;
      }
      if (status != 0) kept = name_taken(file->target);
    }
    CloseHandle(file->held);
  }
  if (older_kept != nullptr) *older_kept = kept;
  delete file;
  return status;
}
