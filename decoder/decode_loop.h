// The loop over decoded blocks and chained links, with the end flush and the WAV size patch.
#pragma once

#include "decode_run.h"

// Runs until end of stream, a decoding error, a failed write, or conversion_active found cleared;
// sets run.status for decoding errors (release_run reports a failed write). Then finishes the
// output: a WAV header gets the sizes of the data the file really holds.
void run_decode_loop(const DecodeSettings& settings, DecodeRun& run);
