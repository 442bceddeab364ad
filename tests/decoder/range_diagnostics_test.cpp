// The range log line and the loss-simulating decode callback, first on their own with real
// libopus encoders and decoders, then end to end through the ravelin command.
#include "range_diagnostics.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <opus/opus.h>
#include <opus/opus_multistream.h>
#include <opus/opusfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "decoder_main.h"
#include "opus_fixtures.h"
#include "process_runner.h"

// Every decode callback registered in this process is counted on its way to libopusfile, so the
// in-process runs below can tell whether the engine registered one.
namespace {
// It is never reset, so a reader takes its value before a run and subtracts it afterwards. The
// reference decode registers its own callback through the same function and moves the count too.
int callback_registrations = 0;
}  // namespace

// The dynamic linker finds the executable's definition before the library's, so calls made by
// decoder_main in this process land here as well. Commands started with run_program are separate
// processes and leave the counter alone.
extern "C" void op_set_decode_callback(OggOpusFile* file, op_decode_cb_func decode, void* context) {
  using Register = void (*)(OggOpusFile*, op_decode_cb_func, void*);
  // RTLD_NEXT searches only the objects loaded after this one, which finds the library's function;
  // an ordinary lookup by name would find this definition again and recurse. Being static, the
  // lookup happens once. It relies on libopusfile being a shared library.
  static const auto next = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "op_set_decode_callback"));
  callback_registrations++;
  next(file, decode, context);
}

