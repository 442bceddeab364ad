#include "visible_text.h"

#include <cstddef>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at `s` (1 to 4), or 0 when it is not one.
size_t utf8_sequence_length(const unsigned char* s) {
  const unsigned char lead = s[0];
  size_t length;
  unsigned int code;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;  // also stops at the terminating zero
    code = (code << 6) | (s[i] & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not text.
  static constexpr unsigned int kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool is_control(const unsigned char* s, size_t length) {
  if (length == 1) return s[0] < 0x20 || s[0] == 0x7F;
  // U+0080..U+009F: 8-bit control codes, which some terminals obey.
  return length == 2 && s[0] == 0xC2 && s[1] < 0xA0;
}

}  // namespace

std::string visible_text(const char* text) {
  std::string visible;
  const auto escape = [&visible](unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    visible += escaped;
  };
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s != 0) {
    const size_t length = utf8_sequence_length(s);
    if (length == 0) {
      escape(*s);
      ++s;
    } else if (is_control(s, length)) {
      for (size_t i = 0; i < length; ++i) escape(s[i]);
      s += length;
    } else {
      visible.append(reinterpret_cast<const char*>(s), length);
      s += length;
    }
  }
  return visible;
}
