// The front end keeps every path as UTF-8 text; the file system library takes and gives the
// system's own form. On Windows it reads a narrow string by the C run time's locale (each byte one
// character in the default one) though it gives UTF-8 back, so a folder "Grüße" named on the
// command line or dropped would be another name to it: the conversion is spelt out both ways.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Empty when `text` is no UTF-8 the system can take (Windows); on Linux the bytes are taken as
// they are.
std::filesystem::path path_from_utf8(std::string_view text);
// Empty when the name has no UTF-8 form (a lone UTF-16 surrogate on Windows).
std::string utf8_from_path(const std::filesystem::path& path);
