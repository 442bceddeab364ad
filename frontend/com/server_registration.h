// The automation server's registry entries and its type library's registration:
//   CLSID\{class id}                 "Veltrane"
//   CLSID\{class id}\LocalServer32   the quoted path of this executable
//   CLSID\{class id}\ProgID          "Veltrane.Application"
//   Veltrane.Application             "Veltrane", with CLSID = {class id}
// under HKEY_CLASSES_ROOT, or under HKCU\Software\Classes for the per-user forms (the system's
// classes root is redirected there while registering, so the type library's own entries follow).
#pragma once

#include <string>

// Both are idempotent; false when any step failed (the program does not report it).
bool register_server(bool per_user);
// Removes the user's own registration (HKCU\Software\Classes), and unless `per_user` the
// machine's as well: after it no registration of the program that the user may remove is left.
bool unregister_server(bool per_user);

// A plain start's check. The registration clients would use (HKEY_CLASSES_ROOT: the user's own
// over the machine's) is left as it is when it names a program that exists, whichever copy that
// is, the installer's among them. One that is missing, or names a program no longer there, is
// written for this user only (HKCU\Software\Classes), naming this program. True when nothing
// needed mending or the mending worked.
bool repair_registration();

// The program a LocalServer32 value names: its first word, or its quoted start, unquoted.
std::wstring server_program(const std::wstring& command_line);
