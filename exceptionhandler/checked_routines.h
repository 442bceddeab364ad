// Bounded copy and bounded formatting that check their arguments. A bad argument is not returned
// as an error: it goes to OnInvalidParameter, which records it and ends the process with a dump.
#pragma once

#include <cstdarg>
#include <cstddef>

// Copies the zero-terminated source, terminator included, into destination, which holds capacity
// bytes. Bad arguments: a null destination or source, a capacity of 0, a source that does not fit.
// Returns the length copied (without the terminator).
size_t checked_copy(char* destination, size_t capacity, const char* source);

// Formats like snprintf into destination, which holds capacity bytes. Bad arguments: a null
// destination or format, a capacity of 0, an encoding error, output that does not fit. Returns the
// length written (without the terminator).
int checked_format(char* destination, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int checked_vformat(char* destination, size_t capacity, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
