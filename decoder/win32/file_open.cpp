// Files on Windows: UTF-8 names are converted to UTF-16 for the wide file interface, and the
// standard streams are switched out of text mode so that samples pass unchanged.
#include "file_open.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "wide_text.h"

namespace {

// The volume and index that identify a file, or false when it cannot be opened.
bool file_identity(HANDLE file, BY_HANDLE_FILE_INFORMATION* identity) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, identity) != 0;
}

HANDLE open_for_identity(const char* path) {
  const std::wstring wide = to_wide(path);
  if (wide.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool same_identity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The absolute form of `path` in UTF-16; empty when it has none.
std::wstring full_path(const char* path) {
  const std::wstring wide = to_wide(path);
  if (wide.empty()) return std::wstring();
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::wstring();
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return std::wstring();
  full.resize(length);
  return full;
}

}  // namespace

FILE* open_file_utf8(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  const std::wstring wide_name = to_wide(name);
  const std::wstring wide_mode = to_wide(mode);
  // Only text that is there can fail to convert; an empty name goes on to fail in the open.
  if ((wide_name.empty() && *name != '\0') || wide_mode.empty()) return nullptr;
  return _wfopen(wide_name.c_str(), wide_mode.c_str());
}

int duplicate_standard_input() {
  const int descriptor = _dup(_fileno(stdin));
  if (descriptor >= 0) _setmode(descriptor, _O_BINARY);
  return descriptor;
}

void close_descriptor(int descriptor) {
  _close(descriptor);
}

void use_binary_mode(FILE* stream) {
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
}

bool is_same_file(const char* input_path, const char* output_path) {
  HANDLE output = open_for_identity(output_path);
  BY_HANDLE_FILE_INFORMATION output_identity;
  const bool output_found = file_identity(output, &output_identity);
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);

  const bool from_standard_input = std::strcmp(input_path, "-") == 0;
  HANDLE input =
      from_standard_input ? GetStdHandle(STD_INPUT_HANDLE) : open_for_identity(input_path);
  BY_HANDLE_FILE_INFORMATION input_identity;
  const bool input_found = file_identity(input, &input_identity);
  const bool input_on_disk = input_found && GetFileType(input) == FILE_TYPE_DISK;
  if (!from_standard_input && input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (input_found && output_found)
    return input_on_disk && same_identity(input_identity, output_identity);
  if (input_found || output_found || from_standard_input) return false;
  // Neither exists yet: the same entry of the same folder, as the system compares names.
  const std::wstring first = full_path(input_path);
  const std::wstring second = full_path(output_path);
  return !first.empty() && !second.empty() &&
         CompareStringOrdinal(first.c_str(), -1, second.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool standard_output_is_file(const char* path) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  BY_HANDLE_FILE_INFORMATION out_identity;
  if (!file_identity(out, &out_identity) || GetFileType(out) != FILE_TYPE_DISK) return false;
  HANDLE named = open_for_identity(path);
  BY_HANDLE_FILE_INFORMATION named_identity;
  const bool found = file_identity(named, &named_identity);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  return found && same_identity(out_identity, named_identity);
}

bool file_exists(const char* path) {
  const std::wstring wide = to_wide(path);
  return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}
