/*
 * Copies and formats text into buffers of a stated capacity, checking the pointers and the
 * capacity before anything is written. A failed check empties the buffer if it has one and leaves
 * through OnInvalidParameter, so the code after a check can rely on it. The variadic form only
 * wraps the va_list form, and its failures are therefore reported under that function's name.
 */
#include "checked_routines.h"

#include <cstdio>
#include <cstring>

#include "invalid_parameter.h"

namespace {

[[noreturn]] void report_bad_argument(char* destination, size_t capacity, const char* expression,
                                      const char* function, unsigned int line) {
  // Whoever looks at the buffer afterwards (a debugger) sees no half-copied text.
  if (destination != nullptr && capacity > 0) destination[0] = '\0';
  OnInvalidParameter(expression, function, __FILE__, line, 0);
}

}  // namespace

size_t checked_copy(char* destination, size_t capacity, const char* source) {
  if (destination == nullptr || capacity == 0)
    report_bad_argument(destination, capacity, "destination != nullptr && capacity > 0", __func__,
                        __LINE__);
  if (source == nullptr)
    report_bad_argument(destination, capacity, "source != nullptr", __func__, __LINE__);
  // Reads at most capacity bytes of the source. With a capacity of 4, "abc" gives 3 and fits with
  // its terminator; "abcd" gives 4, which leaves no room for one.
  const size_t length = strnlen(source, capacity);
  if (length == capacity)
    report_bad_argument(destination, capacity, "buffer is too small", __func__, __LINE__);
  memcpy(destination, source, length + 1);
  return length;
}

int checked_vformat(char* destination, size_t capacity, const char* format, va_list arguments) {
  if (destination == nullptr || capacity == 0)
    report_bad_argument(destination, capacity, "destination != nullptr && capacity > 0", __func__,
                        __LINE__);
  if (format == nullptr)
    report_bad_argument(destination, capacity, "format != nullptr", __func__, __LINE__);
  const int length = vsnprintf(destination, capacity, format, arguments);
  // Tested before the cast below, which would turn a negative length into a huge size.
  if (length < 0) report_bad_argument(destination, capacity, "format is valid", __func__, __LINE__);
  // vsnprintf returns the length of the whole text even when it cut it, so a length equal to
  // capacity already means a lost character.
  if (static_cast<size_t>(length) >= capacity)
    report_bad_argument(destination, capacity, "buffer is too small", __func__, __LINE__);
  return length;
}

int checked_format(char* destination, size_t capacity, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = checked_vformat(destination, capacity, format, arguments);
  va_end(arguments);
  return length;
}
