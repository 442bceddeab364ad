// The per-user registration of the automation server: the bus's activation file for
// "Veltrane.Application" and the description of the Veltrane.IVeltrane interface.
//
// Both files are replaced atomically (a temporary file in the same folder, flushed to disk, then
// renamed over the old one), so a crash never leaves half a file for the bus to read.
// Plain file work, no bus connection: callable on any thread, with or without a display.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kBusName[] = "Veltrane.Application";
inline constexpr char kInterfaceName[] = "Veltrane.IVeltrane";

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share (the home folder from the
// password database when HOME is unset). Empty when neither can be found.
std::string user_data_home();

// <data_home>/dbus-1/services/Veltrane.Application.service
std::string service_file_path(const std::string& data_home);
// <data_home>/dbus-1/interfaces/Veltrane.IVeltrane.xml
std::string interface_file_path(const std::string& data_home);

// The value of the activation file's Exec key: `executable` (an absolute path), quoted for the
// bus's shell-like parsing when it holds anything but plain characters, then " -Embedding".
// None when the path cannot be written safely: not absolute, not UTF-8, or holding a control
// character (a newline would end the key and start another).
std::optional<std::string> service_exec_line(std::string_view executable);

// The whole activation file for `executable`; none when service_exec_line() refuses the path.
std::optional<std::string> service_file_text(std::string_view executable);

// Replaces `path` with `contents` atomically; missing folders are made (mode 0700). The file gets
// mode 0666 less the umask (which is read, never changed: other threads create files meanwhile).
// False on any failure, leaving the old file (if any) as it was.
bool write_file_atomically(const std::string& path, std::string_view contents);

// Writes both files for the program at `executable`. False when either could not be written.
bool register_server(const std::string& data_home, std::string_view executable,
                     std::string_view interface_xml);

// Removes both files; a file that is already gone counts as removed.
bool unregister_server(const std::string& data_home);

// The folders searched for system-wide data: the absolute entries of $XDG_DATA_DIRS, or
// /usr/local/share and /usr/share when it has none.
std::vector<std::string> system_data_dirs();

// The program an activation file's Exec key starts (its first word, unquoted as the bus reads
// it); none when the text has no such key.
std::optional<std::string> service_file_program(std::string_view service_text);

// What a start without switches did about the registration.
enum class StartRegistration {
  Installed,  // a system-wide activation file names this program: nothing per user is written
  Kept,       // the per-user files name a program that exists: left to it
  Written,    // none were there, or theirs names a program that is gone: written for this one
  Failed,
};

// A start without switches. An installed program relies on its system-wide activation file (in
// one of `data_dirs`) and writes no per-user one; it removes a per-user registration whose program
// no longer exists, which would hide the system's. A program that is not installed writes the
// per-user files when there are none or when theirs names a program that no longer exists, and
// otherwise trusts them: a start from a build tree or a copy does not take over a registration.
StartRegistration register_at_start(const std::string& data_home,
                                    const std::vector<std::string>& data_dirs,
                                    std::string_view executable, std::string_view interface_xml);
