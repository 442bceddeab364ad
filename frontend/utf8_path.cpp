/*
 * Goes through std::u8string, whose character type marks the bytes as UTF-8 for the path library;
 * a standard exception becomes an empty result.
 */
#include "utf8_path.h"

std::filesystem::path path_from_utf8(std::string_view text) {
  try {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
  } catch (const std::exception&) {
    return {};
  }
}

std::string utf8_from_path(const std::filesystem::path& path) {
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    return {};
  }
}
