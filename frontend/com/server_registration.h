// The automation server's registry entries and its type library's registration:
//   CLSID\{class id}                 "Veltrane"
//   CLSID\{class id}\LocalServer32   the quoted path of this executable
//   CLSID\{class id}\ProgID          "Veltrane.Application"
//   Veltrane.Application             "Veltrane", with CLSID = {class id}
// under HKEY_CLASSES_ROOT, or under HKCU\Software\Classes for the per-user forms (the system's
// classes root is redirected there while registering, so the type library's own entries follow).
#pragma once

// Both are idempotent; false when any step failed (the program does not report it).
bool register_server(bool per_user);
bool unregister_server(bool per_user);
