// Opening the files the engine creates, by UTF-8 name.
#pragma once

#include <cstdio>

// Returns the open stream, or nullptr with errno set. Prints nothing.
FILE* open_file_utf8(const char* name, const char* mode);
