// The engine's single entry, shaped like a command-line program.
#pragma once

// Decodes argv's input to its output (or the audio device). Returns 0 on success, help, version
// and a stopped run; 1 on any failure. Not re-entrant: runs never overlap.
int decoder_main(int argc, char** argv);
