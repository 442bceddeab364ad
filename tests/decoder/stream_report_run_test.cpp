// The link report and the progress line as a user of the command sees them on standard error.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "opus_fixtures.h"
#include "process_runner.h"
#include "progress_expectations.h"

namespace {

using fixtures::LinkSpec;
using test_support::RunResult;
using test_support::TempDir;

RunResult run_ravelin(const std::vector<std::string>& arguments) {
  return test_support::run_program(RAVELIN_PATH, arguments);
}

// Runs the command with `input` arriving on standard input through a pipe, which cannot seek.
RunResult run_ravelin_piped(const std::vector<std::string>& arguments, const std::string& input) {
  return test_support::run_program(RAVELIN_PATH, arguments,
                                   {.stdin_path = input, .stdin_as_pipe = true});
}

// 20 ms packets and the usual 312-frame pre-skip: the first block of a link holds 648 frames,
// every later one 960, so the once-a-second lines come at 1.0135 s, 2.0135 s, ...
LinkSpec link_of(std::int64_t frames, int channels) {
  LinkSpec link;
  link.frames = frames;
  link.channels = channels;
  link.frame_ms = 20.0;
  link.pre_skip = 312;
  return link;
}

TEST(StreamReportRun, TenAndAHalfSecondsWritesTheLineElevenTimes) {
  TempDir folder;
  const std::string input = folder.file("ten and a half.opus");
  LinkSpec link = link_of(504000, 1);
  link.comments = {"TITLE=Long tone"};
  fixtures::write_opus_file(input, link);

  const RunResult result = run_ravelin({input, folder.file("out.wav")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "Decoding to 48000 Hz (1 channel)\n"
            "Encoded with veltrane fixtures\n"
            "TITLE=Long tone\n" +
                progress_expectations::kTenAndAHalfSeconds + "\rDecoding complete.        \n");
}

// Links of 1.5 s, 1.2 s and 0.9 s: the progress line comes at every link start as well as
// once a second, and every report after the first begins over the progress line.
std::vector<LinkSpec> three_links() {
  LinkSpec first = link_of(72000, 2);
  first.comments = {"TITLE=one", "ARTIST=first"};
  LinkSpec second = link_of(57600, 2);
  second.vendor = "second encoder";
  second.output_gain = 256;
  second.comments = {"TITLE=two"};
  LinkSpec third = link_of(43200, 2);
  third.version = 2;
  fixtures::PictureSpec picture;
  picture.description = "cover";
  picture.data = fixtures::png_image(32, 16);
  third.comments = {fixtures::picture_comment(picture), "TITLE=three"};
  return {first, second, third};
}

std::string three_link_report(const std::string& total, const std::string& manual_gain) {
  const std::string progress = " " + total;
  return "Decoding to 48000 Hz (2 channels)\n" + manual_gain +
         "Encoded with veltrane fixtures\n"
         "TITLE=one\n"
         "ARTIST=first\n"
         "\r[|] 00:00:00" +
         progress + "\r[|] 00:00:01" + progress +
         "\rDecoding to 48000 Hz (2 channels)\n"
         "Playback gain: 1.000000 dB\n" +
         manual_gain +
         "Encoded with second encoder\n"
         "TITLE=two\n"
         "\r[/] 00:00:01" +
         progress + "\r[/] 00:00:02" + progress +
         "\rDecoding to 48000 Hz (2 channels), Header v2\n" + manual_gain +
         "Encoded with veltrane fixtures\n"
         "METADATA_BLOCK_PICTURE=3|image/png|cover|32x16x32|<45 bytes of PNG data>\n"
         "TITLE=three\n"
         "\r[-] 00:00:02" +
         progress + "\r[-] 00:00:03" + progress + "\rDecoding complete.        \n";
}

TEST(StreamReportRun, ChainedFileReportsEveryLink) {
  TempDir folder;
  const std::string input = folder.file("chained.opus");
  fixtures::write_opus_file(input, three_links());

  const RunResult result = run_ravelin({"--gain", "-1.5", input, folder.file("out.wav")});
  ASSERT_EQ(result.status, 0) << result.err;
  // The total is the first link's end: 1.5 s of audio plus the pre-skip.
  EXPECT_EQ(result.err, three_link_report("00:00:01", "Manual gain: -1.500000 dB\n"));
}

TEST(StreamReportRun, StandardInputShowsNoTotal) {
  TempDir folder;
  const std::string input = folder.file("chained.opus");
  fixtures::write_opus_file(input, three_links());

  const RunResult result = run_ravelin_piped({"-", folder.file("out.wav")}, input);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, three_link_report("00:00:00", ""));
}

// With --quiet nothing of the report reaches standard error; warnings still do.
struct QuietCase {
  std::string name;
  std::vector<LinkSpec> links;
  bool from_stdin = false;
  std::string expected;
};

void PrintTo(const QuietCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<QuietCase> quiet_cases() {
  std::vector<QuietCase> cases;
  cases.push_back({"ChainedFile", three_links(), false, ""});
  {
    LinkSpec damaged = link_of(96000, 1);
    damaged.packets_per_page = 5;
    damaged.damage = fixtures::Damage::missing_page;
    cases.push_back({"HoleInData", {damaged}, false, "Warning: Hole in data.\n"});
  }
  {
    // Not seekable, so the second link's other input rate is only found in the loop.
    LinkSpec first = link_of(48000, 1);
    LinkSpec second = link_of(48000, 1);
    second.input_sample_rate = 44100;
    cases.push_back({"RateChangeOnStandardInput",
                     {first, second},
                     true,
                     "Warning: input sampling rate changed in a chained stream: resampling "
                     "remaining links to 48000. Use --rate to override.\n"});
  }
  return cases;
}

class QuietRunTest : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietRunTest, OnlyWarningsAreWritten) {
  const QuietCase& c = GetParam();
  TempDir folder;
  const std::string input = folder.file("input.opus");
  fixtures::write_opus_file(input, c.links);

