// Local file: URLs, read into the paths they name. Portable: no system call here.
#include <cstring>
#include <utility>

#include "file_open.h"

namespace {

// ASCII letters compared without regard to case; `prefix` is lower case.
bool starts_with_ignoring_case(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
    if (c != *prefix) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool percent_decode(const char* text, std::string* decoded) {
  std::string result;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') {
      result += *p;
      continue;
    }
    const int high = hex_value(p[1]);
    const int low = high < 0 ? -1 : hex_value(p[2]);
    if (low < 0 || (high == 0 && low == 0)) return false;
    result += static_cast<char>(high * 16 + low);
    p += 2;
  }
  *decoded = std::move(result);
  return true;
}

}  // namespace

// Linux takes UTF-8 names as they are.

bool file_url_path(const char* url, std::string* path) {
  constexpr char kScheme[] = "file:";
  if (url == nullptr || !starts_with_ignoring_case(url, kScheme)) return false;
  const char* rest = url + sizeof kScheme - 1;
  if (std::strncmp(rest, "//", 2) == 0) {
    // An authority follows: only this machine, by no name or as "localhost".
    rest += 2;
    if (starts_with_ignoring_case(rest, "localhost")) rest += 9;
    if (*rest != '/') return false;
  }
  if (*rest == '\0') return false;
  return percent_decode(rest, path);
}
