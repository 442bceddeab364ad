// The engine's files and standard streams, by UTF-8 name, on the system's own file interface.
#pragma once

#include <cstdio>

// Opens a file the engine creates. Returns the open stream, or nullptr with errno set. Prints
// nothing.
FILE* open_file_utf8(const char* name, const char* mode);

// A new descriptor for standard input, reading bytes unchanged, so that closing it leaves the
// process's standard input open. -1 on failure.
int duplicate_standard_input();
void close_descriptor(int descriptor);

// Makes `stream` (standard output) write bytes unchanged.
void use_binary_mode(FILE* stream);

// True when `output_path` names the file that `input_path` ("-": standard input) reads.
bool is_same_file(const char* input_path, const char* output_path);
