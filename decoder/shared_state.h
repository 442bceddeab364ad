// Values shared between the decoder run and the front end, without a lock.
#pragma once

#include <atomic>
#include <cstdint>

// No stop has been asked yet: the engine checks it between blocks and, once it is false, ends
// the run early with the samples so far. True at process start. The window's Cancel and
// ravelin's signal handler clear it for good, so a stop that lands while a run is starting is
// never lost. The decoding process, which serves run after run, sets it again as each run
// begins, unless that run's own stop came first (RunStops).
extern std::atomic<bool> conversion_active;
// End granule position of the input's first link (48 kHz frames, pre-skip included);
// -1 when the input cannot seek. Written once per run.
extern std::atomic<int64_t> progress_total_samples;
// 48 kHz frames read so far in the current run, all links together. Not cleared at run start.
extern std::atomic<int64_t> progress_decoded_samples;
// False at process start. A program that shows progress its own way (the window) sets it: every
// run then prints as with --quiet (no link report, progress line or completion line), while
// warnings and errors still go to standard error. The argument vector stays as it is.
extern std::atomic<bool> runs_quiet;
