// The type library embedded in this executable as resource TYPELIB 1.
#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <oleauto.h>

#include <string>

// Loads it without registering anything. The caller releases the library.
HRESULT load_program_type_library(ITypeLib** library);

// The running executable's full path, or an empty string.
std::wstring program_path();
