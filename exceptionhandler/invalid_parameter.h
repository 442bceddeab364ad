// The one process-wide handler of a bad argument to our argument-checking routines, defined by the
// platform's crash filter.
#pragma once

#include <cstdint>

// Called by the argument-checking routines on a bad argument (its five arguments are ignored).
// Raises the error record as exception kErrorRecordExceptionCode with four parameters: the
// record's address, the error text, the reserved value and the record. Does not return.
[[noreturn]] void OnInvalidParameter(const char* expression, const char* function, const char* file,
                                     unsigned int line, uintptr_t reserved);
