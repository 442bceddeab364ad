// Opening the files the engine creates, by UTF-8 name, and reading local file: URLs.
#pragma once

#include <cstdio>
#include <string>

// Returns the open stream, or nullptr with errno set. Prints nothing.
FILE* open_file_utf8(const char* name, const char* mode);

// The local path a file: URL names: "file:relative/path", "file:///absolute/path" or
// "file://localhost/absolute/path", percent-decoded. False, leaving `path` alone, for anything
// else: another scheme, another host, a malformed escape or an escaped zero byte.
bool file_url_path(const char* url, std::string* path);
