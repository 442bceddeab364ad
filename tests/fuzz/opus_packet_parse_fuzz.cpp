// Runs parse_opus_packet on arbitrary bytes and holds it to libopus: opus_packet_parse for the
// ordinary framing, and opus_multistream_packet_unpad (which walks self-delimited streams with
// libopus's own parser) for the framing of multistream packets.
#include <opus/opus.h>
#include <opus/opus_multistream.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "opus_packet_parse.h"

namespace {

[[noreturn]] void fail(const char* what, long ours, long theirs) {
  std::fprintf(stderr, "mismatch: %s: parse_opus_packet %ld, libopus %ld\n", what, ours, theirs);
  std::abort();
}

void check(bool ok, const char* what, long ours, long theirs) {
  if (!ok) fail(what, ours, theirs);
}

// Bytes libopus's repacketizer writes for one stream's frames when it takes the padding away:
// the smallest framing code for the frame sizes, plus the last size when self-delimited.
long unpadded_bytes(int count, const int16_t* sizes, bool self_delimited) {
  long total = self_delimited ? 1 + (sizes[count - 1] >= 252) : 0;
  if (count == 1) return total + 1 + sizes[0];
  if (count == 2) {
    if (sizes[0] == sizes[1]) return total + 1 + 2L * sizes[0];
    return total + 2 + (sizes[0] >= 252) + sizes[0] + sizes[1];
  }
  bool variable = false;
  for (int i = 1; i < count; i++) variable |= sizes[i] != sizes[0];
  if (!variable) return total + 2 + static_cast<long>(count) * sizes[0];
  total += 2 + sizes[count - 1];
  for (int i = 0; i < count - 1; i++) total += 1 + (sizes[i] >= 252) + sizes[i];
  return total;
}

void compare_standard(const unsigned char* data, int32_t length) {
  int16_t sizes[48];
  int payload_offset = -1;
  int packet_offset = -1;
  const int count = parse_opus_packet(data, length, 0, sizes, &payload_offset, &packet_offset);

  unsigned char toc = 0;
  const unsigned char* frames[48];
  opus_int16 reference_sizes[48];
  int reference_payload_offset = -1;
  const int reference =
      opus_packet_parse(data, length, &toc, frames, reference_sizes, &reference_payload_offset);

  check(count == reference, "frame count or error", count, reference);
  if (count < 0) return;
  check(payload_offset == reference_payload_offset, "payload offset", payload_offset,
        reference_payload_offset);
  check(frames[0] == data + payload_offset, "first frame position", payload_offset,
        frames[0] - data);
  for (int i = 0; i < count; i++) {
    check(sizes[i] == reference_sizes[i], "frame size", sizes[i], reference_sizes[i]);
  }
  // The last frame and any padding run to the end of an ordinary packet.
  check(packet_offset == length, "packet offset", packet_offset, length);
}

// Reads `streams` streams the way a multistream packet holds them; returns the unpadded length
// libopus should report, or -1 when some stream does not parse.
long walk_streams(const unsigned char* data, int32_t length, int streams) {
  long unpadded = 0;
  for (int s = 0; s < streams; s++) {
    const bool self_delimited = s != streams - 1;
    if (length <= 0) return -1;
    int16_t sizes[48];
    int payload_offset = 0;
    int packet_offset = 0;
    const int count =
        parse_opus_packet(data, length, self_delimited, sizes, &payload_offset, &packet_offset);
    if (count < 0) return -1;
    long frame_bytes = 0;
    for (int i = 0; i < count; i++) frame_bytes += sizes[i];
    check(payload_offset >= 1 && payload_offset + frame_bytes <= packet_offset,
          "frames inside the stream", payload_offset + frame_bytes, packet_offset);
    check(packet_offset <= length, "stream inside the packet", packet_offset, length);
    unpadded += unpadded_bytes(count, sizes, self_delimited);
    data += packet_offset;
    length -= packet_offset;
  }
  return unpadded;
}

void compare_multistream(const unsigned char* data, int32_t length, int streams) {
  const long expected = walk_streams(data, length, streams);
  std::vector<unsigned char> copy(data, data + length);
  const int reference = opus_multistream_packet_unpad(copy.data(), length, streams);
  if (expected < 0) {
    check(reference < 0, "multistream packet rejected", expected, reference);
  } else {
    check(reference == expected, "multistream unpadded length", expected, reference);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const auto length = static_cast<int32_t>(size);
  compare_standard(data, length);
  for (int streams = 1; streams <= 3; streams++) compare_multistream(data, length, streams);
  return 0;
}
