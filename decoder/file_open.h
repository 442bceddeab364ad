// The engine's files and standard streams, by UTF-8 name, on the system's own file interface,
// and the local paths that file: URLs name.
#pragma once

#include <cstdio>
#include <string>

// Opens a file the engine creates. Returns the open stream, or nullptr with errno set. Prints
// nothing.
FILE* open_file_utf8(const char* name, const char* mode);

// A new descriptor for standard input, reading bytes unchanged, so that closing it leaves the
// process's standard input open. -1 on failure.
int duplicate_standard_input();
void close_descriptor(int descriptor);

// Makes `stream` (standard output) write bytes unchanged.
void use_binary_mode(FILE* stream);

// True when `output_path` names the regular file that `input_path` ("-": standard input) reads,
// through links or not (devices such as /dev/null are shared harmlessly). Two names of a file
// that does not exist yet are the same when they name the same entry of the same folder.
bool is_same_file(const char* input_path, const char* output_path);

// True when standard output writes into the regular file `path` names.
bool standard_output_is_file(const char* path);

// True when something exists under `path`.
bool file_exists(const char* path);

// The local path a file: URL names: "file:relative/path", "file:///absolute/path" or
// "file://localhost/absolute/path", percent-decoded. False, leaving `path` alone, for anything
// else: another scheme, another host, a malformed escape or an escaped zero byte.
bool file_url_path(const char* url, std::string* path);
