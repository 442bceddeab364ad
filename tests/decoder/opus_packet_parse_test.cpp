// The packet framing parser against libopus: hand-made packets for every TOC code, padding and
// error, with libopus's own parser as the judge, and real multistream packets from libopus's
// encoder walked stream by stream with the self-delimited framing.
#include "opus_packet_parse.h"

#include <gtest/gtest.h>
#include <opus/opus.h>
#include <opus/opus_multistream.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// TOC bytes used below: configuration 31 is CELT full band 20 ms, 16 is CELT 2.5 ms, 11 SILK 60 ms.
constexpr unsigned char kCelt20Code0 = 31 << 3;
// The low two bits of a TOC byte say how the frames are framed: 0 is one frame, 1 two frames of
// equal size, 2 two frames with the first size coded, 3 a count byte after the TOC. The
// configuration sits in the top five bits, and the stereo bit between them stays clear here.
constexpr unsigned char kCelt20Code1 = (31 << 3) | 1;
constexpr unsigned char kCelt20Code2 = (31 << 3) | 2;
// Code 3 puts a count byte next: the low six bits are the frame count, 0x40 announces padding and
// 0x80 a size for each frame but the last. So 0x42 in the tables is two equal frames with padding,
// and 0xC3 three frames of their own sizes with padding.
constexpr unsigned char kCelt20Code3 = (31 << 3) | 3;
constexpr unsigned char kCelt2p5Code3 = (16 << 3) | 3;
constexpr unsigned char kSilk60Code3 = (11 << 3) | 3;

// The given leading bytes, then `body` bytes of a recognisable filler.
Bytes packet(std::initializer_list<int> head, int body = 0) {
  // The filler runs from 0xA0 to 0xA6 and repeats. The bytes in `head` are therefore the only ones
  // that steer the parse in a well-formed case; `body` has to count frames, padding and any
  // trailing bytes together.
  Bytes bytes;
  for (int b : head) bytes.push_back(static_cast<unsigned char>(b));
  for (int i = 0; i < body; i++) bytes.push_back(static_cast<unsigned char>(0xA0 + i % 7));
  return bytes;
}

