// The loop over decoded blocks and chained links, with the end flush and the WAV size patch.
#pragma once

#include "decode_run.h"

// Runs until end of stream, a decoding error, a failed write, or conversion_active found cleared;
// sets run.status for decoding errors (release_run reports a failed write). Then finishes the
// output: a WAV header gets the sizes of the data the file really holds. Where the process may
// use two processors, the input is read and decoded on a second thread while the calling thread
// writes; the bytes, messages, statuses and the block a stop ends at are those of one thread.
void run_decode_loop(const DecodeSettings& settings, DecodeRun& run);
