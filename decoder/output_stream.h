// What the engine needs of an output stream beyond plain writes: whether a header can be patched
// in place, writing at a fixed offset, and cutting a failed file back to the samples it really
// holds. Each system's file answers it in its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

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
