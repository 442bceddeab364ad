// The loop over decoded blocks and chained links, with the end flush and the WAV size patch.
#pragma once

#include "decode_run.h"

// Runs until end of stream, an error, or conversion_active found cleared; sets run.status.
void run_decode_loop(const DecodeSettings& settings, DecodeRun& run);
