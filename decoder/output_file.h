// The engine's output file: how it is opened and how it is put in place of the file it replaces.
// What a header patch needs of its stream is in output_stream.h.
#pragma once

#include <cstddef>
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

// Why output_file_open refused a name without a system error.
enum class OutputRefusal {
  kNone,
  kIsInput,     // the output would replace, or write into, the file the input reads
  kIsLink,      // the name was made by the caller and is a symbolic link
  kNotRegular,  // the name was made by the caller and holds a pipe or a device (a folder: EISDIR)
};

// Opens the output named `path` (UTF-8). A killed run's temporary of this output, proven ours by
// its mark, is removed on the way, and then the other marked temporaries of this user in that
// folder older than this run that no live run holds. When the output would replace, or write
// into, the file that the open stream `input` reads (nullptr: none) - told by what is open and
// what is there, not by names - nothing is touched. With `name_made` (the caller derived the
// name, its user did not give it) only a regular file at the name, or nothing, is written: a
// link, a pipe or a device there is refused, never followed or opened. Returns nullptr when it
// is not opened, with `refusal` saying why or errno set; prints nothing.
OutputFile* output_file_open(const char* path, FILE* input, bool name_made, OutputRefusal* refusal);

// The same for a name its user gave: links are followed, pipes and devices written in place.
inline OutputFile* output_file_open(const char* path, FILE* input, bool* is_input) {
  OutputRefusal refusal = OutputRefusal::kNone;
  OutputFile* file = output_file_open(path, input, false, &refusal);
  *is_input = refusal == OutputRefusal::kIsInput;
  return file;
}

// True when the two open outputs would end in the same file (through links or not), told by the
// folders and files that are open, not by names. Devices are shared harmlessly.
bool output_file_same_target(const OutputFile* first, const OutputFile* second);

// The stream to write to, bytes unchanged; it belongs to the OutputFile.
FILE* output_file_stream(const OutputFile* file);

// Reads back what another process wrote through the stream's file: up to `size` bytes from its
// start into `head` (`*got` of them) and the file's length. False for a file that cannot be read
// back (a pipe, a device, a file this program may not read); nothing is moved or changed.
bool output_file_read_back(const OutputFile* file, unsigned char* head, size_t size, size_t* got,
                           int64_t* length);

// From now on the stream writes text: where lines end in CR LF, each "\n" is written so. For
// the range log, a text file that the user reads.
void output_file_write_text(OutputFile* file);

// Closes the stream; with `keep`, after making what was written durable. 0, or -1 when a write or
// the close failed.
int output_file_close(OutputFile* file, bool keep);

// What becomes of a written temporary.
enum class OutputEnd {
  kDiscard,          // removed; the target stays as it was
  kKeep,             // takes the target's place
  kKeepUnlessOlder,  // takes the target's name only when nothing has it by then (a failed run)
};

// After output_file_close: ends the output as `end` says, and frees `file`. `older_kept` (may be
// nullptr) is set when a file at the target's name was left as it was although something was
// written to take its place. 0, or -1 with errno set when the written file could not be put in
// place (it is removed then, and the target stays as it was).
int output_file_finish(OutputFile* file, OutputEnd end, bool* older_kept);