namespace {

using Bytes = std::vector<unsigned char>;

// Everything written to a temporary stream so far.
std::string contents(FILE* stream) {
  // C requires a flush or a repositioning between writing and reading one update stream, and the
  // rewind makes the reading start at the first byte. The loop leaves the position at the end of
  // the file.
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
  return text;
}

// The number of ranges is also the number of streams print_range_line is told to look for. The
// decode tests build expected logs with this helper, so they check which bytes and ranges reach
// the line, while the literal strings in the RangeLine tests check its format.
std::string line_for(int sample_count, const Bytes& packet, const std::vector<uint32_t>& ranges) {
  FILE* stream = std::tmpfile();
  print_range_line(stream, sample_count, packet.data(), static_cast<long>(packet.size()),
                   ranges.data(), static_cast<int>(ranges.size()));
  std::string text = contents(stream);
  std::fclose(stream);
  return text;
}

// The head holds the TOC and size bytes under test. The filler runs from 48 to 58, so a parser
// that took a body byte for a size would print a number in that range, unlike the small sizes
// expected.
Bytes with_body(std::initializer_list<int> head, int body) {
  Bytes bytes;
  for (int b : head) bytes.push_back(static_cast<unsigned char>(b));
  for (int i = 0; i < body; i++) bytes.push_back(static_cast<unsigned char>(0x30 + i % 11));
  return bytes;
}

// The TOC byte is 252: configuration 31 in the top five bits, the stereo bit, and frame code 0 in
// the low two. The only stream is also the last, so its frame has no coded size and takes all that
// follows the TOC: 160 - 1 = 159 bytes.
TEST(RangeLine, OneStreamCeltStereoPacket) {
  // 20 ms, CELT only, full band, stereo, one frame.
  const Bytes packet = with_body({(31 << 3) | 0x4}, 159);
  EXPECT_EQ(line_for(960, packet, {4026531841u}),
            "960, 160, [[1, 159], MDCT, FB, S, 960, 4026531841]\n");
}

// Every stream but the last is self-delimited, meaning it carries the size of its final frame so
// that the next stream can be found. In each group the first number is the header length and the
// others are the frame sizes.
TEST(RangeLine, ThreeStreamsOnOneLine) {
  Bytes packet;
  // Stream 1, self-delimited: code 3, two frames of 2 bytes, 3 bytes of padding after them.
  const Bytes first = with_body({(31 << 3) | 0x4 | 3, 0x42, 3, 2}, 4 + 3);
  // Stream 2, self-delimited: SILK narrow band 10 ms mono, a 256-byte frame (two size bytes).
  const Bytes second = with_body({0 << 3, 252, 1}, 256);
  // Stream 3, the last: hybrid super-wide band 20 ms stereo, code 2 with frames of 5 and 7.
  const Bytes third = with_body({(13 << 3) | 0x4 | 2, 5}, 12);
  packet.insert(packet.end(), first.begin(), first.end());
  packet.insert(packet.end(), second.begin(), second.end());
  packet.insert(packet.end(), third.begin(), third.end());
  // The streams take 4 + 7 = 11, 3 + 256 = 259 and 2 + 12 = 14 bytes. The second one's size bytes
  // 252 and 1 mean 252 + 4 * 1 = 256.
  ASSERT_EQ(packet.size(), 284u);
  // Two of the ranges are above 2147483647, so printing them as signed numbers would show up as
  // negative values.
  EXPECT_EQ(line_for(960, packet, {1, 4294967295u, 3000000000u}),
            "960, 284, [[4, 2, 2], MDCT, FB, S, 960, 1], [[3, 256], LP, NB, M, 480, 4294967295], "
            "[[2, 5, 7], HYB, SWB, S, 960, 3000000000]\n");
}

struct NameCase {
  std::string name;
  int toc;
  std::string group;  // the line's group for a one-frame packet of the TOC byte and 3 bytes
};

// GoogleTest finds this overload through the argument's namespace and shows the row's name in its
// messages; without it the struct would be dumped as bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class RangeLineNames : public testing::TestWithParam<NameCase> {};

// The sample count passed in is 480 for every row, whatever duration the TOC byte gives. The 60 ms
// row therefore expects 480 at the front of the line and 2880 inside the group, which shows that
// the two come from different sources.
TEST_P(RangeLineNames, ModeBandwidthChannelsAndFrameSize) {
  const NameCase& c = GetParam();
  EXPECT_EQ(line_for(480, with_body({c.toc}, 3), {7}), "480, 4, [[1, 3], " + c.group + ", 7]\n");
}

// Configurations 0 to 11 are SILK, 12 to 15 hybrid and 16 to 31 CELT, and the rows include 11, 12,
// 15 and 16 to pin those borders. For example 21 is CELT's sixth entry: four narrow-band sizes
// come first, then wide band at 2.5 ms, then wide band at 5 ms, which is 240 samples.
INSTANTIATE_TEST_SUITE_P(
    Configurations, RangeLineNames,
    testing::Values(NameCase{"silk_nb_10ms", 0 << 3, "LP, NB, M, 480"},
                    NameCase{"silk_nb_60ms_stereo", (3 << 3) | 0x4, "LP, NB, S, 2880"},
                    NameCase{"silk_mb_20ms", 5 << 3, "LP, MB, M, 960"},
                    NameCase{"silk_wb_40ms", 10 << 3, "LP, WB, M, 1920"},
                    NameCase{"silk_last", 11 << 3, "LP, WB, M, 2880"},
                    NameCase{"hybrid_first", 12 << 3, "HYB, SWB, M, 480"},
                    NameCase{"hybrid_fb_20ms_stereo", (15 << 3) | 0x4, "HYB, FB, S, 960"},
                    NameCase{"celt_first", 16 << 3, "MDCT, NB, M, 120"},
                    NameCase{"celt_wb_5ms", 21 << 3, "MDCT, WB, M, 240"},
                    NameCase{"celt_swb_10ms", 26 << 3, "MDCT, SWB, M, 480"},
                    NameCase{"celt_fb_2p5ms_stereo", (28 << 3) | 0x4, "MDCT, FB, S, 120"}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// The names and the range are still written for the failed stream, because they need only the TOC
// byte and the caller's array. The number of groups therefore stays equal to the number of
// streams. The last stream takes its size from the bytes left, 4 - 1 = 3.
TEST(RangeLine, UnparsableStreamKeepsItsPlace) {
  // As a self-delimited stream the coded size (10) runs past the end, so the first group has no
  // sizes and the last stream is read from the same bytes.
  const Bytes packet = {31 << 3, 10, 1, 2};
  EXPECT_EQ(line_for(960, packet, {5, 6}),
            "960, 4, [[0], MDCT, FB, M, 960, 5], [[1, 3], MDCT, FB, M, 960, 6]\n");
}

// The first stream uses a 2-byte header and a 2-byte frame, which is all 4 bytes. The second group
// then shows the names a TOC byte of 0 would give, together with its own range.
TEST(RangeLine, StreamsBeyondTheLastByteAreNotReadPast) {
  // The first stream takes the whole packet; the second has nothing left to name.
  const Bytes packet = {31 << 3, 2, 9, 9};
  EXPECT_EQ(line_for(960, packet, {5, 6}),
            "960, 4, [[2, 2], MDCT, FB, M, 960, 5], [[0], LP, NB, M, 480, 6]\n");
}

// With no group to write there is no bracket and no line end either; the text stops after the
// separator that follows the packet's 7 bytes.
TEST(RangeLine, NoStreamsWritesOnlyTheCounts) {
  EXPECT_EQ(line_for(480, with_body({31 << 3}, 6), {}), "480, 7, ");
}

// A real encoder and a matching multistream decoder, one packet at a time.
class CodecPair {
 public:
  // The mapping is the identity, so channels must equal streams + coupled_streams, as in 5 = 3 +
  // 2, and may not exceed the table's 8 entries. The encoder and both decoders get the same
  // layout, without which their outputs and ranges could not be compared.
  CodecPair(int channels, int streams, int coupled_streams, int application, int bitrate, bool vbr)
      : channels_(channels) {
    const unsigned char mapping[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    int error = 0;
    encoder_ = opus_multistream_encoder_create(48000, channels, streams, coupled_streams, mapping,
                                               application, &error);
    // GoogleTest's fatal assertions return from the function they are in and cannot be used in a
    // constructor, so a failed creation is only recorded here.
    EXPECT_EQ(error, OPUS_OK);
    opus_multistream_encoder_ctl(encoder_, OPUS_SET_BITRATE(bitrate));
    opus_multistream_encoder_ctl(encoder_, OPUS_SET_VBR(vbr ? 1 : 0));
    // Left to itself the encoder may pick a narrower band at low bitrates. The expected text of
    // the CELT stereo test has FB written into it, so the band is fixed.
    opus_multistream_encoder_ctl(encoder_, OPUS_SET_BANDWIDTH(OPUS_BANDWIDTH_FULLBAND));
    decoder_ =
        opus_multistream_decoder_create(48000, channels, streams, coupled_streams, mapping, &error);
    EXPECT_EQ(error, OPUS_OK);
    // A decoder carries state from one packet to the next. The twin matches only if it gets the
    // same packets and the same losses in the same order, with no extra call on either decoder.
    twin_ =
        opus_multistream_decoder_create(48000, channels, streams, coupled_streams, mapping, &error);
    EXPECT_EQ(error, OPUS_OK);
  }
  ~CodecPair() {
    opus_multistream_encoder_destroy(encoder_);
    opus_multistream_decoder_destroy(decoder_);
    opus_multistream_decoder_destroy(twin_);
  }
  // The destructor destroys the three codec states, so a copy would destroy them a second time.
  CodecPair(const CodecPair&) = delete;
  CodecPair& operator=(const CodecPair&) = delete;

  // Encodes the next `frames` of a test signal.
  Bytes encode(int frames) {
    std::vector<float> input(static_cast<size_t>(frames) * channels_);
    for (int i = 0; i < frames; i++) {
      for (int ch = 0; ch < channels_; ch++) {
        // Time runs on from the previous packet through position_, which keeps the sines
        // continuous over packet borders.
        const double t = (position_ + i) / 48000.0;
        // The amplitudes add up to at most 0.5, so the input cannot clip. Each channel has its own
        // pitch, 330 Hz for the first and 427 Hz for the second, so swapped channels would not
        // compare equal.
        input[static_cast<size_t>(i) * channels_ + ch] =
            static_cast<float>(0.3 * std::sin(2 * M_PI * (330.0 + 97.0 * ch) * t) +
                               0.2 * std::sin(2 * M_PI * 2500.0 * t * (ch + 1)));
      }
    }
    position_ += frames;
    Bytes packet(4000);
    const int length =
        opus_multistream_encode_float(encoder_, input.data(), frames, packet.data(), 4000);
    EXPECT_GT(length, 0);
    // The encoder returns a negative code on failure. Without the clamp to 0 the cast would turn
    // it into a huge size; with it the caller gets an empty packet after the recorded failure.
    packet.resize(static_cast<size_t>(std::max(length, 0)));
    return packet;
  }

  // Final range of each stream's encoder after the last packet.
  std::vector<uint32_t> encoder_ranges(int streams) {
    // A multistream encoder holds one ordinary encoder per stream. The pointer fetched is borrowed
    // from encoder_ and must not be destroyed. The next encode replaces these values, so they have
    // to be read before it.
    std::vector<uint32_t> ranges;
    for (int s = 0; s < streams; s++) {
      OpusEncoder* stream_encoder = nullptr;
      EXPECT_EQ(opus_multistream_encoder_ctl(
                    encoder_, OPUS_MULTISTREAM_GET_ENCODER_STATE(s, &stream_encoder)),
                OPUS_OK);
      // Encoder and decoder end a correctly decoded packet with the same final range, so this
      // gives the expected log value without asking the decoder under test.
      opus_uint32 range = 0;
      opus_encoder_ctl(stream_encoder, OPUS_GET_FINAL_RANGE(&range));
      ranges.push_back(range);
    }
    return ranges;
  }

  OpusMSDecoder* decoder() { return decoder_; }
  // A second decoder fed the same packets by the test itself, as the reference.
  OpusMSDecoder* twin() { return twin_; }
  int channels() const { return channels_; }

 private:
  int channels_;
  int64_t position_ = 0;
  OpusMSEncoder* encoder_ = nullptr;
  OpusMSDecoder* decoder_ = nullptr;
  OpusMSDecoder* twin_ = nullptr;
};

// The result points into the vector's own storage, so the vector must outlive it and must not be
// resized meanwhile. Taking a non-const reference keeps callers from passing a temporary. The
// remaining ogg_packet fields are zero.
ogg_packet as_ogg(Bytes& packet) {
  ogg_packet op = {};
  op.packet = packet.data();
  op.bytes = static_cast<long>(packet.size());
  return op;
}

// Constant bitrate makes the packet length predictable: 64000 bit/s for 0.02 s is 1280 bits, or
// 160 bytes. The low-delay application uses CELT only, hence MDCT in each line.
TEST(DecodeWithLoss, LogsTheCeltStereoExampleWithTheEncodersRange) {
  CodecPair codec(2, 1, 1, OPUS_APPLICATION_RESTRICTED_LOWDELAY, 64000, false);
  FILE* range_file = std::tmpfile();
  RangeLossContext context = {range_file, -1.0f};
  std::vector<float> pcm(960 * 2);
  std::vector<float> reference(960 * 2);
  std::string expected;
  for (int p = 0; p < 5; p++) {
    Bytes packet = codec.encode(960);
    ASSERT_EQ(packet.size(), 160u);
    ASSERT_EQ(packet[0], (31 << 3) | 0x4) << "one CELT full-band stereo frame";
    const ogg_packet op = as_ogg(packet);
    // The callback reports success as 0, whereas the plain libopus call on the twin returns the
    // number of samples per channel.
    ASSERT_EQ(decode_with_loss(&context, codec.decoder(), pcm.data(), &op, 960, 2,
                               OP_DEC_FORMAT_FLOAT, 0),
              0);
    ASSERT_EQ(
        opus_multistream_decode_float(codec.twin(), packet.data(), 160, reference.data(), 960, 0),
        960);
    EXPECT_EQ(pcm, reference);
    expected += "960, 160, [[1, 159], MDCT, FB, S, 960, " +
                std::to_string(codec.encoder_ranges(1)[0]) + "]\n";
  }
  EXPECT_EQ(contents(range_file), expected);
  std::fclose(range_file);
}

// Five channels are carried as two coupled pairs and one mono stream. The bitrate is variable
// here, so frame sizes are not known in advance and the line is taken apart with a pattern.
TEST(DecodeWithLoss, ThreeStreamsGiveThreeGroupsWithEachStreamsRange) {
  CodecPair codec(5, 3, 2, OPUS_APPLICATION_AUDIO, 256000, true);
  FILE* range_file = std::tmpfile();
  RangeLossContext context = {range_file, -1.0f};
  std::vector<opus_int16> pcm(960 * 5);
  std::vector<opus_int16> reference(960 * 5);
  // Capture 4 is the final range. Captures 1 to 3 are the last frame size, the mode and the
  // bandwidth, and capture 5 is the separator or the line end.
  const std::regex group_pattern(R"(\[\[\d+(, \d+)*\], (LP|HYB|MDCT), (NB|MB|WB|SWB|FB), [SM], )"
                                 R"(\d+, (\d+)\](, |\n))");
  for (int p = 0; p < 8; p++) {
    Bytes packet = codec.encode(960);
    const ogg_packet op = as_ogg(packet);
    ASSERT_EQ(decode_with_loss(&context, codec.decoder(), pcm.data(), &op, 960, 5,
                               OP_DEC_FORMAT_SHORT, 0),
              0);
    ASSERT_EQ(
        opus_multistream_decode(codec.twin(), packet.data(), static_cast<opus_int32>(packet.size()),
                                reference.data(), 960, 0),
        960);
    EXPECT_EQ(pcm, reference);

    const std::string line = contents(range_file);
    // Each packet gets a fresh file so that one line can be checked at a time. The context holds a
    // plain pointer and must be given the new stream before the next decode, or it would write to
    // a closed one.
    std::fclose(range_file);
    range_file = std::tmpfile();
    context.range_file = range_file;

    const std::string head = "960, " + std::to_string(packet.size()) + ", ";
    ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
    std::vector<std::string> ranges;
    std::string rest = line.substr(head.size());
    std::smatch match;
    // Matching only at the start of the rest means stray text between groups ends the loop and
    // remains in rest, where the check below reports it.
    while (std::regex_search(rest, match, group_pattern, std::regex_constants::match_continuous)) {
      // The match refers to characters inside rest, so the range must be copied out before rest is
      // replaced.
      ranges.push_back(match[4]);
      rest = match.suffix();
    }
    EXPECT_EQ(rest, "") << line;
    ASSERT_EQ(ranges.size(), 3u) << line;
    const std::vector<uint32_t> expected = codec.encoder_ranges(3);
    for (int s = 0; s < 3; s++) EXPECT_EQ(ranges[s], std::to_string(expected[s])) << line;
    EXPECT_EQ(line.back(), '\n');
  }
  std::fclose(range_file);
}

TEST(DecodeWithLoss, DropsWhereTheReplayedDrawFallsBelowThePercentage) {
  CodecPair codec(2, 1, 1, OPUS_APPLICATION_AUDIO, 48000, true);
  constexpr int kPackets = 240;
  constexpr float kPercent = 37.5f;

  // The engine takes the top 15 bits of each draw; replay the same draws here.
  std::srand(20240611);
  std::vector<bool> drop(kPackets);
  int dropped = 0;
  for (int p = 0; p < kPackets; p++) {
    // With glibc's 31-bit rand() the shift leaves a value from 0 to 32767.
    const int r = std::rand() >> 16;
    // With 37.5 the border lies between 12287, which gives about 37.498 and drops the packet, and
    // 12288, which gives about 37.501 and keeps it. There is one draw per packet, whether it is
    // kept or not.
    drop[p] = kPercent > static_cast<float>(r) * 100 / 32767;
    dropped += drop[p];
  }
  // About 90 of the 240 packets should drop. The two bounds make sure that both kept and lost
  // packets are well represented before anything is compared.
  ASSERT_GT(dropped, kPackets / 4);
  ASSERT_LT(dropped, kPackets / 2);

  // The replay used up the sequence, so it is started again for the callback. A further rand()
  // call between here and the last packet would shift every later decision.
  std::srand(20240611);
  FILE* range_file = std::tmpfile();
  RangeLossContext context = {range_file, kPercent};
  std::vector<float> pcm(960 * 2);
  std::vector<float> reference(960 * 2);
  std::string expected_log;
  for (int p = 0; p < kPackets; p++) {
    Bytes packet = codec.encode(960);
    const ogg_packet op = as_ogg(packet);
    ASSERT_EQ(decode_with_loss(&context, codec.decoder(), pcm.data(), &op, 960, 2,
                               OP_DEC_FORMAT_FLOAT, 0),
              0);
    // Null data with length 0 asks libopus to conceal a lost packet, and the frame count then says
    // how much sound to make up.
    ASSERT_EQ(opus_multistream_decode_float(codec.twin(), drop[p] ? nullptr : packet.data(),
                                            drop[p] ? 0 : static_cast<opus_int32>(packet.size()),
                                            reference.data(), 960, 0),
              960);
    ASSERT_EQ(pcm, reference) << "packet " << p << (drop[p] ? " (dropped)" : " (kept)");
    // A dropped packet is logged as it arrived, with the ranges after concealment.
    OpusDecoder* stream = nullptr;
    // The range comes from the twin, not from the encoder: after a loss the encoder's value
    // belongs to a packet the decoder never saw.
    opus_multistream_decoder_ctl(codec.twin(), OPUS_MULTISTREAM_GET_DECODER_STATE(0, &stream));
    opus_uint32 range = 0;
    opus_decoder_ctl(stream, OPUS_GET_FINAL_RANGE(&range));
    expected_log += line_for(960, packet, {range});
  }
  EXPECT_EQ(contents(range_file), expected_log);
  std::fclose(range_file);
}

// If any of the four decodes had drawn, the last rand() would return a later number of the
// sequence instead of the first. The log is checked as well, to show that the callback did its
// work without drawing.
TEST(DecodeWithLoss, NoLossLeavesRandAlone) {
  CodecPair codec(1, 1, 0, OPUS_APPLICATION_AUDIO, 32000, true);
  std::srand(99);
  const int first_draw = std::rand();
  std::srand(99);
  for (float percent : {-1.0f, 0.0f, -0.0f, -100.0f}) {
    FILE* range_file = std::tmpfile();
    RangeLossContext context = {range_file, percent};
    std::vector<float> pcm(960);
    Bytes packet = codec.encode(960);
    const ogg_packet op = as_ogg(packet);
    ASSERT_EQ(decode_with_loss(&context, codec.decoder(), pcm.data(), &op, 960, 1,
                               OP_DEC_FORMAT_FLOAT, 0),
              0);
    EXPECT_NE(contents(range_file), "");
    std::fclose(range_file);
  }
  EXPECT_EQ(std::rand(), first_draw);
}

TEST(DecodeWithLoss, UnknownFormatFailsBeforeDecoding) {
  CodecPair codec(2, 1, 1, OPUS_APPLICATION_AUDIO, 64000, true);
  FILE* range_file = std::tmpfile();
  RangeLossContext context = {range_file, -1.0f};
  // The buffer is filled with a known value so that any sample written before the format is
  // rejected would show.
  std::vector<float> pcm(960 * 2, 0.25f);
  Bytes packet = codec.encode(960);
  const ogg_packet op = as_ogg(packet);
  EXPECT_EQ(decode_with_loss(&context, codec.decoder(), pcm.data(), &op, 960, 2, 7009, 0), -1);
  EXPECT_EQ(contents(range_file), "");
  EXPECT_EQ(pcm, std::vector<float>(960 * 2, 0.25f));
  std::fclose(range_file);
}

// In the first case three bytes follow the TOC and cannot be split into two equal frames. In the
// second the packet yields 960 samples where 1920 were asked for, and the mismatch becomes an
// error although libopus itself succeeded. The buffer holds 5760 samples per channel, the 120 ms
// limit of one packet.
TEST(DecodeWithLoss, DecoderErrorsPassThroughWithoutALine) {
  CodecPair codec(2, 1, 1, OPUS_APPLICATION_AUDIO, 64000, true);
  FILE* range_file = std::tmpfile();
  RangeLossContext context = {range_file, -1.0f};
  std::vector<float> pcm(5760 * 2);
  // Code 1 needs an even number of bytes after the TOC.
  Bytes broken = {(31 << 3) | 0x4 | 1, 1, 2, 3};
  const ogg_packet bad = as_ogg(broken);
  EXPECT_EQ(
      decode_with_loss(&context, codec.decoder(), pcm.data(), &bad, 960, 2, OP_DEC_FORMAT_FLOAT, 0),
      OPUS_INVALID_PACKET);
  // A packet shorter than the duration asked for decodes, but to the wrong count.
  Bytes packet = codec.encode(960);
  const ogg_packet op = as_ogg(packet);
  EXPECT_EQ(
      decode_with_loss(&context, codec.decoder(), pcm.data(), &op, 1920, 2, OP_DEC_FORMAT_FLOAT, 0),
      OPUS_INTERNAL_ERROR);
  EXPECT_EQ(contents(range_file), "");
  std::fclose(range_file);
}

TEST(DecodeWithLoss, WithoutRangeFileDecodesAndWritesNothing) {
  CodecPair codec(2, 1, 1, OPUS_APPLICATION_AUDIO, 64000, true);
  RangeLossContext context = {nullptr, 100.0f};
  std::vector<opus_int16> pcm(960 * 2);
  std::vector<opus_int16> reference(960 * 2);
  // At 100 % only a draw of exactly 32767 keeps a packet.
  constexpr int kPackets = 200;
  std::srand(1);
  std::vector<bool> keep(kPackets);
  int kept = 0;
  for (int p = 0; p < kPackets; p++) {
    // At 100 the drop test is 100 > r * 100 / 32767, which is false only when r is 32767, where
    // both sides are 100.
    keep[p] = (std::rand() >> 16) == 32767;
    kept += keep[p];
  }
  // Without at least one such draw the test would pass on concealment alone and never show that a
  // packet can still be kept.
  ASSERT_GT(kept, 0) << "the replayed draws should include a 32767";
  std::srand(1);
  for (int p = 0; p < kPackets; p++) {
    Bytes packet = codec.encode(960);
    const ogg_packet op = as_ogg(packet);
    ASSERT_EQ(decode_with_loss(&context, codec.decoder(), pcm.data(), &op, 960, 2,
                               OP_DEC_FORMAT_SHORT, 0),
              0);
    ASSERT_EQ(opus_multistream_decode(codec.twin(), keep[p] ? packet.data() : nullptr,
                                      keep[p] ? static_cast<opus_int32>(packet.size()) : 0,
                                      reference.data(), 960, 0),
              960);
    EXPECT_EQ(pcm, reference) << "packet " << p << (keep[p] ? " (kept)" : " (dropped)");
  }
}

// ---- Through the engine -----------------------------------------------------------------------

using test_support::read_bytes;
using test_support::run_program;
using test_support::TempDir;

// About 4 s of 20 ms packets: past the 165th draw of the unseeded sequence, the first whose top
// 15 bits are 32767.
fixtures::LinkSpec music_link(int channels) {
  fixtures::LinkSpec link;
  link.channels = channels;
  // At 960 samples per packet this is 192000 / 960 = 200 packets.
  link.frames = 4 * 48000;
  link.signal.kind = fixtures::SignalKind::music;
  link.bitrate = 32000 * channels;
  return link;
}

// Running the decoder inside the test process lets the caller see the registration counter and the
// state of rand(), which a child process would hide.
int decode_in_process(std::vector<std::string> args) {
  args.insert(args.begin(), {"ravelin", "--quiet"});
  // The pointers refer to the strings in args, so the program name and --quiet have to be inserted
  // first; growing the vector afterwards could leave them dangling.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return decoder_main(static_cast<int>(args.size()), argv.data());
}

// What libopusfile decodes from `path` as 48 kHz floats when the test's own callback decides
// each packet's fate.
struct ReferenceDecode {
  std::vector<float> samples;
  int packets = 0;
  int dropped = 0;
  std::string range_log;  // what the range file should hold for these packets
};

struct ReferenceContext {
  // A plain function pointer is enough because the callers pass lambdas without captures.
  bool (*drop)() = nullptr;  // nullptr: no packet is dropped
  ReferenceDecode* result = nullptr;
};

// libopusfile takes 0 to mean that the callback has filled the buffer, and a negative value as a
// decoding failure. The reference is read with op_read_float, so only the float format is handled.
int reference_callback(void* context, OpusMSDecoder* decoder, void* pcm, const ogg_packet* op,
                       int samples, int, int format, int) {
  auto* reference = static_cast<ReferenceContext*>(context);
  if (format != OP_DEC_FORMAT_FLOAT) return OPUS_UNIMPLEMENTED;
  // The null test comes first, so a reference decode without a drop function never calls rand().
  const bool drop = reference->drop != nullptr && reference->drop();
  const int n = opus_multistream_decode_float(decoder, drop ? nullptr : op->packet,
                                              drop ? 0 : static_cast<opus_int32>(op->bytes),
                                              static_cast<float*>(pcm), samples, 0);
  if (n != samples) return n < 0 ? n : OPUS_INTERNAL_ERROR;
  std::vector<uint32_t> ranges;
  OpusDecoder* stream = nullptr;
  // The stream count is not passed separately: asking for one index after another fails at the
  // first index past the last stream, and that ends the loop.
  for (int s = 0; opus_multistream_decoder_ctl(
                      decoder, OPUS_MULTISTREAM_GET_DECODER_STATE(s, &stream)) == OPUS_OK;
       s++) {
    opus_uint32 range = 0;
    opus_decoder_ctl(stream, OPUS_GET_FINAL_RANGE(&range));
    ranges.push_back(range);
  }
  // The packet is logged with its original bytes even when it was dropped, while the ranges are
  // those left after concealment.
  reference->result->range_log +=
      line_for(samples, Bytes(op->packet, op->packet + op->bytes), ranges);
  reference->result->packets++;
  reference->result->dropped += drop;
  return 0;
}

ReferenceDecode decode_reference(const std::string& path, bool (*drop)()) {
  ReferenceDecode result;
  ReferenceContext context{drop, &result};
  OggOpusFile* file = op_open_file(path.c_str(), nullptr);
  // This function returns a value, so a fatal assertion cannot be used; the failure is recorded
  // and an empty result returned.
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return result;
  // The file keeps the address of the local context, so op_free must run before this function
  // returns.
  op_set_decode_callback(file, reference_callback, &context);
  const int channels = op_channel_count(file, -1);
  // The block has room for 120 ms of eight channels.
  std::vector<float> block(5760 * 8);
  int n = 0;
  // The size passed is the total number of floats, but the return value counts samples per
  // channel, hence the multiplication by channels when copying. Zero means the end of the file and
  // a negative value an error, which the check after the loop catches.
  while ((n = op_read_float(file, block.data(), static_cast<int>(block.size()), nullptr)) > 0) {
    result.samples.insert(result.samples.end(), block.begin(), block.begin() + n * channels);
  }
  EXPECT_EQ(n, 0);
  op_free(file);
  return result;
}

std::vector<float> floats_of(const std::string& path) {
  const Bytes bytes = read_bytes(path);
  std::vector<float> samples(bytes.size() / sizeof(float));
  // Copying avoids reading floats through a byte pointer. Bytes left over after the last whole
  // float are ignored.
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

TEST(RangeDiagnosticsRun, FullLossKeepsOnlyPacketsWhoseDrawIs32767) {
  TempDir dir;
  const std::string input = dir.file("in.opus");
  fixtures::write_opus_file(input, music_link(2));

  // A fresh process starts the unseeded sequence, as srand(1) does here.
  std::srand(1);
  const ReferenceDecode reference =
      decode_reference(input, [] { return (std::rand() >> 16) != 32767; });
  ASSERT_GT(reference.packets, 165);
  ASSERT_GE(reference.packets - reference.dropped, 1) << "some packet is kept";
  ASSERT_LE(reference.packets - reference.dropped, 2);

  // Float output at 48000 Hz is what the reference holds, so the samples can be compared bit for
  // bit. The command starts with an unseeded generator and must make the same decisions as the
  // replay.
  const auto run = run_program(RAVELIN_PATH, {"--packet-loss", "100", "--float", "--rate", "48000",
                                              input, dir.file("lossy.raw")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<float> lossy = floats_of(dir.file("lossy.raw"));
  ASSERT_EQ(lossy.size(), reference.samples.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing long lists of samples.
  EXPECT_TRUE(lossy == reference.samples) << "concealment differs from the replayed drops";

  const auto plain =
      run_program(RAVELIN_PATH, {"--float", "--rate", "48000", input, dir.file("plain float.wav")});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_FALSE(floats_of(dir.file("plain float.wav")) == lossy);
}

// The same decode with and without `options`: once in this process, where the runs write floats
// (in one process the dither's noise runs on from file to file), and once in fresh processes,
// where they write dithered 16-bit output as the window asks for it. Both pairs must write the
// same bytes; the rest is for the caller to judge.
struct WithAndWithout {
  int callbacks_registered = 0;   // by the in-process run with the options
  bool drew_random = false;       // that run called rand()
  test_support::RunResult plain;  // the fresh process without the options
  test_support::RunResult with;   // the fresh process with them
};

// There are two option lists because an option may name a file: the two processes then write
// separate logs, which the caller can compare with each other.
WithAndWithout decode_with_and_without(const TempDir& dir, const std::string& input,
                                       const std::vector<std::string>& in_process_options,
                                       const std::vector<std::string>& fresh_options) {
  WithAndWithout result;
  EXPECT_EQ(decode_in_process({"--float", "--rate", "16000", input, dir.file("plain float.wav")}),
            0);
  std::vector<std::string> arguments = in_process_options;
  arguments.insert(arguments.end(),
                   {"--float", "--rate", "16000", input, dir.file("with float.wav")});
  // The first number after the seed is noted and the seed set again. If the run draws nothing, the
  // next rand() gives that same number.
  std::srand(5);
  const int next_draw = std::rand();
  std::srand(5);
  // The count is taken after the plain run, so only registrations made by the run with the options
  // are included.
  const int registrations = callback_registrations;
  EXPECT_EQ(decode_in_process(arguments), 0);
  result.callbacks_registered = callback_registrations - registrations;
  result.drew_random = std::rand() != next_draw;
  EXPECT_TRUE(read_bytes(dir.file("with float.wav")) == read_bytes(dir.file("plain float.wav")));

  result.plain = run_program(RAVELIN_PATH, {"--rate", "16000", input, dir.file("plain.wav")});
  arguments = fresh_options;
  arguments.insert(arguments.end(), {"--rate", "16000", input, dir.file("with.wav")});
  result.with = run_program(RAVELIN_PATH, arguments);
  EXPECT_EQ(result.plain.status, 0) << result.plain.err;
  EXPECT_EQ(result.with.status, 0) << result.with.err;
  EXPECT_TRUE(read_bytes(dir.file("with.wav")) == read_bytes(dir.file("plain.wav")));
  return result;
}

class NoLossRun : public testing::TestWithParam<const char*> {};

TEST_P(NoLossRun, RegistersNoCallbackAndChangesNothing) {
  TempDir dir;
  const std::string input = dir.file("in.opus");
  fixtures::write_opus_file(input, music_link(2));
  const std::vector<std::string> options = {"--packet-loss", GetParam()};
  const WithAndWithout runs = decode_with_and_without(dir, input, options, options);
  EXPECT_EQ(runs.callbacks_registered, 0);
  EXPECT_FALSE(runs.drew_random);
  EXPECT_EQ(runs.with.err, runs.plain.err);
}

// The value "none" is not a number, and the test expects it to behave like 0.
INSTANTIATE_TEST_SUITE_P(ZeroOrNegative, NoLossRun,
                         testing::Values("0", "-5", "-0.5", "0.0", "-100", "none"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // GoogleTest allows only letters, digits and underscores in parameter
                           // names, so "-0.5" becomes value__0_5. The cast matters because isalnum
                           // is undefined for negative char values.
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return "value_" + name;
                         });

struct SaveRangeCase {
  std::string name;
  int channels;
  int streams;
};

void PrintTo(const SaveRangeCase& c, std::ostream* os) {
  *os << c.name;
}

class SaveRangeRun : public testing::TestWithParam<SaveRangeCase> {};

TEST_P(SaveRangeRun, LogsEveryPacketWithoutDrawingOrChangingTheOutput) {
  const SaveRangeCase& c = GetParam();
  TempDir dir;
  const std::string input = dir.file("in.opus");
  fixtures::write_opus_file(input, music_link(c.channels));
  const std::string range_path = dir.file("ranges.txt");
  const WithAndWithout runs = decode_with_and_without(
      dir, input, {"--save-range", range_path}, {"--save-range", dir.file("fresh ranges.txt")});
  // The input has a single link, and the option leads to one registration for it. The reference
  // decode below would raise the counter too, but this number was already taken.
  EXPECT_EQ(runs.callbacks_registered, 1);
  EXPECT_FALSE(runs.drew_random) << "--save-range alone never draws";
  EXPECT_EQ(test_support::read_text(dir.file("fresh ranges.txt")),
            test_support::read_text(range_path));

  // The reference reads 48 kHz floats while the command writes at 16000 Hz. The logs can still be
  // equal because a line depends on the packet and the decoder's state, not on the output rate.
  const ReferenceDecode reference = decode_reference(input, nullptr);
  const std::string log = test_support::read_text(range_path);
  EXPECT_EQ(log, reference.range_log);
  EXPECT_EQ(static_cast<int>(std::count(log.begin(), log.end(), '\n')), reference.packets);
  // Each line holds one group per stream.
  const std::string first_line = log.substr(0, log.find('\n'));
  // A group closes two brackets, one after its sizes and one at its end, so three streams give
  // six.
  EXPECT_EQ(static_cast<int>(std::count(first_line.begin(), first_line.end(), ']')), 2 * c.streams)
      << first_line;
}

INSTANTIATE_TEST_SUITE_P(Layouts, SaveRangeRun,
                         testing::Values(SaveRangeCase{"mono", 1, 1}, SaveRangeCase{"stereo", 2, 1},
                                         SaveRangeCase{"five_channels_three_streams", 5, 3}),
                         [](const testing::TestParamInfo<SaveRangeCase>& info) {
                           return info.param.name;
                         });

struct UnopenableCase {
  std::string name;
  std::string relative_path;
  std::string reason;  // the run-time library's text for the error
};

void PrintTo(const UnopenableCase& c, std::ostream* os) {
  *os << c.name;
}

class UnopenableRangeFile : public testing::TestWithParam<UnopenableCase> {};

// The expected text is the whole of the error output, so the order of the three messages is
// checked too, and an extra line would fail the test.
TEST_P(UnopenableRangeFile, ThreeMessagesAndStatusOne) {
  const UnopenableCase& c = GetParam();
  TempDir dir;
  const std::string input = dir.file("in.opus");
  fixtures::LinkSpec link = music_link(2);
  link.frames = 48000;
  fixtures::write_opus_file(input, link);
  // This makes the "a folder" row fail because the path is a directory; the folder in the other
  // row is left uncreated.
  std::filesystem::create_directory(dir.file("a folder"));
  const std::string range_path = dir.file(c.relative_path);

  const auto run = run_program(RAVELIN_PATH, {"--save-range", range_path, "--packet-loss", "10",
                                              input, dir.file("out.wav")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, range_path + ": " + c.reason + "\nCould not open save-range file: " +
                         range_path + "\nMust provide a writable file name.\n");
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav"))) << "the output is never opened";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnopenableRangeFile,
    testing::Values(UnopenableCase{"missing_folder", "no such folder/ranges.txt",
                                   "No such file or directory"},
                    UnopenableCase{"a_folder", "a folder", "Is a directory"}),
    [](const testing::TestParamInfo<UnopenableCase>& info) { return info.param.name; });

}  // namespace
