// The link report and the progress line, called directly on an opened generated file with
// standard error captured.
#include "stream_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "opus_fixtures.h"
#include "process_runner.h"
#include "progress_expectations.h"
#include "shared_state.h"

namespace {

using fixtures::LinkSpec;
using fixtures::PictureBreak;
using fixtures::PictureSpec;

// Sends standard error (fd 2) to a temporary file until finish().
class StderrCapture {
 public:
  // Flushing first sends text already buffered on stderr to the old target, so it cannot turn up
  // inside the capture. Descriptor 2 itself is redirected, which catches output whether it is
  // written through stdio or straight to the descriptor.
  StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    // This duplicate keeps the original standard error open while descriptor 2 points at the
    // temporary file; finish() restores from it.
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  // Restores standard error when a scope is left before finish() ran. A non-null file_ marks a
  // capture still in progress, so after finish() this does nothing.
  ~StderrCapture() {
    if (file_ != nullptr) finish();
  }
  // Ends the capture and returns everything written since construction. Call it at most once per
  // object: it closes both the saved descriptor and the file.
  std::string finish() {
    // Must come before descriptor 2 is switched back, or text still held in the stdio buffer would
    // go to the real standard error and be absent from the result.
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::string text;
    // Descriptor 2 shared its file offset with file_, so the position now stands behind the
    // captured text and has to return to the start before reading.
    std::rewind(file_);
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, count);
    std::fclose(file_);
    // Tells the destructor that the capture is over, so nothing is restored or closed twice.
    file_ = nullptr;
    return text;
  }

 private:
  FILE* file_ = nullptr;
  int saved_ = -1;
};

// A generated file opened the way a decoder run opens its input.
class OpenedFixture {
 public:
  // Writes the links as one chained file into the caller's folder and opens it. op_open_file gives
  // null on failure, so callers check get() before using it.
  OpenedFixture(const test_support::TempDir& folder, const std::vector<LinkSpec>& links) {
    const std::string path = folder.file("fixture.opus");
    fixtures::write_opus_file(path, links);
    int error = 0;
    file_ = op_open_file(path.c_str(), &error);
  }
  // The fixture owns the handle and get() only lends it, so a DecodeRun holding the pointer must
  // not be used after the fixture is gone.
  ~OpenedFixture() {
    if (file_ != nullptr) op_free(file_);
  }
  OggOpusFile* get() const { return file_; }

 private:
  OggOpusFile* file_ = nullptr;
};

// A tenth of a second of mono audio (4800 frames at 48 kHz). The report depends on headers and
// tags only, so the length just has to give a file that opens.
LinkSpec short_link() {
  LinkSpec link;
  link.frames = 960 * 5;
  link.channels = 1;
  return link;
}