  const RunResult loud = c.from_stdin ? run_ravelin_piped({"-", folder.file("loud.wav")}, input)
                                      : run_ravelin({input, folder.file("loud.wav")});
  const RunResult quiet = c.from_stdin
                              ? run_ravelin_piped({"--quiet", "-", folder.file("quiet.wav")}, input)
                              : run_ravelin({"--quiet", input, folder.file("quiet.wav")});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, c.expected);
  // The same run without --quiet reports, and the output is the same.
  ASSERT_EQ(loud.status, 0) << loud.err;
  EXPECT_NE(loud.err.find("Decoding complete."), std::string::npos) << loud.err;
  if (!c.expected.empty()) {
    EXPECT_NE(loud.err.find(c.expected), std::string::npos) << loud.err;
  }
  EXPECT_EQ(test_support::read_bytes(folder.file("quiet.wav")),
            test_support::read_bytes(folder.file("loud.wav")));
}

INSTANTIATE_TEST_SUITE_P(Cases, QuietRunTest, ::testing::ValuesIn(quiet_cases()),
                         [](const auto& info) { return info.param.name; });

// A message after a progress line starts on a line of its own, never glued to the line's end.
struct AfterProgressCase {
  std::string name;
  fixtures::Damage damage;
  std::string output;  // "" for a WAV in the test's folder
  std::string message;
};

void PrintTo(const AfterProgressCase& c, std::ostream* out) {
  *out << c.name;
}

class AfterProgressTest : public ::testing::TestWithParam<AfterProgressCase> {};

TEST_P(AfterProgressTest, MessageStartsALineOfItsOwn) {
  const AfterProgressCase& c = GetParam();
  TempDir folder;
  const std::string input = folder.file("input.opus");
  LinkSpec link = link_of(48000 * 3, 1);
  link.damage = c.damage;
  fixtures::write_opus_file(input, link);

  const RunResult result =
      run_ravelin({input, c.output.empty() ? folder.file("out.wav") : c.output});
  const size_t at = result.err.find(c.message);
  ASSERT_NE(at, std::string::npos) << result.err;
  // A progress line was on the terminal, and it was ended before the message.
  ASSERT_NE(result.err.rfind("\r[", at), std::string::npos) << result.err;
  EXPECT_EQ(result.err.substr(at - 1, 1), "\n") << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, AfterProgressTest,
    ::testing::Values(AfterProgressCase{"Hole", fixtures::Damage::missing_page, "",
                                        "Warning: Hole in data.\n"},
                      AfterProgressCase{"DecodingError", fixtures::Damage::corrupt_packet, "",
                                        "Decoding error.\n"},
                      AfterProgressCase{"FullDevice", fixtures::Damage::none, "/dev/full",
                                        "Error writing to the output file.\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
