// The worker's name rules: where a path's extension starts, which part of the path the status
// line shows, and how the output name is formed. Paths are UTF-8 bytes with kPathSeparator between
// folders; the rules look at bytes only, so any letters outside ASCII pass through unchanged.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Between folders: '/', or '\\' on Windows. The build gives the character's code as
// VELTRANE_PATH_SEPARATOR.
inline constexpr char kPathSeparator = static_cast<char>(VELTRANE_PATH_SEPARATOR);

// Position of the extension's dot: the last '.' at a position of at least 1 (position 0 is never
// looked at). The search does not stop at a separator, so a dot in a folder name counts when the
// file name itself has none. None for a path shorter than 2 bytes or without such a dot.
std::optional<size_t> extension_dot(std::string_view path);

// True when everything after `dot` is "opus" in any letter case (ASCII letters only).
bool is_opus_extension(std::string_view path, size_t dot);

// What the status line shows: from the byte after the nearest kPathSeparator before `dot` (or from
// the start when there is none) to the end of the path, that is the file name as dropped.
std::string_view display_name(std::string_view path, size_t dot);

// Turns an Opus path into its output name in place: the three bytes after `dot` become "wav"
// and a terminator follows them. `path` must hold an extension of at least three bytes after
// `dot` (every Opus path does), so the result is one byte shorter and always fits.
void make_output_name(char* path, size_t dot);

// True when the worker converts `path`: it has an extension and that extension is "opus".
bool is_opus_path(std::string_view path);
