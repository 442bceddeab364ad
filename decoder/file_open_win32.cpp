// Files on Windows: UTF-8 names are converted to UTF-16 for the wide file interface, and the
// standard streams are switched out of text mode so that samples pass unchanged.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "file_open.h"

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
  if (!output_found) return false;

  const bool from_standard_input = std::strcmp(input_path, "-") == 0;
  HANDLE input =
      from_standard_input ? GetStdHandle(STD_INPUT_HANDLE) : open_for_identity(input_path);
  BY_HANDLE_FILE_INFORMATION input_identity;
  const bool input_found = file_identity(input, &input_identity);
  if (!from_standard_input && input != INVALID_HANDLE_VALUE) CloseHandle(input);
  return input_found &&
         input_identity.dwVolumeSerialNumber == output_identity.dwVolumeSerialNumber &&
         input_identity.nFileIndexHigh == output_identity.nFileIndexHigh &&
         input_identity.nFileIndexLow == output_identity.nFileIndexLow;
}
