/*
 * Asks for the executable's path with a growing buffer, then loads the type library from that
 * file.
 */
#include "program_type_library.h"

#include <vector>

std::wstring program_path() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    // A length equal to the buffer's size means a truncated path, so 260 characters grow to 520.
    if (length < path.size()) return std::wstring(path.data(), length);
    path.resize(path.size() * 2);
  }
}

HRESULT load_program_type_library(ITypeLib** library) {
  const std::wstring path = program_path();
  if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
  // A module path loads its first TYPELIB resource.
  return LoadTypeLibEx(path.c_str(), REGKIND_NONE, library);
}
