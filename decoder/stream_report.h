// The link report and progress line on standard error.
#pragma once

#include "decode_run.h"

// Reports the link that begins with the current block: rate, channels, gains, encoder, tags.
void print_link_report(const DecodeSettings& settings, const DecodeRun& run, const OpusHead* head);

// Writes the progress line when a second of audio has passed or a link begins; turns the spinner.
void print_progress_line(DecodeRun& run);
