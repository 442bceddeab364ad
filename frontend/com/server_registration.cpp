/*
 * Writes, checks and removes the COM registration of this executable. Every key is addressed
 * through HKEY_CLASSES_ROOT, and a scoped PerUserClasses object decides whether that means the
 * user's own classes or the system's usual view, so it must exist before the first key is touched.
 * Registration and removal carry on after a failed step and report success only if all steps
 * succeeded. The repair reads the registered command line back and registers for the user unless
 * it names an existing file.
 */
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
  // The size is in bytes and includes the terminating null: "Veltrane" has 8 characters, so (8 +
  // 1) * 2 = 18.
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  const bool ok =
      RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     bytes) == ERROR_SUCCESS;
  RegCloseKey(handle);
  return ok;
}

bool delete_tree(HKEY root, const std::wstring& key) {
  const LSTATUS status = RegDeleteTreeW(root, key.c_str());
  // A missing key counts as removed, so unregistering twice still succeeds.
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
  const LSTATUS removed = RegDeleteKeyW(root, key.c_str());
  return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

// While it lives, HKEY_CLASSES_ROOT means the user's own classes in this process, for the
// system's type-library registration too.
class PerUserClasses {
 public:
  explicit PerUserClasses(bool per_user) {
    // Without an override m_classes stays null, which also tells the destructor that there is
    // nothing to restore.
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
    // A null key restores the system's own mapping; until then every use of HKEY_CLASSES_ROOT in
    // the process is redirected.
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
    // The attributes belong to the library, so they are given back before it is released.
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
  // The quotes keep a path with spaces in one piece, both for the system and for server_program().
  const std::wstring server = L"\"" + program_path() + L"\"";
  // The &= steps below do not short-circuit: a failed write makes the result false, but the later
  // entries are still written.
  bool ok = set_value(HKEY_CLASSES_ROOT, clsid_key, nullptr, kClassName);
  ok &= set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\LocalServer32", nullptr, server);
  ok &= set_value(HKEY_CLASSES_ROOT, clsid_key + L"\\ProgID", nullptr, kProgramId);
  ok &= set_value(HKEY_CLASSES_ROOT, kProgramId, nullptr, kClassName);
  ok &= set_value(HKEY_CLASSES_ROOT, std::wstring(kProgramId) + L"\\CLSID", nullptr,
                  guid_text(kClassId));
  ok &= register_type_library();
  return ok;
}

// Takes the program out of a command line. In "C:\Apps\V.exe" -x the quotes stand at 0 and 14,
// giving the 13 characters between them; without a closing quote the rest is taken. An unquoted
// program ends at the first space or tab.
std::wstring server_program(const std::wstring& command_line) {
  const size_t start = command_line.find_first_not_of(L" \t");
  if (start == std::wstring::npos) return std::wstring();
  if (command_line[start] == L'"') {
    const size_t end = command_line.find(L'"', start + 1);
    return end == std::wstring::npos ? command_line.substr(start + 1)
                                     : command_line.substr(start + 1, end - start - 1);
  }
  const size_t end = command_line.find_first_of(L" \t", start);
  return command_line.substr(start, end == std::wstring::npos ? end : end - start);
}

bool repair_registration() {
  const std::wstring server_key = L"CLSID\\" + guid_text(kClassId) + L"\\LocalServer32";
  wchar_t command_line[2048] = L"";
  // In bytes, as RegGetValueW expects. A longer command line makes the read fail and so counts as
  // not registered.
  DWORD size = sizeof command_line;
  const bool registered =
      RegGetValueW(HKEY_CLASSES_ROOT, server_key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                   command_line, &size) == ERROR_SUCCESS &&
      RegGetValueW(HKEY_CLASSES_ROOT, (std::wstring(kProgramId) + L"\\CLSID").c_str(), nullptr,
                   RRF_RT_REG_SZ, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  if (registered) {
    const std::wstring program = server_program(command_line);
    const DWORD attributes =
        program.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(program.c_str());
    // A directory of that name is no program, and an empty or missing path has already become
    // INVALID_FILE_ATTRIBUTES.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return true;
  }
  // The user's classes need no administrator rights and take precedence over the machine's in
  // HKEY_CLASSES_ROOT.
  return register_server(true);
}

namespace {

bool unregister_in(bool per_user) {
  PerUserClasses classes(per_user);
  if (!classes.ok()) return false;
  bool ok = delete_tree(HKEY_CLASSES_ROOT, L"CLSID\\" + guid_text(kClassId));
  ok &= delete_tree(HKEY_CLASSES_ROOT, kProgramId);
  ok &= unregister_type_library();
  return ok;
}

}  // namespace

bool unregister_server(bool per_user) {
  // The user's own registration goes either way: a plain start may have written it, and with it
  // left behind the program would still be registered after the machine's went.
  bool ok = unregister_in(true);
  // The first pass's override ended with its scope. In the usual merged view the user's keys hide
  // the machine's, so the machine's are reached only after the user's are gone.
  if (!per_user) ok &= unregister_in(false);
  return ok;
}
