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
// mode 0666 less the umask. False on any failure, leaving the old file (if any) as it was.
bool write_file_atomically(const std::string& path, std::string_view contents);

// Writes both files for the program at `executable`. False when either could not be written.
bool register_server(const std::string& data_home, std::string_view executable,
                     std::string_view interface_xml);

// Removes both files; a file that is already gone counts as removed.
bool unregister_server(const std::string& data_home);