// One row of either framing table. Rows that expect an error leave `sizes` empty and both offsets
// 0, and the tests return before comparing them.
struct FramingCase {
  std::string name;
  Bytes bytes;
  // When positive, it must equal the number of entries in `sizes`, because the standard test
  // indexes that vector up to this count.
  int result;                  // frame count or error
  std::vector<int16_t> sizes;  // on success
  // Counted from the TOC byte to the first byte of frame data, so it covers the count byte,
  // padding lengths and frame sizes. In "code2_two_byte_size" that is one TOC byte and two size
  // bytes, which gives 3.
  int payload_offset;          // on success
  // One past the last byte that belongs to the packet, padding included. The standard test
  // compares with the packet length instead, so the 0 in its rows is not looked at.
  int packet_offset;           // on success; self-delimited cases only
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct;
// without it a failing case would be printed as raw bytes.
void PrintTo(const FramingCase& c, std::ostream* os) {
  *os << c.name;
}

class StandardFraming : public testing::TestWithParam<FramingCase> {};

// Three answers are compared: the parser under test, libopus's parser and the table. Checking
// against libopus first separates a parser that disagrees with the reference from a table row that
// expects the wrong thing.
TEST_P(StandardFraming, AgreesWithLibopusAndExpectation) {
  const FramingCase& c = GetParam();
  const auto length = static_cast<int32_t>(c.bytes.size());
  // An empty vector's data() may be null, which opus_packet_parse does not accept even for a
  // length of 0: both parsers get a real address.
  const unsigned char no_bytes = 0;
  const unsigned char* data = c.bytes.empty() ? &no_bytes : c.bytes.data();

  // Room for 48 frames, the most a valid packet can hold: 120 ms of 2.5 ms frames.
  int16_t sizes[48];
  // No offset can be negative, so finding -7 again after a failed parse proves the parser did not
  // write to it.
  int payload_offset = -7;
  int packet_offset = -7;
  // The fourth argument selects self-delimited framing; 0 is the plain form, the one
  // opus_packet_parse reads.
  const int result = parse_opus_packet(data, length, 0, sizes, &payload_offset, &packet_offset);

  unsigned char toc = 0;
  const unsigned char* frames[48] = {};
  opus_int16 reference_sizes[48];
  int reference_payload_offset = -7;
  const int reference =
      opus_packet_parse(data, length, &toc, frames, reference_sizes, &reference_payload_offset);

  // These must be ASSERTs, since the result bounds the loop over the size arrays below; carrying
  // on after a mismatch could read entries that were not filled in.
  ASSERT_EQ(result, reference);
  ASSERT_EQ(result, c.result);
  if (result < 0) {
    EXPECT_EQ(payload_offset, -7) << "offsets are left alone on failure";
    EXPECT_EQ(packet_offset, -7);
    return;
  }
  EXPECT_EQ(payload_offset, reference_payload_offset);
  EXPECT_EQ(payload_offset, c.payload_offset);
  // libopus reports frame positions as pointers, so the first one ties the parsed offset to an
  // actual address in the packet.
  EXPECT_EQ(frames[0], data + payload_offset);
  // Without self-delimiting the last frame and the padding run to the packet's end.
  EXPECT_EQ(packet_offset, length);
  for (int i = 0; i < result; i++) {
    EXPECT_EQ(sizes[i], reference_sizes[i]) << "frame " << i;
    EXPECT_EQ(sizes[i], c.sizes[i]) << "frame " << i;
  }
}

// The parentheses matter: they choose the count-and-value constructor, so repeat(6, 2) is six
// frames of 2 bytes. With braces it would be a list of the two numbers 6 and 2.
std::vector<int16_t> repeat(int count, int16_t size) {
  return std::vector<int16_t>(count, size);
}

// Some rows in numbers: in "code2_two_byte_size" the size is 252 + 4 * 1 = 256, leaving 300 - 256
// = 44 for the second frame. In "code3_padding_255_run" the 255 counts as 254 and asks for another
// length byte, so the padding is 254 + 10 = 264 bytes and 4 remain for the frame. In
// "code3_variable_padded" 8 bytes less 2 of padding and frames of 1 and 2 leave 3 for the last. In
// "code1_too_long_for_16_bits" each half is 35000 bytes, beyond what int16_t holds, so the limit
// of 1275 has to be tested before narrowing.
INSTANTIATE_TEST_SUITE_P(
    HandMade, StandardFraming,
    testing::Values(
        FramingCase{"empty", {}, OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code0_one_frame", packet({kCelt20Code0}, 159), 1, {159}, 1, 0},
        FramingCase{"code0_toc_only", packet({kCelt20Code0}), 1, {0}, 1, 0},
        FramingCase{"code0_longest_frame", packet({kCelt20Code0}, 1275), 1, {1275}, 1, 0},
        FramingCase{
            "code0_frame_too_long", packet({kCelt20Code0}, 1276), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code1_even", packet({kCelt20Code1}, 10), 2, {5, 5}, 1, 0},
        FramingCase{"code1_odd", packet({kCelt20Code1}, 11), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code1_empty_frames", packet({kCelt20Code1}), 2, {0, 0}, 1, 0},
        FramingCase{"code1_longest", packet({kCelt20Code1}, 2550), 2, {1275, 1275}, 1, 0},
        FramingCase{"code1_too_long", packet({kCelt20Code1}, 2552), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code1_too_long_for_16_bits",
                    packet({kCelt20Code1}, 70000),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{"code2_one_byte_size", packet({kCelt20Code2, 3}, 10), 2, {3, 7}, 2, 0},
        FramingCase{"code2_two_byte_size", packet({kCelt20Code2, 252, 1}, 300), 2, {256, 44}, 3, 0},
        FramingCase{
            "code2_largest_size", packet({kCelt20Code2, 255, 255}, 1275), 2, {1275, 0}, 3, 0},
        FramingCase{
            "code2_size_past_end", packet({kCelt20Code2, 11}, 10), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code2_no_size", packet({kCelt20Code2}), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{
            "code2_cut_two_byte_size", packet({kCelt20Code2, 253}), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code2_second_frame_too_long",
                    packet({kCelt20Code2, 0}, 1276),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{"code3_no_count_byte", packet({kCelt20Code3}), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{
            "code3_zero_frames", packet({kCelt20Code3, 0x00}, 4), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code3_constant", packet({kCelt20Code3, 0x03}, 9), 3, {3, 3, 3}, 2, 0},
        FramingCase{"code3_constant_uneven",
                    packet({kCelt20Code3, 0x03}, 10),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{"code3_constant_one_frame", packet({kCelt20Code3, 0x01}, 7), 1, {7}, 2, 0},
        FramingCase{"code3_constant_too_long",
                    packet({kCelt20Code3, 0x01}, 1276),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{"code3_120ms_of_20ms", packet({kCelt20Code3, 0x06}, 12), 6, repeat(6, 2), 2, 0},
        FramingCase{"code3_over_120ms_of_20ms",
                    packet({kCelt20Code3, 0x07}, 14),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{"code3_48_frames_of_2p5ms", packet({kCelt2p5Code3, 48}, 48), 48, repeat(48, 1),
                    2, 0},
        FramingCase{"code3_49_frames_of_2p5ms",
                    packet({kCelt2p5Code3, 49}, 49),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{"code3_two_60ms", packet({kSilk60Code3, 0x02}, 8), 2, {4, 4}, 2, 0},
        FramingCase{
            "code3_three_60ms", packet({kSilk60Code3, 0x03}, 9), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code3_padding", packet({kCelt20Code3, 0x42, 5}, 4 + 5), 2, {2, 2}, 3, 0},
        FramingCase{
            "code3_padding_255_run", packet({kCelt20Code3, 0x41, 255, 10}, 4 + 264), 1, {4}, 4, 0},
        FramingCase{"code3_padding_zero", packet({kCelt20Code3, 0x41, 0}, 6), 1, {6}, 3, 0},
        FramingCase{"code3_padding_run_cut",
                    packet({kCelt20Code3, 0x41, 255}),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{
            "code3_padding_no_length", packet({kCelt20Code3, 0x41}), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code3_padding_past_end",
                    packet({kCelt20Code3, 0x41, 10}, 3),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{
            "code3_variable", packet({kCelt20Code3, 0x83, 2, 3}, 2 + 3 + 4), 3, {2, 3, 4}, 4, 0},
        FramingCase{"code3_variable_padded",
                    packet({kCelt20Code3, 0xC3, 2, 1, 2}, 1 + 2 + 3 + 2),
                    3,
                    {1, 2, 3},
                    5,
                    0},
        FramingCase{"code3_variable_two_byte_size",
                    packet({kCelt20Code3, 0x82, 255, 0}, 256),
                    2,
                    {255, 1},
                    4,
                    0},
        FramingCase{"code3_variable_size_past_end",
                    packet({kCelt20Code3, 0x82, 10}, 5),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{"code3_variable_sizes_missing",
                    packet({kCelt20Code3, 0x83, 2}),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{"code3_variable_sizes_overrun",
                    packet({kCelt20Code3, 0x83, 3, 3}, 5),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{"code3_variable_last_too_long",
                    packet({kCelt20Code3, 0x82, 0}, 1276),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        FramingCase{"code3_variable_one_frame", packet({kCelt20Code3, 0x81}, 5), 1, {5}, 2, 0}),
    [](const testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

// A fixture of its own lets the same row type feed a second table in which `packet_offset` counts.
class SelfDelimitedFraming : public testing::TestWithParam<FramingCase> {};

// Self-delimited framing codes the last frame's size as well, after any other sizes, so the parser
// can find the packet's end inside a longer buffer. For codes 0 and 1 and constant code 3 that one
// size serves every frame: "code1" states 3, has two frames of 3 from offset 2 and ends at 8, with
// 4 bytes left over. "code1_odd_rest_allowed" passes with 5 bytes remaining because the size is no
// longer found by halving the rest. The expectations come from the table alone, as
// opus_packet_parse reads only the plain form.
TEST_P(SelfDelimitedFraming, ReadsTheLastFrameSizeAndStopsThere) {
  const FramingCase& c = GetParam();
  int16_t sizes[48];
  int payload_offset = 0;
  int packet_offset = 0;
  // The length passed is the whole buffer, including bytes past the packet, as it is when streams
  // are walked one after another.
  const int result = parse_opus_packet(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 1,
                                       sizes, &payload_offset, &packet_offset);
  ASSERT_EQ(result, c.result);
  if (result < 0) return;
  EXPECT_EQ(payload_offset, c.payload_offset);
  // In "code3_variable_padded" this is 5 header bytes, frames of 1 and 4, and 2 bytes of padding,
  // which makes 12 out of 13.
  EXPECT_EQ(packet_offset, c.packet_offset);
  // Comparing whole vectors checks the count along with the values; the range is valid because a
  // negative result has already returned.
  EXPECT_EQ(std::vector<int16_t>(sizes, sizes + result), c.sizes);
}

// Each packet is followed by bytes of the next stream, which the parse must leave alone.
INSTANTIATE_TEST_SUITE_P(
    HandMade, SelfDelimitedFraming,
    testing::Values(
        FramingCase{"code0", packet({kCelt20Code0, 3}, 3 + 5), 1, {3}, 2, 5},
        FramingCase{
            "code0_two_byte_size", packet({kCelt20Code0, 252, 1}, 256 + 7), 1, {256}, 3, 259},
        FramingCase{
            "code0_size_past_end", packet({kCelt20Code0, 4}, 3), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code0_no_size", packet({kCelt20Code0}), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code1", packet({kCelt20Code1, 3}, 6 + 4), 2, {3, 3}, 2, 8},
        FramingCase{"code1_odd_rest_allowed", packet({kCelt20Code1, 2}, 4 + 1), 2, {2, 2}, 2, 6},
        FramingCase{
            "code1_both_past_end", packet({kCelt20Code1, 3}, 5), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code2", packet({kCelt20Code2, 2, 3}, 5 + 3), 2, {2, 3}, 3, 8},
        FramingCase{
            "code2_last_past_end", packet({kCelt20Code2, 2, 4}, 5), OPUS_INVALID_PACKET, {}, 0, 0},
        FramingCase{"code3_constant", packet({kCelt20Code3, 0x03, 2}, 6 + 2), 3, {2, 2, 2}, 3, 9},
        FramingCase{"code3_constant_past_end",
                    packet({kCelt20Code3, 0x03, 2}, 5),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0},
        // The padding sits after the frames; the next stream starts after it.
        FramingCase{"code3_constant_padded",
                    packet({kCelt20Code3, 0x42, 3, 2}, 4 + 3 + 5),
                    2,
                    {2, 2},
                    4,
                    11},
        FramingCase{
            "code3_variable", packet({kCelt20Code3, 0x83, 1, 2, 3}, 6 + 2), 3, {1, 2, 3}, 5, 11},
        FramingCase{"code3_variable_padded",
                    packet({kCelt20Code3, 0xC2, 2, 1, 4}, 5 + 2 + 1),
                    2,
                    {1, 4},
                    5,
                    12},
        FramingCase{"code3_variable_last_past_end",
                    packet({kCelt20Code3, 0x82, 1, 4}, 4),
                    OPUS_INVALID_PACKET,
                    {},
                    0,
                    0}),
    [](const testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

// Each call breaks one precondition and keeps the others, so the error can have only one cause: a
// negative length in either framing, or no array for the sizes.
TEST(PacketParse, BadArgumentsMatchLibopus) {
  const Bytes bytes = packet({kCelt20Code0}, 10);
  int16_t sizes[48];
  int payload_offset = 0;
  int packet_offset = 0;
  EXPECT_EQ(parse_opus_packet(bytes.data(), -1, 0, sizes, &payload_offset, &packet_offset),
            OPUS_BAD_ARG);
  // 11 is the true length, the TOC and 10 bytes of filler, which leaves the null sizes array as
  // the sole reason to refuse.
  EXPECT_EQ(parse_opus_packet(bytes.data(), 11, 0, nullptr, &payload_offset, &packet_offset),
            OPUS_BAD_ARG);
  EXPECT_EQ(parse_opus_packet(bytes.data(), -1, 1, sizes, &payload_offset, &packet_offset),
            OPUS_BAD_ARG);
  // libopus accepts null for the TOC, frame and offset outputs but not for the sizes, so a real
  // array is passed to make the negative length the cause.
  opus_int16 reference_sizes[48];
  EXPECT_EQ(opus_packet_parse(bytes.data(), -1, nullptr, nullptr, reference_sizes, nullptr),
            OPUS_BAD_ARG);
}

// Callers that need only the frame sizes may pass null for both offsets. The 12 bytes are the TOC,
// the size byte 3 and 10 of data, so the second frame gets 7.
TEST(PacketParse, OffsetsAreOptional) {
  const Bytes bytes = packet({kCelt20Code2, 3}, 10);
  int16_t sizes[48];
  EXPECT_EQ(parse_opus_packet(bytes.data(), 12, 0, sizes, nullptr, nullptr), 2);
  EXPECT_EQ(sizes[0], 3);
  EXPECT_EQ(sizes[1], 7);
}

struct FrameSizeCase {
  std::string name;
  Bytes bytes;
  // Bytes taken from the input, or -1 when the size field is cut short.
  int consumed;
  // Also -1 on a cut field: parse_frame_size writes its output on failure too.
  int16_t size;
};

void PrintTo(const FrameSizeCase& c, std::ostream* out) {
  *out << c.name;
}

class FrameSize : public testing::TestWithParam<FrameSizeCase> {};

// A first byte below 252 is the size itself; from 252 up, the size is the first byte plus four
// times the second. So 253, 10 is 253 + 40 = 293, and 255, 255 gives the largest, 255 + 1020 =
// 1275. In "largest_one_byte" the trailing 9 must stay unread.
TEST_P(FrameSize, ReadsOneOrTwoBytes) {
  const FrameSizeCase& c = GetParam();
  // No case expects 123, so a call that forgets to write the size fails the check.
  int16_t size = 123;
  // For "nothing_left" the vector is empty and its data() may be null, so the length has to be
  // tested before the first byte is read.
  EXPECT_EQ(parse_frame_size(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &size),
            c.consumed);
  EXPECT_EQ(size, c.size);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameSize,
                         testing::Values(FrameSizeCase{"nothing_left", {}, -1, -1},
                                         FrameSizeCase{"zero", {0}, 1, 0},
                                         FrameSizeCase{"largest_one_byte", {251, 9}, 1, 251},
                                         FrameSizeCase{"two_byte_cut", {252}, -1, -1},
                                         FrameSizeCase{"smallest_two_byte", {252, 0}, 2, 252},
                                         FrameSizeCase{"two_byte", {253, 10}, 2, 293},
                                         FrameSizeCase{"largest", {255, 255}, 2, 1275}),
                         [](const testing::TestParamInfo<FrameSizeCase>& info) {
                           // GoogleTest builds the test name from this, so case names must be
                           // unique and keep to letters, digits and underscores.
                           return info.param.name;
                         });

// Real multistream packets: the parsed boundaries are checked by decoding each stream's frames
// on their own and comparing the final range with the multistream decoder's stream decoder.
struct MultistreamCase {
  std::string name;
  int channels;
  // Every coupled stream carries two channels and each other stream one, so `channels` must equal
  // `streams` + `coupled_streams`. At least two streams are needed, because only those before the
  // last are self-delimited.
  int streams;
  int coupled_streams;
  int application;
  int frame_size;  // 48 kHz samples per packet
  // Total for all streams, in bits per second. From 400000 up the test also demands frames of 252
  // bytes or more.
  int bitrate;
  bool vbr;
  int packet_pad;  // bytes of padding added to the last stream; 0 for none
};

void PrintTo(const MultistreamCase& c, std::ostream* os) {
  *os << c.name;
}

class MultistreamBoundaries : public testing::TestWithParam<MultistreamCase> {};

// `frame` is the sample index since the start of the run, not within a packet, so the phase
// continues across packets. Each channel has its own tone, 220 Hz for channel 0 and 330 Hz for
// channel 1, and a sweep scaled by its number. Of every three blocks of 9600 samples, 200 ms each,
// the third drops to 2 % of the level.
float test_signal(int frame, int channel) {
  const double t = frame / 48000.0;
  const double tone = std::sin(2 * M_PI * (220.0 + 110.0 * channel) * t);
  const double sweep = std::sin(2 * M_PI * (300.0 + 2000.0 * t) * t * (channel + 1));
  // Bursts of silence now and then let the encoder vary its frame sizes.
  const double gate = (frame / 9600) % 3 == 2 ? 0.02 : 1.0;
  // The weights add up to 0.7 at most, which keeps the input below full scale.
  return static_cast<float>(gate * (0.4 * tone + 0.3 * sweep));
}

// The multistream decoder and the separate stream decoders all carry state from packet to packet,
// so both sides must decode every packet in order. Within a packet the multistream decode comes
// first; its inner decoders then hold the ranges that the loop over the streams compares with.
TEST_P(MultistreamBoundaries, EveryStreamDecodesFromItsParsedFrames) {
  const MultistreamCase& c = GetParam();
  // Channels map straight to the streams' outputs, with the coupled streams' pairs first. The
  // encoder and decoder share the table, and its length limits a case to 8 channels.
  unsigned char mapping[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  int error = 0;
  OpusMSEncoder* encoder = opus_multistream_encoder_create(
      48000, c.channels, c.streams, c.coupled_streams, mapping, c.application, &error);
  ASSERT_EQ(error, OPUS_OK);
  opus_multistream_encoder_ctl(encoder, OPUS_SET_BITRATE(c.bitrate));
  opus_multistream_encoder_ctl(encoder, OPUS_SET_VBR(c.vbr ? 1 : 0));
  OpusMSDecoder* decoder = opus_multistream_decoder_create(48000, c.channels, c.streams,
                                                           c.coupled_streams, mapping, &error);
  ASSERT_EQ(error, OPUS_OK);
  std::vector<OpusDecoder*> stream_decoders;
  for (int s = 0; s < c.streams; s++) {
    // Coupled streams come first in a multistream packet, so the first `coupled_streams` decoders
    // are stereo and the rest mono, matching the multistream decoder's own.
    stream_decoders.push_back(opus_decoder_create(48000, s < c.coupled_streams ? 2 : 1, &error));
    ASSERT_EQ(error, OPUS_OK);
  }

  std::vector<float> input(static_cast<size_t>(c.frame_size) * c.channels);
  // 5760 samples are 120 ms at 48 kHz, the longest a packet can last, for up to 8 channels.
  std::vector<float> output(5760 * 8);
  std::vector<opus_int16> stream_output(5760 * 2);
  int sample = 0;
  int self_delimited_frames = 0;
  int two_byte_sizes = 0;
  for (int p = 0; p < 60; p++) {
    for (int i = 0; i < c.frame_size; i++) {
      for (int ch = 0; ch < c.channels; ch++) {
        input[static_cast<size_t>(i) * c.channels + ch] = test_signal(sample + i, ch);
      }
    }
    sample += c.frame_size;
    // Padding is added in place, so the buffer needs room for the encoded packet and `packet_pad`.
    // The largest case, 1000000 bit/s over 40 ms, comes to about 5000 bytes.
    Bytes data(8000);
    int length = opus_multistream_encode_float(encoder, input.data(), c.frame_size, data.data(),
                                               static_cast<opus_int32>(data.size()));
    ASSERT_GT(length, 0);
    if (c.packet_pad > 0) {
      // The 300 bytes of the padded case are more than one padding length byte can state, so a
      // real packet also goes through the run of 255.
      ASSERT_EQ(opus_multistream_packet_pad(data.data(), length, length + c.packet_pad, c.streams),
                OPUS_OK);
      length += c.packet_pad;
    }
    ASSERT_EQ(opus_multistream_decode_float(decoder, data.data(), length, output.data(), 5760, 0),
              c.frame_size);

    const unsigned char* stream_data = data.data();
    int remaining = length;
    for (int s = 0; s < c.streams; s++) {
      const int self_delimited = s < c.streams - 1;
      int16_t sizes[48];
      int payload_offset = 0;
      int packet_offset = 0;
      // The parser gets everything that remains, not just this stream's share. For a
      // self-delimited stream it must find the end itself; for the last one the remainder is the
      // packet.
      const int frames = parse_opus_packet(stream_data, remaining, self_delimited, sizes,
                                           &payload_offset, &packet_offset);
      ASSERT_GT(frames, 0) << "packet " << p << " stream " << s;
      // Stops the test before a wrong offset could move `stream_data` past the buffer.
      ASSERT_LE(packet_offset, remaining);
      if (!self_delimited) {
        EXPECT_EQ(packet_offset, remaining) << "last stream ends the packet";
      }
      // Decode the stream one frame at a time, each re-framed as a one-frame packet.
      const unsigned char* frame = stream_data + payload_offset;
      int decoded = 0;
      for (int f = 0; f < frames; f++) {
        Bytes single(1 + sizes[f]);
        // Clearing the low two bits turns any TOC into code 0 and keeps configuration and stereo
        // flag: 0xFB becomes 0xF8. A code 0 packet needs no size, as its one frame fills the rest.
        single[0] = static_cast<unsigned char>(stream_data[0] & 0xFC);
        std::copy(frame, frame + sizes[f], single.begin() + 1);
        // Decoding to 16 bits here and to float above does not disturb the comparison, because the
        // final range comes from the entropy decoder and not from the samples.
        const int n =
            opus_decode(stream_decoders[s], single.data(), static_cast<opus_int32>(single.size()),
                        stream_output.data(), 5760, 0);
        ASSERT_GT(n, 0);
        decoded += n;
        if (sizes[f] >= 252) two_byte_sizes++;
        // Frames lie back to back after the header, so the sizes alone lead from one to the next.
        frame += sizes[f];
      }
      // The frames' durations must add up to the packet's: two 20 ms frames give 960 + 960 = 1920
      // samples.
      EXPECT_EQ(decoded, c.frame_size);
      if (self_delimited) self_delimited_frames += frames;

      // Borrowed from the multistream decoder, which keeps ownership; it must not be destroyed
      // here.
      OpusDecoder* inner = nullptr;
      ASSERT_EQ(
          opus_multistream_decoder_ctl(decoder, OPUS_MULTISTREAM_GET_DECODER_STATE(s, &inner)),
          OPUS_OK);
      opus_uint32 expected_range = 0;
      opus_uint32 range = 0;
      opus_decoder_ctl(inner, OPUS_GET_FINAL_RANGE(&expected_range));
      opus_decoder_ctl(stream_decoders[s], OPUS_GET_FINAL_RANGE(&range));
      // The final range is the entropy decoder's state after the latest frame, so wrong or
      // misplaced bytes show up here even when the decode call itself succeeds. Once the two sides
      // differ, later packets say nothing, hence the ASSERT.
      ASSERT_EQ(range, expected_range) << "packet " << p << " stream " << s;

      // Moves by the packet's end and not to where `frame` stopped, since padding may follow the
      // last frame.
      stream_data += packet_offset;
      remaining -= packet_offset;
    }
    EXPECT_EQ(remaining, 0) << "the streams cover the whole packet";
  }
  // Guards against a run that passes without having tried the self-delimited form at all.
  EXPECT_GT(self_delimited_frames, 0);
  // Only the 1000000 bit/s case gets here: about 5000 bytes for three streams of two 20 ms frames
  // average over 800 bytes a frame, well above the 252 where a second size byte starts.
  if (c.bitrate >= 400000) {
    EXPECT_GT(two_byte_sizes, 0) << "large frames take two size bytes";
  }

  for (OpusDecoder* d : stream_decoders) opus_decoder_destroy(d);
  opus_multistream_decoder_destroy(decoder);
  opus_multistream_encoder_destroy(encoder);
}

// Packet durations run from 2.5 ms (120 samples) to 60 ms (2880). CELT frames last 20 ms at most,
// so the low-delay cases of 1920 and 2880 samples have to hold several frames in each stream's
// packet.
INSTANTIATE_TEST_SUITE_P(
    Encoded, MultistreamBoundaries,
    testing::Values(MultistreamCase{"two_mono_streams_celt_20ms", 2, 2, 0,
                                    OPUS_APPLICATION_RESTRICTED_LOWDELAY, 960, 96000, true, 0},
                    MultistreamCase{"stereo_and_mono_60ms_constant", 3, 2, 1,
                                    OPUS_APPLICATION_RESTRICTED_LOWDELAY, 2880, 192000, false, 0},
                    MultistreamCase{"stereo_and_mono_60ms_variable", 3, 2, 1,
                                    OPUS_APPLICATION_AUDIO, 2880, 128000, true, 0},
                    MultistreamCase{"three_streams_silk_voip", 4, 3, 1, OPUS_APPLICATION_VOIP, 960,
                                    36000, true, 0},
                    MultistreamCase{"three_streams_2p5ms", 4, 3, 1,
                                    OPUS_APPLICATION_RESTRICTED_LOWDELAY, 120, 160000, true, 0},
                    MultistreamCase{"three_streams_40ms_large_frames", 5, 3, 2,
                                    OPUS_APPLICATION_RESTRICTED_LOWDELAY, 1920, 1000000, false, 0},
                    MultistreamCase{"three_streams_last_padded", 5, 3, 2, OPUS_APPLICATION_AUDIO,
                                    960, 96000, true, 300}),
    [](const testing::TestParamInfo<MultistreamCase>& info) { return info.param.name; });

}  // namespace
