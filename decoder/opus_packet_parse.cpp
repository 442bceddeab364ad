// Opus packet framing: the TOC byte, the four frame-count codes, padding and the extra size of
// self-delimited packets. Every check and result matches libopus's own parser, so the range log
// walks a multistream packet exactly as the decoder did.
#include "opus_packet_parse.h"

#include <opus/opus.h>

namespace {

// No frame may be longer than this unless its size is coded explicitly.
constexpr int32_t kMaxImplicitFrameBytes = 1275;
// 120 ms at 48 kHz: the longest packet.
constexpr int32_t kMaxPacketSamples = 5760;

}  // namespace

int parse_frame_size(const unsigned char* data, int32_t length, int16_t* size) {
  if (length < 1) {
    *size = -1;
    return -1;
  }
  if (data[0] < 252) {
    *size = data[0];
    return 1;
  }
  if (length < 2) {
    *size = -1;
    return -1;
  }
  *size = static_cast<int16_t>(4 * data[1] + data[0]);
  return 2;
}

int parse_opus_packet(const unsigned char* data, int32_t length, int self_delimited,
                      int16_t frame_sizes[48], int* payload_offset, int* packet_offset) {
  if (frame_sizes == nullptr || length < 0) return OPUS_BAD_ARG;
  if (length == 0) return OPUS_INVALID_PACKET;

  const unsigned char* const start = data;
  const int frame_duration = opus_packet_get_samples_per_frame(data, 48000);
  const unsigned char toc = *data++;
  int32_t remaining = length - 1;
  // The last frame's size is what is left over unless a size says otherwise.
  int32_t last_size = remaining;
  int32_t padding = 0;
  bool constant_sizes = false;
  int count = 0;
  int bytes = 0;

  switch (toc & 0x3) {
    case 0: count = 1; break;
    case 1:
      count = 2;
      constant_sizes = true;
      if (!self_delimited) {
        if (remaining & 0x1) return OPUS_INVALID_PACKET;
        last_size = remaining / 2;
        // Too large for 16 bits only when it is also above the implicit limit, rejected below.
        frame_sizes[0] = static_cast<int16_t>(last_size);
      }
      break;
    case 2:
      count = 2;
      bytes = parse_frame_size(data, remaining, frame_sizes);
      remaining -= bytes;
      if (frame_sizes[0] < 0 || frame_sizes[0] > remaining) return OPUS_INVALID_PACKET;
      data += bytes;
      last_size = remaining - frame_sizes[0];
      break;
    default: {
      if (remaining < 1) return OPUS_INVALID_PACKET;
      const unsigned char frame_count_byte = *data++;
      count = frame_count_byte & 0x3F;
      if (count <= 0 || frame_duration * static_cast<int32_t>(count) > kMaxPacketSamples) {
        return OPUS_INVALID_PACKET;
      }
      remaining--;
      if (frame_count_byte & 0x40) {
        // Each 255 stands for 254 bytes of padding and says another length byte follows.
        int value = 0;
        do {
          if (remaining <= 0) return OPUS_INVALID_PACKET;
          value = *data++;
          remaining--;
          const int32_t counted = value == 255 ? 254 : value;
          remaining -= counted;
          padding += counted;
        } while (value == 255);
      }
      if (remaining < 0) return OPUS_INVALID_PACKET;
      constant_sizes = !(frame_count_byte & 0x80);
      if (!constant_sizes) {
        last_size = remaining;
        for (int i = 0; i < count - 1; i++) {
          bytes = parse_frame_size(data, remaining, frame_sizes + i);
          remaining -= bytes;
          if (frame_sizes[i] < 0 || frame_sizes[i] > remaining) return OPUS_INVALID_PACKET;
          data += bytes;
          last_size -= bytes + frame_sizes[i];
        }
        if (last_size < 0) return OPUS_INVALID_PACKET;
      } else if (!self_delimited) {
        last_size = remaining / count;
        if (last_size * count != remaining) return OPUS_INVALID_PACKET;
        for (int i = 0; i < count - 1; i++) frame_sizes[i] = static_cast<int16_t>(last_size);
      }
      break;
    }
  }

  if (self_delimited) {
    // Every stream of a multistream packet but the last codes its last frame's size too.
    bytes = parse_frame_size(data, remaining, frame_sizes + count - 1);
    remaining -= bytes;
    if (frame_sizes[count - 1] < 0 || frame_sizes[count - 1] > remaining) {
      return OPUS_INVALID_PACKET;
    }
    data += bytes;
    if (constant_sizes) {
      if (frame_sizes[count - 1] * count > remaining) return OPUS_INVALID_PACKET;
      for (int i = 0; i < count - 1; i++) frame_sizes[i] = frame_sizes[count - 1];
    } else if (bytes + frame_sizes[count - 1] > last_size) {
      return OPUS_INVALID_PACKET;
    }
  } else {
    if (last_size > kMaxImplicitFrameBytes) return OPUS_INVALID_PACKET;
    frame_sizes[count - 1] = static_cast<int16_t>(last_size);
  }

  if (payload_offset != nullptr) *payload_offset = static_cast<int>(data - start);
  for (int i = 0; i < count; i++) data += frame_sizes[i];
  if (packet_offset != nullptr) *packet_offset = padding + static_cast<int>(data - start);
  return count;
}
