/*
 * Scans a path's bytes from the end for its extension dot; the other rules work from that
 * position.
 */
#include "path_rules.h"

#include <cstring>

std::optional<size_t> extension_dot(std::string_view path) {
  // The test comes before the decrement, so "a.b" is looked at in positions 2 and 1, and an empty
  // path not at all.
  for (size_t position = path.size(); position-- > 1;) {
    if (path[position] == '.') return position;
  }
  return std::nullopt;
}

bool is_opus_extension(std::string_view path, size_t dot) {
  static constexpr std::string_view kOpus = "opus";
  const std::string_view extension = path.substr(dot + 1);
  if (extension.size() != kOpus.size()) return false;
  for (size_t i = 0; i < kOpus.size(); ++i) {
    // Only ASCII letters fold; a locale must not make another byte equal to one of "opus".
    const char byte = extension[i];
    const char lower = (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : byte;
    if (lower != kOpus[i]) return false;
  }
  return true;
}

std::string_view display_name(std::string_view path, size_t dot) {
  size_t start = dot;
  while (start > 0 && path[start - 1] != kPathSeparator) --start;
  return path.substr(start);
}

void make_output_name(char* path, size_t dot) {
  // The 4 bytes include the literal's terminator: "a.opus" with dot 1 becomes "a.wav".
  std::memcpy(path + dot + 1, "wav", 4);
}

bool is_opus_path(std::string_view path) {
  const std::optional<size_t> dot = extension_dot(path);
  return dot && is_opus_extension(path, *dot);
}
