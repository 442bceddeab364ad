// Why a file could not be converted, in words a user can act on, from what the engine knew.
#pragma once

#include <string>

#include "run_messages.h"

// One sentence ("No such file.", "Not an Ogg Opus stream.", "Disk full: ..."); empty for a
// reason the engine's messages alone describe. `system_error` is the errno behind it, or 0.
std::string failure_reason_text(RunFailure reason, int system_error);
