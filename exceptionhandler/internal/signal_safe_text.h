// Text building into a fixed buffer, usable inside a signal handler: no allocation, no locale, no
// stdio. Output that does not fit is cut and the buffer stays zero-terminated.
#pragma once

#include <cstddef>
#include <cstdint>

class SignalSafeText {
 public:
  // capacity counts the terminator; a capacity of 0 leaves the buffer untouched.
  SignalSafeText(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {
    if (m_capacity > 0) m_buffer[0] = '\0';
  }

  SignalSafeText& append(const char* text) {
    for (; text != nullptr && *text != '\0'; ++text) put(*text);
    return *this;
  }

  // Unsigned decimal, at least min_digits digits (zero-padded).
  SignalSafeText& append_unsigned(uint64_t value, int min_digits = 1) {
    char digits[20];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (int pad = count; pad < min_digits; ++pad) put('0');
    while (count > 0) put(digits[--count]);
    return *this;
  }

  size_t length() const { return m_length; }
  // False once anything had to be cut.
  bool complete() const { return !m_truncated; }

 private:
  void put(char c) {
    if (m_length + 1 >= m_capacity) {
      m_truncated = true;
      return;
    }
    m_buffer[m_length++] = c;
    m_buffer[m_length] = '\0';
  }

  char* m_buffer;
  size_t m_capacity;
  size_t m_length = 0;
  bool m_truncated = false;
};
