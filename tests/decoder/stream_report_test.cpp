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
  StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() {
    if (file_ != nullptr) finish();
  }
  std::string finish() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, count);
    std::fclose(file_);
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
  OpenedFixture(const test_support::TempDir& folder, const std::vector<LinkSpec>& links) {
    const std::string path = folder.file("fixture.opus");
    fixtures::write_opus_file(path, links);
    int error = 0;
    file_ = op_open_file(path.c_str(), &error);
  }
  ~OpenedFixture() {
    if (file_ != nullptr) op_free(file_);
  }
  OggOpusFile* get() const { return file_; }

 private:
  OggOpusFile* file_ = nullptr;
};

LinkSpec short_link() {
  LinkSpec link;
  link.frames = 960 * 5;
  link.channels = 1;
  return link;
}

std::vector<unsigned char> text_bytes(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// ---- link report ----

struct ReportCase {
  std::string name;
  LinkSpec link;
  int rate = 48000;
  float gain_db = 0.0f;
  int previous_link = -1;
  std::string expected;
};

std::string header_line(int rate, const char* channels) {
  return "Decoding to " + std::to_string(rate) + " Hz (" + channels + ")\n";
}

ReportCase report_case(std::string name) {
  ReportCase c;
  c.name = std::move(name);
  c.link = short_link();
  return c;
}

std::vector<ReportCase> report_cases() {
  std::vector<ReportCase> cases;
  const std::string vendor = "Encoded with veltrane fixtures\n";
  const std::string mono = header_line(48000, "1 channel");

  {
    ReportCase c = report_case("MonoIsSingular");
    c.rate = 16000;
    c.expected = header_line(16000, "1 channel") + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("StereoIsPlural");
    c.link.channels = 2;
    c.expected = header_line(48000, "2 channels") + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("SixChannels");
    c.link.channels = 6;
    c.expected = header_line(48000, "6 channels") + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("LaterLinkStartsOverTheProgressLine");
    c.previous_link = 0;
    c.expected = "\r" + mono + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("HeaderVersionTwo");
    c.link.version = 2;
    c.expected = "Decoding to 48000 Hz (1 channel), Header v2\n" + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("HeaderVersionZero");
    c.link.version = 0;
    c.expected = "Decoding to 48000 Hz (1 channel), Header v0\n" + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("HeaderVersionFifteen");
    c.link.version = 15;
    c.expected = "Decoding to 48000 Hz (1 channel), Header v15\n" + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("OutputGainOneDecibel");
    c.link.output_gain = 256;
    c.expected = mono + "Playback gain: 1.000000 dB\n" + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("OutputGainSmallestNegativeStep");
    c.link.output_gain = -1;
    c.expected = mono + "Playback gain: -0.003906 dB\n" + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("OutputGainLowest");
    c.link.output_gain = -32768;
    c.expected = mono + "Playback gain: -128.000000 dB\n" + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("ManualGainAfterPlaybackGain");
    c.link.output_gain = 384;
    c.gain_db = -3.5f;
    c.expected = mono + "Playback gain: 1.500000 dB\nManual gain: -3.500000 dB\n" + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("ManualGainWidenedFromSinglePrecision");
    c.gain_db = 0.1f;  // 0.100000001490116..., printed with six decimals
    c.expected = mono + "Manual gain: 0.100000 dB\n" + vendor;
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("VendorAsStored");
    c.link.vendor = "encoder 1.2 %s %d";
    c.expected = mono + "Encoded with encoder 1.2 %s %d\n";
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("CommentsInOrder");
    c.link.comments = {"TITLE=Zebra",
                       "ARTIST=Aardvark",
                       "title=second title",
                       "EMPTY=",
                       "EQUALS=a=b",
                       "METADATA_BLOCK_PICTURES=not a picture",
                       "METADATA_BLOCK_PICTUR=also not"};
    c.expected = mono + vendor +
                 "TITLE=Zebra\nARTIST=Aardvark\ntitle=second title\nEMPTY=\nEQUALS=a=b\n"
                 "METADATA_BLOCK_PICTURES=not a picture\nMETADATA_BLOCK_PICTUR=also not\n";
    cases.push_back(c);
  }
  {
    // The parser reads the size and depth from the PNG header: 8 bits x RGBA.
    PictureSpec picture;
    picture.tag_name = "metadata_block_picture";
    picture.description = "front";
    picture.data = fixtures::png_image(640, 480);
    ReportCase c = report_case("LowerCasePngPicture");
    c.link.comments = {"TITLE=before", fixtures::picture_comment(picture), "TITLE=after"};
    c.expected = mono + vendor + "TITLE=before\n" +
                 "metadata_block_picture=3|image/png|front|640x480x32|<" +
                 std::to_string(picture.data.size()) + " bytes of PNG data>\nTITLE=after\n";
    cases.push_back(c);
  }
  {
    PictureSpec picture;
    picture.tag_name = "Metadata_Block_Picture";
    picture.type = 4;
    picture.mime = "image/jpeg";
    picture.data = fixtures::jpeg_image(300, 200);
    ReportCase c = report_case("MixedCaseJpegPicture");
    c.link.comments = {fixtures::picture_comment(picture)};
    c.expected = mono + vendor + "Metadata_Block_Picture=4|image/jpeg||300x200x24|<" +
                 std::to_string(picture.data.size()) + " bytes of JPEG data>\n";
    cases.push_back(c);
  }
  {
    // A GIF with a global colour table reports its number of colours.
    PictureSpec picture;
    picture.mime = "image/gif";
    picture.description = "logo";
    picture.data = fixtures::gif_image(16, 8);
    ReportCase c = report_case("GifPictureWithColours");
    c.link.comments = {fixtures::picture_comment(picture)};
    c.expected = mono + vendor + "METADATA_BLOCK_PICTURE=3|image/gif|logo|16x8x24/2|<" +
                 std::to_string(picture.data.size()) + " bytes of GIF data>\n";
    cases.push_back(c);
  }
  {
    PictureSpec picture;
    picture.mime = "-->";
    picture.type = 0;
    picture.description = "remote cover";
    picture.width = 10;
    picture.height = 20;
    picture.depth = 24;
    picture.data = text_bytes("file:///covers/front%20cover.png");
    ReportCase c = report_case("UrlPicture");
    c.link.comments = {fixtures::picture_comment(picture)};
    c.expected = mono + vendor +
                 "METADATA_BLOCK_PICTURE=0|-->|remote cover|10x20x24|"
                 "file:///covers/front%20cover.png\n";
    cases.push_back(c);
  }
  {
    // The parser does not know the format: the declared size stays and the kind is generic.
    PictureSpec picture;
    picture.mime = "image/webp";
    picture.width = 7;
    picture.height = 9;
    picture.depth = 24;
    picture.colors = 1;
    picture.data = text_bytes("RIFF\x10\x00\x00\x00WEBPVP8 ");
    ReportCase c = report_case("UnknownFormatPicture");
    c.link.comments = {fixtures::picture_comment(picture)};
    c.expected = mono + vendor + "METADATA_BLOCK_PICTURE=3|image/webp||7x9x24/1|<" +
                 std::to_string(picture.data.size()) + " bytes of image data>\n";
    cases.push_back(c);
  }
  {
    // A PNG MIME type over data without the PNG signature is not taken for a PNG.
    PictureSpec picture;
    picture.width = 1;
    picture.height = 2;
    picture.depth = 3;
    picture.data = fixtures::gif_image(4, 4);
    ReportCase c = report_case("MimeSaysPngDataDoesNot");
    c.link.comments = {fixtures::picture_comment(picture)};
    c.expected = mono + vendor + "METADATA_BLOCK_PICTURE=3|image/png||1x2x3|<" +
                 std::to_string(picture.data.size()) + " bytes of image data>\n";
    cases.push_back(c);
  }
  for (const auto& [label, damage] : {std::pair{"BadBase64", PictureBreak::bad_base64},
                                      std::pair{"TruncatedBlock", PictureBreak::truncated_block},
                                      std::pair{"OverlongMime", PictureBreak::overlong_mime}}) {
    PictureSpec picture;
    picture.tag_name = "metadata_Block_picture";
    picture.data = fixtures::png_image(2, 2);
    picture.damage = damage;
    ReportCase c = report_case(std::string("BrokenPicture") + label);
    c.link.comments = {fixtures::picture_comment(picture), "TITLE=still reported"};
    c.expected = mono + vendor +
                 "metadata_Block_picture=<error parsing picture tag>\nTITLE=still reported\n";
    cases.push_back(c);
  }
  {
    ReportCase c = report_case("EmptyPictureComment");
    c.link.comments = {"METADATA_BLOCK_PICTURE="};
    c.expected = mono + vendor + "METADATA_BLOCK_PICTURE=<error parsing picture tag>\n";
    cases.push_back(c);
  }
  return cases;
}

void PrintTo(const ReportCase& c, std::ostream* out) {
  *out << c.name;
}

class LinkReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(LinkReportTest, WritesTheReport) {
  const ReportCase& c = GetParam();
  test_support::TempDir folder;
  OpenedFixture input(folder, {c.link});
  ASSERT_NE(input.get(), nullptr);

  DecodeSettings settings;
  settings.rate = c.rate;
  settings.channels = c.link.channels;
  settings.gain_db = c.gain_db;
  DecodeRun run;
  run.input = input.get();
  run.current_link = 0;
  run.previous_link = c.previous_link;

  StderrCapture capture;
  print_link_report(settings, run, op_head(run.input, 0));
  EXPECT_EQ(capture.finish(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkReportTest, ::testing::ValuesIn(report_cases()),
                         [](const auto& info) { return info.param.name; });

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
  ASSERT_EQ(op_link_count(input.get()), 2);

  DecodeSettings settings;
  settings.rate = 48000;
  settings.channels = 1;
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
  void SetUp() override { saved_total_ = progress_total_samples.load(); }
  void TearDown() override { progress_total_samples.store(saved_total_); }

  // Feeds blocks the way the decode loop does: total_read already counts the block, and
  // previous_link takes the block's link after the call.
  static void feed(DecodeRun& run, int link, int frames) {
    run.current_link = link;
    run.total_read += frames;
    print_progress_line(run);
    run.previous_link = run.current_link;
  }

 private:
  int64_t saved_total_ = 0;
};

TEST_F(ProgressLineTest, TenAndAHalfSecondsInTwentyMillisecondBlocks) {
  progress_total_samples.store(504000 + 312);
  DecodeRun run;
  StderrCapture capture;
  for (int block = 0; block < 525; ++block) feed(run, 0, 960);
  EXPECT_EQ(capture.finish(), progress_expectations::kTenAndAHalfSeconds);
  EXPECT_EQ(run.spinner_count, 10);
  EXPECT_DOUBLE_EQ(run.last_progress_seconds, 10.0);
}

// A link start writes the line without turning the spinner; the next second counts from the
// last turn, not from the link start.
TEST_F(ProgressLineTest, EveryLinkStartWritesTheLine) {
  progress_total_samples.store(48000 * 75);
  DecodeRun run;
  StderrCapture capture;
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
  run.total_read = 48000 * 5 + 100;
  run.last_progress_seconds = 5.0;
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
  progress_total_samples.store(-1);
  DecodeRun run;
  run.previous_link = 0;
  run.total_read = 48000 * 3 + 5760;
  run.last_progress_seconds = 0.5;
  run.spinner_count = 3;
  StderrCapture capture;
  print_progress_line(run);
  EXPECT_EQ(capture.finish(), "\r[\\] 00:00:03 00:00:00");
  EXPECT_EQ(run.spinner_count, 4);
  EXPECT_DOUBLE_EQ(run.last_progress_seconds, 3.12);
}

struct TimeCase {
  std::string name;
  int64_t total_read;
  int64_t total_samples;
  std::string expected;
};

void PrintTo(const TimeCase& c, std::ostream* out) {
  *out << c.name;
}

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
