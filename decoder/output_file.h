// The engine's output file: how it is opened and put in place, and what the engine needs to know
// and do about its stream beyond plain writes: whether a header can be patched in place, writing
// at a fixed offset, and cutting a failed file back to the samples it really holds.
#pragma once

#include <cstdint>
#include <cstdio>

// An output file by name, open for writing. A disk file (or a name under which nothing exists yet)
// is written as a temporary file beside it, "." + its name + ".part", which takes the place of the
// target only when the run keeps its output: a run that is killed or cannot start leaves an
// existing file as it was. A symbolic link at the name is followed: its final target is what
// gets replaced, and the link stays. Devices and pipes are written as they are.
struct OutputFile;

// Opens the output named `path` (UTF-8), removing a temporary an earlier run left behind. When
// the output would replace, or write into, the file that the open stream `input` reads (nullptr:
// none) - told by what is open and what is there, not by names - nothing is touched and
// `is_input` is set. Returns nullptr, with errno set unless `is_input`, when it is not opened;
// prints nothing.
OutputFile* output_file_open(const char* path, FILE* input, bool* is_input);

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

// The stream's position when what is written from here can later be rewritten in place: a
// seekable stream not opened for appending. -1 for pipes, terminals and append mode, where a
// write at an offset would land elsewhere or fail.
int64_t patchable_position(FILE* output);

// Writes `size` bytes at byte `offset` of the stream's file, after flushing what is buffered;
// the stream's own position is unchanged. 0 on success, -1 on any failure.
int write_at(FILE* output, int64_t offset, const void* data, size_t size);

// After a failed write: drops what the stream still buffers, so that neither a retry nor closing
// it writes anything more, out of order or at all.
void discard_unwritten(FILE* output);

// After discard_unwritten: cuts the file back to whole frames of `frame_bytes` after
// `data_start`. Returns the sample bytes the file now holds, or -1 when its size cannot be known.
int64_t keep_whole_frames(FILE* output, int64_t data_start, int frame_bytes);
