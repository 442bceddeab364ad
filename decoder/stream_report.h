// The link report and progress line on standard error.
#pragma once

#include "decode_run.h"

// Reports the link that begins with the current block: rate, channels, gains, encoder, tags.
void print_link_report(const DecodeSettings& settings, const DecodeRun& run, const OpusHead* head);

// Writes the progress line when a second of audio has passed or a link begins; turns the spinner.
void print_progress_line(DecodeRun& run);

// Ends a progress line still open on the terminal, so that the next message starts on a line of
// its own. Every message printed while a run may have written one goes after this.
void end_progress_line();

// The progress line was written over from its start ("\r") by a line that ends in a newline.
void progress_line_overwritten();
