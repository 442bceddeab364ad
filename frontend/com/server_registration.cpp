#include "server_registration.h"

#include <windows.h>
// After windows.h, which they need.
#include <oleauto.h>

#include <string>

#include "com_ids.h"
#include "program_type_library.h"

namespace {

std::wstring guid_text(const GUID& guid) {
  wchar_t text[40];
  if (StringFromGUID2(guid, text, 40) == 0) return std::wstring();
  return text;
}

bool set_value(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  const bool ok =
      RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     bytes) == ERROR_SUCCESS;
  RegCloseKey(handle);
  return ok;
}

bool delete_tree(HKEY root, const std::wstring& key) {
  const LSTATUS status = RegDeleteTreeW(root, key.c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
  const LSTATUS removed = RegDeleteKeyW(root, key.c_str());
  return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

// While it lives, HKEY_CLASSES_ROOT means the user's own classes in this process, for the
// system's type-library registration too.
class PerUserClasses {
 public:
  explicit PerUserClasses(bool per_user) {
    if (!per_user) return;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &m_classes, nullptr) != ERROR_SUCCESS) {
      m_classes = nullptr;
      m_ok = false;
      return;
    }
    m_ok = RegOverridePredefKey(HKEY_CLASSES_ROOT, m_classes) == ERROR_SUCCESS;
  }
  ~PerUserClasses() {
    if (m_classes == nullptr) return;
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegCloseKey(m_classes);
  }
  PerUserClasses(const PerUserClasses&) = delete;
  PerUserClasses& operator=(const PerUserClasses&) = delete;
  bool ok() const { return m_ok; }

 private:
  HKEY m_classes = nullptr;
  bool m_ok = true;
};

bool register_type_library() {
  ITypeLib* library = nullptr;
  if (FAILED(load_program_type_library(&library))) return false;
  const std::wstring path = program_path();
  const bool ok = SUCCEEDED(RegisterTypeLib(library, const_cast<wchar_t*>(path.c_str()), nullptr));
  library->Release();
  return ok;
}

// By the library id and version 1.0, for the locale and platform the library was made for, as
// this executable's own copy says (the registry has no entry under locale 0).
bool unregister_type_library() {
  ITypeLib* library = nullptr;
  if (FAILED(load_program_type_library(&library))) return false;
  TLIBATTR* attributes = nullptr;
  bool ok = false;
  if (SUCCEEDED(library->GetLibAttr(&attributes))) {
    const HRESULT result =
        UnRegisterTypeLib(kLibraryId, 1, 0, attributes->lcid, attributes->syskind);
    // Nothing registered (the system cannot open the entry) counts as done.
    ok = SUCCEEDED(result) || result == TYPE_E_REGISTRYACCESS;
    library->ReleaseTLibAttr(attributes);
  }
  library->Release();
  return ok;
}

}  // namespace

bool register_server(bool per_user) {
  PerUserClasses classes(per_user);
  if (!classes.ok()) return false;
  const std::wstring clsid_key = L"CLSID\\" + guid_text(kClassId);
  const std::wstring server = L"\"" + program_path() + L"\"";
  bool ok = set_value(HKEY_CLASSES_ROOT, clsid_key, nullptr, kClassName);
  ok &= set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\LocalServer32", nullptr, server);
  ok &= set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\ProgID", nullptr, kProgramId);
  ok &= set_value(HKEY_CLASSES_ROOT, kProgramId, nullptr, kClassName);
  ok &= set_value(HKEY_CLASSES_ROOT, std::wstring(kProgramId) + L"\\CLSID", nullptr,
                  guid_text(kClassId));
  ok &= register_type_library();
  return ok;
}

bool unregister_server(bool per_user) {
  PerUserClasses classes(per_user);
  if (!classes.ok()) return false;
  bool ok = delete_tree(HKEY_CLASSES_ROOT, L"CLSID\\" + guid_text(kClassId));
  ok &= delete_tree(HKEY_CLASSES_ROOT, kProgramId);
  ok &= unregister_type_library();
  return ok;
}
