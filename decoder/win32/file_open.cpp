// Files on Windows: UTF-8 names are converted to UTF-16 for the wide file interface, and the
// standard streams are switched out of text mode so that samples pass unchanged.
#include "file_open.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// A heap copy of `text` in UTF-16, terminator included, or nullptr. Malformed UTF-8 is not
// refused: the system substitutes it.
wchar_t* widen(const char* text) {
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (needed <= 0) return nullptr;
  auto* wide = static_cast<wchar_t*>(std::malloc(static_cast<size_t>(needed) * sizeof(wchar_t)));
  if (wide == nullptr) return nullptr;
  const int converted = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, needed);
  if (converted <= 0 || converted > needed) {
    std::free(wide);
    return nullptr;
  }
  return wide;
}

// The volume and index that identify a file, or false when it cannot be opened.
bool file_identity(HANDLE file, BY_HANDLE_FILE_INFORMATION* identity) {
  return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, identity) != 0;
}

HANDLE open_for_identity(const char* path) {
  wchar_t* wide = widen(path);
  if (wide == nullptr) return INVALID_HANDLE_VALUE;
  HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  std::free(wide);
  return file;
}

bool same_identity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The absolute form of `path` as a heap UTF-16 string, or nullptr.
wchar_t* full_path(const char* path) {
  wchar_t* wide = widen(path);
  if (wide == nullptr) return nullptr;
  const DWORD needed = GetFullPathNameW(wide, 0, nullptr, nullptr);
  auto* full = needed > 0 ? static_cast<wchar_t*>(std::malloc(needed * sizeof(wchar_t))) : nullptr;
  if (full != nullptr && GetFullPathNameW(wide, needed, full, nullptr) >= needed) {
    std::free(full);
    full = nullptr;
  }
  std::free(wide);
  return full;
}

}  // namespace

FILE* open_file_utf8(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  wchar_t* wide_name = widen(name);
  wchar_t* wide_mode = widen(mode);
  FILE* stream = nullptr;
  if (wide_name != nullptr && wide_mode != nullptr) stream = _wfopen(wide_name, wide_mode);
  std::free(wide_name);
  std::free(wide_mode);
  return stream;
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
  wchar_t* first = full_path(input_path);
  wchar_t* second = full_path(output_path);
  const bool same = first != nullptr && second != nullptr &&
                    CompareStringOrdinal(first, -1, second, -1, TRUE) == CSTR_EQUAL;
  std::free(first);
  std::free(second);
  return same;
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
  wchar_t* wide = widen(path);
  const bool exists = wide != nullptr && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
  std::free(wide);
  return exists;
}
