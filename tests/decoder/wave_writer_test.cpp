// The WAV container: header bytes, size patching and the channel reorder table.
#include "wave_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "process_runner.h"
#include "wav_reader.h"

namespace {

using test_support::TempDir;

// Returns the bytes write_wave_header produced and hands its return value back through `result`,
// so a test can check both from one call.
std::vector<unsigned char> header_bytes(int rate, int family, int channels, bool float_output,
                                        int* result) {
  FILE* f = std::tmpfile();
  *result = write_wave_header(f, rate, family, channels, float_output);
  std::fflush(f);
  // The position after writing is the header's length, which lets callers check the size as well
  // as the content.
  std::vector<unsigned char> bytes(static_cast<size_t>(std::ftell(f)));
  // A stream open for update needs a flush or a reposition between writing and reading.
  std::rewind(f);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  return bytes;
}

// Reads three characters per byte: two hex digits and a separator. The separator after the last
// byte may be left out, since only the two digits have to be in range.
std::vector<unsigned char> from_hex(const std::string& hex) {
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 3)
    bytes.push_back(std::stoul(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// The 44-byte layout with a 16-byte fmt chunk. Numbers are little-endian: 80 3E is 16000 Hz and 00
// 7D is 32000 bytes a second. Both size fields hold the placeholder 0x7FFFFFFF until
// patch_wave_sizes replaces them.
const char kMonoHeader[] =
    "52 49 46 46 FF FF FF 7F 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 80 3E 00 00 00 7D "
    "00 00 02 00 10 00 64 61 74 61 FF FF FF 7F ";

TEST(WaveHeader, MonoSixteenKilohertzIsThePlainLayout) {
  int result = 0;
  EXPECT_EQ(header_bytes(16000, 0, 1, false, &result), from_hex(kMonoHeader));
  // On success the return value is the fmt chunk's length, 16 here and 40 for the extensible
  // layout; patch_wave_sizes takes it to locate the data size.
  EXPECT_EQ(result, 16);
}

TEST(WaveHeader, StereoDiffersOnlyInChannelFields) {
  int result = 0;
  std::vector<unsigned char> expected = from_hex(kMonoHeader);
  // Offset 22 is the channel count, 28 to 31 the byte rate and 32 the block alignment. Two
  // channels of two bytes at 16000 Hz give 64000 = 0xFA00 bytes a second, in blocks of 4.
  expected[22] = 0x02;
  expected[28] = 0x00;
  expected[29] = 0xFA;
  expected[30] = 0x00;
  expected[31] = 0x00;
  expected[32] = 0x04;
  EXPECT_EQ(header_bytes(16000, 0, 2, false, &result), expected);
  EXPECT_EQ(result, 16);
}

struct ExtensibleCase {
  int family;
  int channels;
  bool float_output;
  // Sample rate times block_align: 16000 * 12 = 192000 for six 16-bit channels.
  uint32_t byte_rate;
  // Channels times bytes per sample, so 6 * 2 = 12 in 16 bits and 2 * 4 = 8 for stereo float.
  uint16_t block_align;
  uint16_t bits;
  // Speaker positions, one bit for each channel: 0x33 sets four bits for front left, front right,
  // back left and back right.
  uint32_t mask;
};

void PrintTo(const ExtensibleCase& c, std::ostream* out) {
  *out << "family " << c.family << ", " << c.channels << " channels, "
       << (c.float_output ? "float" : "16-bit");
}

class ExtensibleHeader : public ::testing::TestWithParam<ExtensibleCase> {};

TEST_P(ExtensibleHeader, FieldsFollowChannelsAndFormat) {
  const ExtensibleCase c = GetParam();
  int result = 0;
  const std::vector<unsigned char> b =
      header_bytes(16000, c.family, c.channels, c.float_output, &result);
  // Fatal, because the reads below go up to byte 67. The size is 12 bytes of RIFF header, 8 + 40
  // of fmt chunk and 8 of data chunk header.
  ASSERT_EQ(b.size(), 68u);
  EXPECT_EQ(result, 40);
  EXPECT_EQ(test_support::le32(b, 4), 0x7FFFFFFFu);
  EXPECT_EQ(test_support::le32(b, 16), 40u);
  EXPECT_EQ(test_support::le16(b, 20), 0xFFFE);
  EXPECT_EQ(test_support::le16(b, 22), c.channels);
  EXPECT_EQ(test_support::le32(b, 24), 16000u);
  EXPECT_EQ(test_support::le32(b, 28), c.byte_rate);
  EXPECT_EQ(test_support::le16(b, 32), c.block_align);
  EXPECT_EQ(test_support::le16(b, 34), c.bits);
  // Length of the extension that follows this field: 40 bytes of fmt chunk less the 18 up to here.
  EXPECT_EQ(test_support::le16(b, 36), 22);
  EXPECT_EQ(test_support::le16(b, 38), c.bits);
  EXPECT_EQ(test_support::le32(b, 40), c.mask);
  // The 16-byte sub-format GUID. Its first two bytes carry the real format tag, 1 for PCM or 3 for
  // float, since the tag at offset 20 only says extensible.
  const std::vector<unsigned char> sub_format(b.begin() + 44, b.begin() + 60);
  EXPECT_EQ(sub_format,
            from_hex(c.float_output ? "03 00 00 00 00 00 10 00 80 00 00 AA 00 38 9B 71 "
                                    : "01 00 00 00 00 00 10 00 80 00 00 AA 00 38 9B 71 "));
  EXPECT_EQ(std::string(b.begin() + 60, b.begin() + 64), "data");
  EXPECT_EQ(test_support::le32(b, 64), 0x7FFFFFFFu);
}

// Float output takes the extensible layout even for one or two channels; 16-bit output takes it
// here for family 1 with three channels or more.
INSTANTIATE_TEST_SUITE_P(Layouts, ExtensibleHeader,
                         ::testing::Values(ExtensibleCase{1, 6, false, 192000, 12, 16, 0x3F},
                                           ExtensibleCase{0, 1, true, 64000, 4, 32, 0x4},
                                           ExtensibleCase{1, 4, false, 128000, 8, 16, 0x33},
                                           ExtensibleCase{1, 3, false, 96000, 6, 16, 0x7},
                                           ExtensibleCase{1, 8, false, 256000, 16, 16, 0x63F},
                                           ExtensibleCase{0, 2, true, 128000, 8, 32, 0x3}));

// In 16-bit output the channel count alone does not select the extensible layout: six channels in
// family 0 and three in family 255 still get 44 bytes.
TEST(WaveHeader, OtherFamiliesAndTwoChannelsStayPlain) {
  int result = 0;
  EXPECT_EQ(header_bytes(16000, 0, 6, false, &result).size(), 44u);
  EXPECT_EQ(result, 16);
  EXPECT_EQ(header_bytes(16000, 255, 3, false, &result).size(), 44u);
  EXPECT_EQ(header_bytes(16000, 1, 2, false, &result).size(), 44u);
}

TEST(WaveHeader, FailedWritesGiveMinusOne) {
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // /dev/full refuses every write, but a buffered stream would hide that until a later flush.
  // Without a buffer the failure occurs inside write_wave_header, where it can be returned.
  std::setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_EQ(write_wave_header(full, 16000, 0, 1, false), -1);
  std::fclose(full);
}

TEST(WavePatch, SizesAfterThousandMonoFrames) {
  TempDir dir;
  FILE* f = std::fopen(dir.file("a.wav").c_str(), "w+b");
  ASSERT_EQ(write_wave_header(f, 16000, 0, 1, false), 16);
  const std::vector<int16_t> samples(1000, 7);
  ASSERT_EQ(std::fwrite(samples.data(), 2, 1000, f), 1000u);
  // The last argument counts bytes, not frames: 1000 mono samples of 2 bytes. The RIFF size
  // becomes 2000 + 36, the file's 2044 bytes less the first 8.
  EXPECT_EQ(patch_wave_sizes(f, 16, 2000), 0);
  std::fclose(f);
  const std::vector<unsigned char> b = test_support::read_bytes(dir.file("a.wav"));
  EXPECT_EQ(test_support::le32(b, 4), 2036u);
  EXPECT_EQ(test_support::le32(b, 40), 2000u);
  EXPECT_EQ(b.size(), 2044u);
}

TEST(WavePatch, ExtensibleSizesLandAtSixtyFour) {
  TempDir dir;
  FILE* f = std::fopen(dir.file("a.wav").c_str(), "w+b");
  ASSERT_EQ(write_wave_header(f, 16000, 1, 6, false), 40);
  // No samples are written, so the sizes follow from the argument alone: 1200 + 60 = 1260 at
  // offset 4, and 1200 at offset 64 instead of 40.
  EXPECT_EQ(patch_wave_sizes(f, 40, 1200), 0);
  std::fclose(f);
  const std::vector<unsigned char> b = test_support::read_bytes(dir.file("a.wav"));
  EXPECT_EQ(test_support::le32(b, 4), 1260u);
  EXPECT_EQ(test_support::le32(b, 64), 1200u);
}

TEST(WavePatch, NothingToPatchLeavesPlaceholders) {
  TempDir dir;
  FILE* f = std::fopen(dir.file("a.wav").c_str(), "w+b");
  ASSERT_EQ(write_wave_header(f, 16000, 0, 1, false), 16);
  // Both calls return 0: leaving the placeholders is an accepted outcome, unlike the -1 for a
  // stream that cannot seek.
  EXPECT_EQ(patch_wave_sizes(f, 0, 100), 0);          // no header written
  EXPECT_EQ(patch_wave_sizes(f, 16, 0x7FFFFFFF), 0);  // too large to describe
  std::fclose(f);
  const std::vector<unsigned char> b = test_support::read_bytes(dir.file("a.wav"));
  EXPECT_EQ(test_support::le32(b, 4), 0x7FFFFFFFu);
  EXPECT_EQ(test_support::le32(b, 40), 0x7FFFFFFFu);
}

TEST(WavePatch, PipeCannotSeek) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE* f = fdopen(fds[1], "wb");
  EXPECT_EQ(patch_wave_sizes(f, 16, 100), -1);
  // Closes fds[1] too, since fdopen handed that descriptor to the stream. The read end stays open
  // until afterwards so that flushing leftover bytes could not raise SIGPIPE.
  std::fclose(f);
  close(fds[0]);
}

struct OrderCase {
  int family;
  int channels;
  // Its length also sets how many entries are compared.
  std::vector<unsigned char> expected;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
  *out << "family " << c.family << ", " << c.channels << " channels";
}

class ChannelOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ChannelOrder, IdentityBecomesWavOrder) {
  const OrderCase c = GetParam();
  // Nine entries, because the nine-channel case compares order[8]. Starting from the identity
  // makes an untouched table easy to recognise: family 0 and nine channels must leave it alone,
  // while three channels in family 1 (left, centre, right) become {0, 2, 1}.
  unsigned char order[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  wave_channel_order(c.family, c.channels, order);
  EXPECT_EQ(std::vector<unsigned char>(order, order + c.expected.size()), c.expected);
}

// Output position k takes the input channel named at k: e.g. 5.1 (FL C FR RL RR LFE) comes out
// as FL FR C LFE RL RR.
INSTANTIATE_TEST_SUITE_P(
    Tables, ChannelOrder,
    ::testing::Values(OrderCase{1, 1, {0}}, OrderCase{1, 2, {0, 1}}, OrderCase{1, 3, {0, 2, 1}},
                      OrderCase{1, 4, {0, 1, 2, 3}}, OrderCase{1, 5, {0, 2, 1, 3, 4}},
                      OrderCase{1, 6, {0, 2, 1, 5, 3, 4}}, OrderCase{1, 7, {0, 2, 1, 6, 5, 3, 4}},
                      OrderCase{1, 8, {0, 2, 1, 7, 5, 6, 3, 4}},
                      OrderCase{0, 6, {0, 1, 2, 3, 4, 5}},
                      OrderCase{1, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}}));

}  // namespace
