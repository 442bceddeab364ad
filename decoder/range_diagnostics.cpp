// Simulated packet loss and the per-packet range log. libopusfile hands every audio packet to
// decode_with_loss once it is registered; the callback decodes (or conceals) the packet itself so
// it can read each stream's final range-coder state afterwards.
#include "range_diagnostics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine_messages.h"
#include "opus_packet_parse.h"
#include "stream_report.h"

namespace {

// A multistream decoder holds at most 255 streams.
constexpr int kMaxStreams = 255;

// The drop rule counts in draws of 0 to 32767. glibc's rand gives 31 bits; its top 15 are such a
// draw, still from the C library's one unseeded sequence.
int draw_15_bits() {
  static_assert(RAND_MAX == 0x7FFFFFFF || RAND_MAX == 0x7FFF, "unexpected RAND_MAX");
  const int r = std::rand();
  return RAND_MAX == 0x7FFF ? r : r >> 16;
}

const char* mode_name(unsigned char toc) {
  const int configuration = toc >> 3;
  if (configuration < 12) return "LP";
  if (configuration < 16) return "HYB";
  return "MDCT";
}

const char* bandwidth_name(int bandwidth) {
  switch (bandwidth) {
    case OPUS_BANDWIDTH_NARROWBAND: return "NB";
    case OPUS_BANDWIDTH_MEDIUMBAND: return "MB";
    case OPUS_BANDWIDTH_WIDEBAND: return "WB";
    case OPUS_BANDWIDTH_SUPERWIDEBAND: return "SWB";
    case OPUS_BANDWIDTH_FULLBAND:
    default: return "FB";
  }
}

}  // namespace

int decode_with_loss(void* context, OpusMSDecoder* decoder, void* pcm, const ogg_packet* packet,
                     int sample_count, int /*channel_count*/, int format, int /*link_index*/) {
  RangeLossContext* loss = static_cast<RangeLossContext*>(context);

  // rand is never seeded, so a given percentage drops the same packets on every run; it is drawn
  // only when loss is asked for, so --save-range alone leaves its sequence untouched.
  bool dropped = false;
  if (loss->drop_percent > 0) {
    const int r = draw_15_bits();
    dropped = loss->drop_percent > static_cast<float>(r) * 100 / 32767;
  }

  // A null packet makes the decoder conceal the loss.
  const unsigned char* data = dropped ? nullptr : packet->packet;
  const opus_int32 bytes = dropped ? 0 : static_cast<opus_int32>(packet->bytes);
  int result = 0;
  switch (format) {
    case OP_DEC_FORMAT_FLOAT:
      result = opus_multistream_decode_float(decoder, data, bytes, static_cast<float*>(pcm),
                                             sample_count, 0);
      break;
    case OP_DEC_FORMAT_SHORT:
      result = opus_multistream_decode(decoder, data, bytes, static_cast<opus_int16*>(pcm),
                                       sample_count, 0);
      break;
    default: return -1;
  }
  if (result < 0) return result;
  if (result != sample_count) return OPUS_INTERNAL_ERROR;
  if (loss->range_file == nullptr) return 0;

  uint32_t final_ranges[kMaxStreams];
  int stream_count = 0;
  while (stream_count < kMaxStreams) {
    OpusDecoder* stream_decoder = nullptr;
    if (opus_multistream_decoder_ctl(decoder, OPUS_MULTISTREAM_GET_DECODER_STATE(
                                                  stream_count, &stream_decoder)) != OPUS_OK) {
      break;
    }
    opus_uint32 range = 0;
    opus_decoder_ctl(stream_decoder, OPUS_GET_FINAL_RANGE(&range));
    final_ranges[stream_count++] = range;
  }

  // A dropped packet is still logged as it arrived; its ranges are those after concealment.
  print_range_line(loss->range_file, sample_count, packet->packet, packet->bytes, final_ranges,
                   stream_count);
  // A full buffer is written out inside the line's fprintf calls, which set errno on failure.
  if (std::ferror(loss->range_file) != 0) range_log_write_failed(loss, errno);
  return 0;
}

void range_log_write_failed(RangeLossContext* context, int system_error) {
  if (context->write_failed) return;
  context->write_failed = true;
  end_progress_line();
  engine_message("Warning: Could not write to the range log '%s' (%s); it is incomplete.\n",
                 context->range_path != nullptr ? context->range_path : "",
                 std::strerror(system_error));
}

void print_range_line(FILE* stream, int sample_count, const unsigned char* data, long byte_count,
                      const uint32_t* final_ranges, int stream_count) {
  // Write errors are ignored: the log is a diagnostic and must not fail the decode.
  std::fprintf(stream, "%d, %ld, ", sample_count, byte_count);
  long remaining = byte_count;
  for (int s = 0; s < stream_count; s++) {
    int16_t frame_sizes[48];
    int payload_offset = 0;
    int packet_offset = 0;
    const int last = s == stream_count - 1;
    const int frame_count = parse_opus_packet(data, static_cast<int32_t>(remaining), !last,
                                              frame_sizes, &payload_offset, &packet_offset);
    std::fprintf(stream, "[[%d", payload_offset);
    for (int i = 0; i < frame_count; i++) std::fprintf(stream, ", %d", frame_sizes[i]);

    // A malformed packet that was dropped is logged without validation and can run out before
    // its last stream; an empty remainder is named by a zero TOC byte rather than read past.
    const unsigned char toc = remaining > 0 ? data[0] : 0;
    std::fprintf(stream, "], %s, %s, %c, %d", mode_name(toc),
                 bandwidth_name(opus_packet_get_bandwidth(&toc)), (toc & 0x4) ? 'S' : 'M',
                 opus_packet_get_samples_per_frame(&toc, 48000));
    std::fprintf(stream, ", %lu]%s", static_cast<unsigned long>(final_ranges[s]),
                 last ? "\n" : ", ");
    data += packet_offset;
    remaining -= packet_offset;
  }
}
