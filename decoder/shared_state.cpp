/*
 * Defines the process-wide atomics with their values at process start.
 */
#include "shared_state.h"

std::atomic<bool> conversion_active{true};
std::atomic<int64_t> progress_total_samples{0};
std::atomic<int64_t> progress_decoded_samples{0};
std::atomic<bool> runs_quiet{false};
