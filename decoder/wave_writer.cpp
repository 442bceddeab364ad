/*
 * Writes a WAV header before the length of the audio is known and fills in the true sizes
 * afterwards. The format chunk size that write_wave_header returns must be handed to the patch
 * functions, which work out both size positions from it. The channel reordering stands apart: it
 * only permutes an array the caller owns.
 */
#include "wave_writer.h"

#include <cstring>

#include "output_stream.h"

namespace {

// Stands in both size fields until they are patched, and is also the limit from which patching is
// skipped.
constexpr uint32_t kSizePlaceholder = 0x7FFFFFFF;

// Speaker masks by channel count (index 0 unused).
constexpr uint32_t kChannelMasks[9] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x70F, 0x63F};

// For each channel count, the WAV position that each mapping-family-1 input channel moves to.
constexpr unsigned char kChannelOrder[8][8] = {
    {0},
    {0, 1},
    {0, 2, 1},
    {0, 1, 2, 3},
    {0, 2, 1, 3, 4},
    {0, 2, 1, 4, 5, 3},
    {0, 2, 1, 5, 6, 4, 3},
    {0, 2, 1, 6, 7, 4, 5, 3},
};

// GUID tail shared by the PCM and IEEE float sub-formats; the first byte tells them apart.
constexpr unsigned char kSubFormatTail[15] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool write_bytes(FILE* output, const void* data, size_t size) {
  return std::fwrite(data, 1, size, output) == size;
}

// Shifting out the bytes gives little-endian fields, as RIFF needs, whatever the host's byte
// order.
bool write_u32(FILE* output, uint32_t value) {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return write_bytes(output, bytes, 4);
}

// Only the low 16 bits are written: 0xFFFE goes out as FE FF.
bool write_u16(FILE* output, uint32_t value) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8)};
  return write_bytes(output, bytes, 2);
}

}  // namespace

int write_wave_header(FILE* output, int rate, int mapping_family, int channels, bool float_output) {
  // 16-bit mono and stereo keep the plain 16-byte format chunk; float output takes the extensible
  // one at any channel count.
  const bool extensible = (mapping_family == 1 && channels >= 3 && channels <= 8) || float_output;
  const int bytes_per_sample = float_output ? 4 : 2;
  const int bits = 8 * bytes_per_sample;
  const int format_size = extensible ? 40 : 16;
  const int32_t block_align = bytes_per_sample * channels;
  const int32_t byte_rate = block_align * rate;

  // Every field is attempted even after a failure; the result says whether all went out.
  bool ok = true;
  ok &= write_bytes(output, "RIFF", 4);
  ok &= write_u32(output, kSizePlaceholder);
  ok &= write_bytes(output, "WAVE", 4);
  ok &= write_bytes(output, "fmt ", 4);
  ok &= write_u32(output, static_cast<uint32_t>(format_size));
  ok &= write_u16(output, extensible ? 0xFFFE : 1);
  ok &= write_u16(output, static_cast<uint32_t>(channels));
  ok &= write_u32(output, static_cast<uint32_t>(rate));
  ok &= write_u32(output, static_cast<uint32_t>(byte_rate));
  ok &= write_u16(output, static_cast<uint32_t>(block_align));
  ok &= write_u16(output, static_cast<uint32_t>(bits));
  if (extensible) {
    const uint32_t mask = channels >= 1 && channels <= 8 ? kChannelMasks[channels] : 0;
    const unsigned char sub_format_head = float_output ? 0x03 : 0x01;
    // Bytes of extension that follow: 2 for the valid bits, 4 for the mask, 16 for the sub-format
    // GUID.
    ok &= write_u16(output, 22);
    ok &= write_u16(output, static_cast<uint32_t>(bits));
    ok &= write_u32(output, mask);
    ok &= write_bytes(output, &sub_format_head, 1);
    ok &= write_bytes(output, kSubFormatTail, sizeof kSubFormatTail);
  }
  ok &= write_bytes(output, "data", 4);
  ok &= write_u32(output, kSizePlaceholder);
  return ok ? format_size : -1;
}

int patch_wave_sizes(FILE* output, int header_result, int64_t data_bytes) {
  return patch_wave_sizes_at(output, 0, header_result, data_bytes);
}

int patch_wave_sizes_at(FILE* output, int64_t header_offset, int header_result,
                        int64_t data_bytes) {
  // A failed header (-1) leaves nothing to patch, and that counts as success here.
  if (header_result <= 0) return 0;
  // Sizes that do not fit keep the placeholders; readers then take the data to the end.
  if (data_bytes >= kSizePlaceholder) return 0;
  const auto little_endian = [](uint32_t value, unsigned char* bytes) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  };
  unsigned char riff_size[4];
  unsigned char data_size[4];
  // The RIFF size leaves out its own first 8 bytes: with a 16-byte format chunk and 1000 data
  // bytes it is 16 + 20 + 1000 = 1036.
  little_endian(static_cast<uint32_t>(header_result + 20 + data_bytes), riff_size);
  little_endian(static_cast<uint32_t>(data_bytes), data_size);
  if (write_at(output, header_offset + 4, riff_size, 4) != 0) return -1;
  // The data size follows 20 bytes of chunk headers, the format chunk and the "data" tag: offset
  // 40 for a 16-byte chunk, 64 for a 40-byte one.
  if (write_at(output, header_offset + header_result + 24, data_size, 4) != 0) return -1;
  return 0;
}

// Permutes the first `channels` entries of `order` in place; other mapping families and counts
// outside 1 to 8 leave it untouched. For six channels, 0 1 2 3 4 5 becomes 0 2 1 5 3 4.
void wave_channel_order(int mapping_family, int channels, unsigned char* order) {
  if (mapping_family != 1 || channels > 8 || channels < 1) return;
  unsigned char moved[8];
  const unsigned char* row = kChannelOrder[channels - 1];
  // Gathered in a second array, since writing straight into `order` would overwrite entries not
  // yet moved.
  for (int i = 0; i < channels; ++i) moved[row[i]] = order[i];
  std::memcpy(order, moved, static_cast<size_t>(channels));
}
