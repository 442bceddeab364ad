// The engine's output file: how it is opened and how it is put in place of the file it replaces.
// What a header patch needs of its stream is in output_stream.h.
#pragma once

#include <cstdint>
#include <cstdio>

// An output file by name, open for writing. A disk file (or a name under which nothing exists yet)
// is written as a temporary file beside it (temporary_name.h), which takes the place of the
// target only when the run keeps its output: a run that is killed or cannot start leaves an
// existing file as it was. The replacement is a new file: it keeps the permission bits of the
// one it replaces, and its owner and group where the system allows; other hard links to the old
// file keep the old contents. A symbolic link at the name is followed: its final target is what
// gets replaced, and the link stays. Written in place instead, as they are: devices and pipes,
// and an existing file that may be written but not replaced (a folder that takes no new files,
// or another user's file in a folder with the sticky bit such as /tmp), found out before anything
// is written. A temporary is held by its run for as long as the run lives: two runs on one
// output each write their own, and the last to finish is what stays.
struct OutputFile;

// Opens the output named `path` (UTF-8). Removes what earlier runs that were killed left behind:
// a temporary of this output under the name it takes and, when there was one, the temporaries
// in the target's folder older than this run that no live run holds. When the output would replace,
// or write into, the file that the open stream `input` reads (nullptr: none) - told by what is open
// and what is there, not by names - nothing is touched and `is_input` is set. Returns nullptr, with
// errno set unless `is_input`, when it is not opened; prints nothing.
OutputFile* output_file_open(const char* path, FILE* input, bool* is_input);

// True when the two open outputs would end in the same file (through links or not), told by the
// folders and files that are open, not by names. Devices are shared harmlessly.
bool output_file_same_target(const OutputFile* first, const OutputFile* second);

// The stream to write to, bytes unchanged; it belongs to the OutputFile.
FILE* output_file_stream(const OutputFile* file);

// From now on the stream writes text: where lines end in CR LF, each "\n" is written so. For
// the range log, a text file that the user reads.
void output_file_write_text(OutputFile* file);

// Closes the stream; with `keep`, after making what was written durable. 0, or -1 when a write or
// the close failed.
int output_file_close(OutputFile* file, bool keep);

// After output_file_close. With `keep`, puts the written file in place of the target; otherwise
// removes the temporary, leaving the target as it was. Frees `file`. 0, or -1 with errno set when
// the written file could not be put in place (it is removed then).
int output_file_finish(OutputFile* file, bool keep);