// Copies by the string's length, not up to a terminator, so the zero bytes inside the RIFF sample
// data are kept.
std::vector<unsigned char> text_bytes(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// ---- link report ----

// Runs print_link_report on a one-link fixture and returns what it wrote.
std::string link_report(const LinkSpec& link, int rate = 48000, float gain_db = 0.0f,
                        int previous_link = -1) {
  test_support::TempDir folder;
  OpenedFixture input(folder, {link});
  // A fatal ASSERT can only be used in a function returning void, hence the non-fatal check
  // followed by an explicit return.
  EXPECT_NE(input.get(), nullptr);
  if (input.get() == nullptr) return "";

  DecodeSettings settings;
  settings.rate = rate;
  settings.channels = link.channels;
  settings.gain_db = gain_db;
  DecodeRun run;
  run.input = input.get();
  // The fixture holds a single link, so the current one is always 0. With previous_link at -1 the
  // report counts as the first of the run and starts without a carriage return.
  run.current_link = 0;
  run.previous_link = previous_link;

  // Started only once the file is open, so the returned text holds nothing but the report.
  StderrCapture capture;
  print_link_report(settings, run, op_head(run.input, 0));
  return capture.finish();
}

const std::string kVendorLine = "Encoded with veltrane fixtures\n";
const std::string kMonoLine = "Decoding to 48000 Hz (1 channel)\n";

// The lines before the vendor's: rate, channels, header version, gains, and the return to the
// start of the progress line when a link follows another.
struct HeaderCase {
  const char* name;
  // Used both for the generated link and for settings.channels; one channel selects the singular
  // wording.
  int channels;
  // Version 1 adds nothing to the line, any other value here appends ", Header v" and the number.
  int version;
  // There are 256 steps to a decibel: 384 prints as 1.500000 and -1 as -1/256, that is -0.003906.
  // Zero leaves the playback gain line out.
  int output_gain;  // Q7.8 dB
  int rate;
  // Zero leaves the manual gain line out.
  float gain_db;
  // -1 for the first report of a run; 0 makes this a later link, whose report begins with a
  // carriage return.
  int previous_link;
  const char* expected;  // followed by the vendor line
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in failure
// messages instead of a dump of the struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) {
  *out << c.name;
}

class LinkReportHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(LinkReportHeader, WritesTheLinesBeforeTheVendor) {
  const HeaderCase& c = GetParam();
  LinkSpec link = short_link();
  link.channels = c.channels;
  link.version = c.version;
  link.output_gain = c.output_gain;
  EXPECT_EQ(link_report(link, c.rate, c.gain_db, c.previous_link), c.expected + kVendorLine);
}

// The lambda turns each case name into the test's suffix, so names must be unique and made of
// letters, digits and underscores. Versions 0 and 15 are the two ends of the range opusfile
// accepts, and -32768 is the lowest value the 16-bit gain field can hold: -32768/256 = -128 dB.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkReportHeader,
    ::testing::Values(
        HeaderCase{"MonoIsSingular", 1, 1, 0, 16000, 0.0f, -1,
                   "Decoding to 16000 Hz (1 channel)\n"},
        HeaderCase{"StereoIsPlural", 2, 1, 0, 48000, 0.0f, -1,
                   "Decoding to 48000 Hz (2 channels)\n"},
        HeaderCase{"SixChannels", 6, 1, 0, 48000, 0.0f, -1, "Decoding to 48000 Hz (6 channels)\n"},
        HeaderCase{"LaterLinkStartsOverTheProgressLine", 1, 1, 0, 48000, 0.0f, 0,
                   "\rDecoding to 48000 Hz (1 channel)\n"},
        HeaderCase{"HeaderVersionTwo", 1, 2, 0, 48000, 0.0f, -1,
                   "Decoding to 48000 Hz (1 channel), Header v2\n"},
        HeaderCase{"HeaderVersionZero", 1, 0, 0, 48000, 0.0f, -1,
                   "Decoding to 48000 Hz (1 channel), Header v0\n"},
        HeaderCase{"HeaderVersionFifteen", 1, 15, 0, 48000, 0.0f, -1,
                   "Decoding to 48000 Hz (1 channel), Header v15\n"},
        HeaderCase{"OutputGainOneDecibel", 1, 1, 256, 48000, 0.0f, -1,
                   "Decoding to 48000 Hz (1 channel)\nPlayback gain: 1.000000 dB\n"},
        HeaderCase{"OutputGainSmallestNegativeStep", 1, 1, -1, 48000, 0.0f, -1,
                   "Decoding to 48000 Hz (1 channel)\nPlayback gain: -0.003906 dB\n"},
        HeaderCase{"OutputGainLowest", 1, 1, -32768, 48000, 0.0f, -1,
                   "Decoding to 48000 Hz (1 channel)\nPlayback gain: -128.000000 dB\n"},
        HeaderCase{"ManualGainAfterPlaybackGain", 1, 1, 384, 48000, -3.5f, -1,
                   "Decoding to 48000 Hz (1 channel)\nPlayback gain: 1.500000 dB\n"
                   "Manual gain: -3.500000 dB\n"},
        // 0.100000001490116..., printed with six decimals.
        HeaderCase{"ManualGainWidenedFromSinglePrecision", 1, 1, 0, 48000, 0.1f, -1,
                   "Decoding to 48000 Hz (1 channel)\nManual gain: 0.100000 dB\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The vendor and the comments, as stored and in their order.
struct CommentCase {
  const char* name;
  // One case puts %s and %d in here, which must come out literally: stored text may not be used as
  // a format string.
  const char* vendor;
  std::vector<std::string> comments;
  const char* expected;  // after the header line
};

void PrintTo(const CommentCase& c, std::ostream* out) {
  *out << c.name;
}

class LinkReportComments : public ::testing::TestWithParam<CommentCase> {};

// Leaves rate, gain and previous link at link_report's defaults, so the text before the vendor is
// exactly kMonoLine and a mismatch points at the vendor or the tags.
TEST_P(LinkReportComments, WritesVendorAndCommentsAsStored) {
  const CommentCase& c = GetParam();
  LinkSpec link = short_link();
  link.vendor = c.vendor;
  link.comments = c.comments;
  EXPECT_EQ(link_report(link), kMonoLine + c.expected);
}

// METADATA_BLOCK_PICTURES and METADATA_BLOCK_PICTUR are one letter longer and shorter than the
// picture tag, so both must be printed as ordinary comments. Only the exact name goes to the
// picture parser, and there an empty value is reported as a parsing error.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkReportComments,
    ::testing::Values(
        CommentCase{"VendorAsStored", "encoder 1.2 %s %d", {}, "Encoded with encoder 1.2 %s %d\n"},
        CommentCase{"CommentsInOrder",
                    "veltrane fixtures",
                    {"TITLE=Zebra", "ARTIST=Aardvark", "title=second title", "EMPTY=", "EQUALS=a=b",
                     "METADATA_BLOCK_PICTURES=not a picture", "METADATA_BLOCK_PICTUR=also not"},
                    "Encoded with veltrane fixtures\n"
                    "TITLE=Zebra\nARTIST=Aardvark\ntitle=second title\nEMPTY=\nEQUALS=a=b\n"
                    "METADATA_BLOCK_PICTURES=not a picture\nMETADATA_BLOCK_PICTUR=also not\n"},
        CommentCase{"EmptyPictureComment",
                    "veltrane fixtures",
                    {"METADATA_BLOCK_PICTURE="},
                    "Encoded with veltrane fixtures\n"
                    "METADATA_BLOCK_PICTURE=<error parsing picture tag>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// One picture comment between two others: its line, and its neighbours reported unharmed.
struct PictureCase {
  const char* name;
  // Fields a case leaves out keep the defaults of PictureSpec, which show up in the expected lines
  // as type 3, image/png, an empty description and the upper-case tag name.
  PictureSpec picture;
  const char* expected;  // the picture's line; {size} stands for the picture data's size
};

void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << c.name;
}

class LinkReportPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LinkReportPicture, DescribesThePicture) {
  const PictureCase& c = GetParam();
  LinkSpec link = short_link();
  // The plain tags on both sides show that a picture, even one that fails to parse, neither ends
  // the list nor disturbs its neighbours.
  link.comments = {"TITLE=before", fixtures::picture_comment(c.picture), "TITLE=after"};
  std::string line = c.expected;
  // The generated images' byte counts are not written into the table; the placeholder is filled
  // from the picture's own data. Lines without it, such as the URL and the parsing errors, stay as
  // they are.
  const size_t size_at = line.find("{size}");
  if (size_at != std::string::npos) line.replace(size_at, 6, std::to_string(c.picture.data.size()));
  EXPECT_EQ(link_report(link), kMonoLine + kVendorLine + "TITLE=before\n" + line + "TITLE=after\n");
}

// Starts from a valid 2x2 PNG, so the chosen damage is the only reason for parsing to fail. The
// mixed-case tag name checks that the error line keeps the stored spelling.
PictureSpec broken_picture(PictureBreak damage) {
  return {
      .data = fixtures::png_image(2, 2), .tag_name = "metadata_Block_picture", .damage = damage};
}

// The fields run type|MIME|description|WxHxdepth, with /colours added when the count is not zero,
// and then the data or its size. An empty description leaves two bars side by side. For recognised
// image data the parsed dimensions are printed; otherwise the declared ones are.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkReportPicture,
    ::testing::Values(
        // The parser reads the size and depth from the PNG header: 8 bits x RGBA.
        PictureCase{"LowerCasePngPicture",
                    {.description = "front",
                     .data = fixtures::png_image(640, 480),
                     .tag_name = "metadata_block_picture"},
                    "metadata_block_picture=3|image/png|front|640x480x32|<{size} bytes of PNG "
                    "data>\n"},
        PictureCase{
            "MixedCaseJpegPicture",
            {.type = 4,
             .mime = "image/jpeg",
             .data = fixtures::jpeg_image(300, 200),
             .tag_name = "Metadata_Block_Picture"},
            "Metadata_Block_Picture=4|image/jpeg||300x200x24|<{size} bytes of JPEG data>\n"},
        // A GIF with a global colour table reports its number of colours.
        PictureCase{
            "GifPictureWithColours",
            {.mime = "image/gif", .description = "logo", .data = fixtures::gif_image(16, 8)},
            "METADATA_BLOCK_PICTURE=3|image/gif|logo|16x8x24/2|<{size} bytes of GIF data>\n"},
        PictureCase{"UrlPicture",
                    {.type = 0,
                     .mime = "-->",
                     .description = "remote cover",
                     .width = 10,
                     .height = 20,
                     .depth = 24,
                     .data = text_bytes("file:///covers/front%20cover.png")},
                    "METADATA_BLOCK_PICTURE=0|-->|remote cover|10x20x24|"
                    "file:///covers/front%20cover.png\n"},
        // The parser does not know the format: the declared size stays and the kind is generic.
        PictureCase{"UnknownFormatPicture",
                    {.mime = "image/webp",
                     .width = 7,
                     .height = 9,
                     .depth = 24,
                     .colors = 1,
                     .data = text_bytes(std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16))},
                    "METADATA_BLOCK_PICTURE=3|image/webp||7x9x24/1|<{size} bytes of image data>\n"},
        // A PNG MIME type over data without the PNG signature is not taken for a PNG.
        PictureCase{"MimeSaysPngDataDoesNot",
                    {.width = 1, .height = 2, .depth = 3, .data = fixtures::gif_image(4, 4)},
                    "METADATA_BLOCK_PICTURE=3|image/png||1x2x3|<{size} bytes of image data>\n"},
        PictureCase{"BrokenPictureBadBase64", broken_picture(PictureBreak::bad_base64),
                    "metadata_Block_picture=<error parsing picture tag>\n"},
        PictureCase{"BrokenPictureTruncatedBlock", broken_picture(PictureBreak::truncated_block),
                    "metadata_Block_picture=<error parsing picture tag>\n"},
        PictureCase{"BrokenPictureOverlongMime", broken_picture(PictureBreak::overlong_mime),
                    "metadata_Block_picture=<error parsing picture tag>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each link is reported with its own header and tags.
TEST(LinkReport, ReportsTheTagsOfTheCurrentLink) {
  test_support::TempDir folder;
  LinkSpec first = short_link();
  first.vendor = "first vendor";
  first.comments = {"TITLE=one"};
  LinkSpec second = short_link();
  second.vendor = "second vendor";
  second.version = 3;
  second.output_gain = -512;
  second.comments = {"TITLE=two", "ALBUM=chain"};
  OpenedFixture input(folder, {first, second});
  ASSERT_NE(input.get(), nullptr);
  // Guards the index used below: both op_head(…, 1) and the tags of link 1 need the second link to
  // have been found on opening.
  ASSERT_EQ(op_link_count(input.get()), 2);

  DecodeSettings settings;
  settings.rate = 48000;
  settings.channels = 1;
  // The state at the moment the second link begins: link 0 has been reported already, hence the
  // leading carriage return in the expected text. The gain of -512 is -512/256 = -2 dB.
  DecodeRun run;
  run.input = input.get();
  run.current_link = 1;
  run.previous_link = 0;

  StderrCapture capture;
  print_link_report(settings, run, op_head(run.input, 1));
  EXPECT_EQ(capture.finish(),
            "\rDecoding to 48000 Hz (1 channel), Header v3\nPlayback gain: -2.000000 dB\n"
            "Encoded with second vendor\nTITLE=two\nALBUM=chain\n");
}

// ---- progress line ----

class ProgressLineTest : public ::testing::Test {
 protected:
  // progress_total_samples is shared by the whole process. Saving it here and putting it back in
  // TearDown keeps one test's total from leaking into the next, whatever order they run in.
  void SetUp() override { saved_total_ = progress_total_samples.load(); }
  void TearDown() override { progress_total_samples.store(saved_total_); }

  // Feeds blocks the way the decode loop does: total_read already counts the block, and
  // previous_link takes the block's link after the call.
  static void feed(DecodeRun& run, int link, int frames) {
    run.current_link = link;
    run.total_read += frames;
    print_progress_line(run);
    // Updated last because print_progress_line recognises a link start by the two link numbers
    // differing; set any earlier, no start would be seen.
    run.previous_link = run.current_link;
  }

 private:
  int64_t saved_total_ = 0;
};

TEST_F(ProgressLineTest, TenAndAHalfSecondsInTwentyMillisecondBlocks) {
  // 504312 samples are a little over 10.5 s, shown as 00:00:10 because fractions of a second are
  // dropped.
  progress_total_samples.store(504000 + 312);
  DecodeRun run;
  StderrCapture capture;
  // 525 blocks of 960 make 504000 frames. The first block writes a line as a link start, then
  // every 50th lands exactly on a full second.
  for (int block = 0; block < 525; ++block) feed(run, 0, 960);
  EXPECT_EQ(capture.finish(), progress_expectations::kTenAndAHalfSeconds);
  EXPECT_EQ(run.spinner_count, 10);
  // Exactly one second since the last turn is enough. If more were needed, the lines would slip to
  // 1.02 s, 2.04 s and so on, and this would not end at 10.0.
  EXPECT_DOUBLE_EQ(run.last_progress_seconds, 10.0);
}

// A link start writes the line without turning the spinner; the next second counts from the
// last turn, not from the link start.
TEST_F(ProgressLineTest, EveryLinkStartWritesTheLine) {
  progress_total_samples.store(48000 * 75);
  DecodeRun run;
  StderrCapture capture;
  // The links start with the blocks ending at 0.02 s, 0.62 s and 0.82 s, giving three lines; the
  // fourth comes at 1.00 s. Had a link start reset the clock, nothing more would be due before
  // 1.82 s and the last line would be absent. The fourth still shows the bar since the spinner
  // advances after it is drawn.
  for (int block = 0; block < 30; ++block) feed(run, 0, 960);  // 0.60 s
  for (int block = 0; block < 10; ++block) feed(run, 1, 960);  // to 0.80 s
  for (int block = 0; block < 30; ++block) feed(run, 2, 960);  // to 1.40 s
  EXPECT_EQ(capture.finish(),
            "\r[|] 00:00:00 00:01:15"
            "\r[|] 00:00:00 00:01:15"
            "\r[|] 00:00:00 00:01:15"
            "\r[|] 00:00:01 00:01:15");
  EXPECT_EQ(run.spinner_count, 1);
}

TEST_F(ProgressLineTest, NothingWhenNotDue) {
  progress_total_samples.store(48000 * 10);
  DecodeRun run;
  // Just over 5.002 s, far less than a second after the last line, and no link change: neither
  // reason for writing applies.
  run.total_read = 48000 * 5 + 100;
  run.last_progress_seconds = 5.0;
  // A start value other than zero lets the check below notice a reset as well as a turn.
  run.spinner_count = 7;
  run.current_link = 2;
  run.previous_link = 2;
  StderrCapture capture;
  print_progress_line(run);
  EXPECT_EQ(capture.finish(), "");
  EXPECT_EQ(run.spinner_count, 7);
  EXPECT_DOUBLE_EQ(run.last_progress_seconds, 5.0);
}

// A long block can pass more than a second at once: the spinner still turns only once.
TEST_F(ProgressLineTest, LongBlockTurnsTheSpinnerOnce) {
  // An unknown total, as for input that cannot seek, is shown as 00:00:00.
  progress_total_samples.store(-1);
  DecodeRun run;
  run.previous_link = 0;
  // 149760 frames are 3.12 s, which is 2.62 s after the last line. The extra 5760 frames are 120
  // ms, the longest Opus packet.
  run.total_read = 48000 * 3 + 5760;
  run.last_progress_seconds = 0.5;
  // Count 3 draws the backslash, the fourth of the spinner's characters; the count moves to 4
  // afterwards.
  run.spinner_count = 3;
  StderrCapture capture;
  print_progress_line(run);
  EXPECT_EQ(capture.finish(), "\r[\\] 00:00:03 00:00:00");
  EXPECT_EQ(run.spinner_count, 4);
  // The clock takes the elapsed time itself, not the old value plus one second, so skipped seconds
  // are not made up by a burst of lines.
  EXPECT_DOUBLE_EQ(run.last_progress_seconds, 3.12);
}

struct TimeCase {
  std::string name;
  // Frames at 48 kHz, whatever the output rate, so 48000 make one second.
  int64_t total_read;
  // -1 stands for a total that is not known.
  int64_t total_samples;
  std::string expected;
};

void PrintTo(const TimeCase& c, std::ostream* out) {
  *out << c.name;
}

// Takes WithParamInterface instead of TestWithParam because ProgressLineTest already derives from
// ::testing::Test, and a second copy of that base would be ambiguous. The save and restore of the
// shared total is inherited.
class ProgressTimeTest : public ProgressLineTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(ProgressTimeTest, FormatsBothTimes) {
  const TimeCase& c = GetParam();
  progress_total_samples.store(c.total_samples);
  DecodeRun run;
  run.total_read = c.total_read;
  StderrCapture capture;
  print_progress_line(run);  // previous_link is -1: a link begins, so the line is due
  EXPECT_EQ(capture.finish(), c.expected);
}

// Totals ending in 47999 are one frame short of the next second and must round down: 3725 s plus
// 47999 frames is still 01:02:05. The last case needs the LL suffix, as 48000 * 443045 is beyond a
// 32-bit int; its hours simply grow to three digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTimeTest,
    ::testing::Values(
        TimeCase{"CannotSeek", 48000 * 2, -1, "\r[|] 00:00:02 00:00:00"},
        TimeCase{"EmptyTotal", 0, 0, "\r[|] 00:00:00 00:00:00"},
        TimeCase{"TotalTruncates", 47999, 48000 * 3725 + 47999, "\r[|] 00:00:00 01:02:05"},
        TimeCase{"ElapsedTruncates", 48000 * 3661 + 47999, 48000 * 3662, "\r[|] 01:01:01 01:01:02"},
        TimeCase{"MinutesWrap", 48000 * 3599, 48000 * 7199, "\r[|] 00:59:59 01:59:59"},
        TimeCase{"HoursWiderThanTwoDigits", 48000LL * (123 * 3600 + 4 * 60 + 5),
                 48000LL * (100 * 3600 + 61), "\r[|] 123:04:05 100:01:01"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
