// The checked copy and formatting on Windows are the C run time's own: a bad argument goes to its
// invalid-parameter handler, which the crash handler has pointed at OnInvalidParameter.
#include "checked_routines.h"

#include <cstdio>
#include <cstring>

size_t checked_copy(char* destination, size_t capacity, const char* source) {
  // strcpy_s reports a null pointer, a zero size and a source that does not fit.
  strcpy_s(destination, capacity, source);
  return std::strlen(destination);
}

int checked_vformat(char* destination, size_t capacity, const char* format, va_list arguments) {
  // vsprintf_s reports a null buffer or format, a zero size and output that does not fit.
  return vsprintf_s(destination, capacity, format, arguments);
}

int checked_format(char* destination, size_t capacity, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = checked_vformat(destination, capacity, format, arguments);
  va_end(arguments);
  return length;
}
