// Opus packet framing (RFC 6716 section 3.2 and Appendix B).
#pragma once

#include <cstdint>

// Parses one packet of `length` bytes; with `self_delimited` the last frame's size is coded too.
// Fills `frame_sizes` (bytes of each frame), `payload_offset` (bytes before the first frame's data)
// and `packet_offset` (bytes to the end of the last frame, padding included).
// Returns the frame count, -1 (no size array, negative length) or -4 (malformed).
int parse_opus_packet(const unsigned char* data, int32_t length, int self_delimited,
                      int16_t frame_sizes[48], int* payload_offset, int* packet_offset);

// Reads one frame size. Returns the bytes it took (1 or 2), or -1 with `size` set to -1.
int parse_frame_size(const unsigned char* data, int32_t length, int16_t* size);
