// Why a file could not be converted, as a text a user can act on, from what the engine knew; each
// window words it.
#pragma once

#include <optional>

#include "portable_wording.h"
#include "run_messages.h"

// The reason's text ("no such file", "not an Ogg Opus stream", "disk full", ...); none for a
// reason the engine's messages alone describe. `system_error` is the errno behind it, or 0: one
// without a text of ours is named in the system's own words.
std::optional<Words> failure_reason_words(RunFailure reason, int system_error);
