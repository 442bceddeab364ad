// What ravelin leaves behind when things go wrong: the input is never written, a WAV file always
// states the sizes of the data it really holds (a pipe keeps placeholders), nothing is left over
// from a run that could not start, and text from the file cannot drive the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "opus_fixtures.h"
#include "process_runner.h"
#include "spawned_program.h"
#include "tone_input.h"
#include "wav_reader.h"

namespace {

using test_support::parse_wav;
using test_support::read_bytes;
using test_support::read_text;
using test_support::run_program;
using test_support::TempDir;
using test_support::tone;
using test_support::WavInfo;
using test_support::write_text;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- Files that must not be written --------------------------------------------------------

struct RefusalCase {
  const char* name;
  // "IN", "OUT" and "LINK" (a symbolic link to IN) are replaced by paths.
  std::vector<std::string> args;
  bool input_on_stdin;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NothingIsWrittenAndTheInputStays) {
  const RefusalCase c = GetParam();
  TempDir dir;
  const std::string in = dir.file("in.opus");
  fixtures::write_opus_file(in, tone(9600));
  const std::vector<unsigned char> original = read_bytes(in);
  std::filesystem::create_symlink(in, dir.file("link.opus"));
  std::vector<std::string> args = {"--quiet"};
  for (const std::string& a : c.args) {
    args.push_back(a == "IN"     ? in
                   : a == "OUT"  ? dir.file("out.wav")
                   : a == "LINK" ? dir.file("link.opus")
                                 : a);
  }
  const auto result = run_program(
      RAVELIN_PATH, args, {.stdin_path = c.input_on_stdin ? std::optional(in) : std::nullopt});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(contains(result.err, c.message)) << result.err;
  EXPECT_EQ(read_bytes(in), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(RefusalCase{"RangeLogIsTheInput",
                                  {"--save-range", "IN", "IN", "OUT"},
                                  false,
                                  "Refusing to overwrite the input file"},
                      RefusalCase{"RangeLogIsTheInputThroughALink",
                                  {"--save-range", "LINK", "IN", "OUT"},
                                  false,
                                  "Refusing to overwrite the input file"},
                      RefusalCase{"RangeLogIsTheFileOnStandardInput",
                                  {"--save-range", "IN", "-", "OUT"},
                                  true,
                                  "Refusing to overwrite the input file"},
                      // A test's child holds its standard streams only, so the
                      // first descriptor ravelin keeps open is the input's: when
                      // the names are compared it does not exist yet.
                      RefusalCase{"RangeLogIsTheInputByItsNewDescriptor",
                                  {"--save-range", "/proc/self/fd/3", "IN", "OUT"},
                                  false,
                                  "Refusing to overwrite the input file"},
                      RefusalCase{"OutputIsTheInputByItsNewDescriptor",
                                  {"IN", "/proc/self/fd/3"},
                                  false,
                                  "Refusing to overwrite the input file"},
                      RefusalCase{"OutputIsTheInputThroughALink",
                                  {"LINK", "IN"},
                                  false,
                                  "Refusing to overwrite the input file"},
                      RefusalCase{"RangeLogIsTheOutput",
                                  {"--save-range", "OUT", "IN", "OUT"},
                                  false,
                                  "The range log and the output are the same file"},
                      RefusalCase{"GainIsNotANumber",
                                  {"--gain", "nan", "IN", "OUT"},
                                  false,
                                  "--gain needs a number of dB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Refusals, RangeLogNamingAnExistingOutputLeavesItAlone) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(9600));
  write_text(dir.file("out.wav"), "kept");
  const auto result = run_program(RAVELIN_PATH, {"--quiet", "--save-range", dir.file("out.wav"),
                                                 dir.file("in.opus"), dir.file("out.wav")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(read_text(dir.file("out.wav")), "kept");
}

// A device shared by the outputs destroys nothing: the range log may go to /dev/null.
TEST(Refusals, DevicesAreNotTakenForTheSameFile) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const auto result = run_program(
      RAVELIN_PATH, {"--quiet", "--save-range", "/dev/null", dir.file("in.opus"), "/dev/null"});
  EXPECT_EQ(result.status, 0) << result.err;
}

// ---- Gain limits --------------------------------------------------------------------------

// A gain beyond what the library takes is its limit, not silence: +1e9 dB and +inf give the
// same, loudest output as the largest gain; the most negative ones give the quietest.
TEST(Gain, ValuesBeyondTheLimitAreClamped) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(9600));
  auto decode = [&](const std::string& gain) {
    const std::string out = dir.file("g" + std::to_string(std::hash<std::string>{}(gain)) + ".wav");
    const auto result = run_program(
        RAVELIN_PATH, {"--quiet", "--gain", gain, "--rate", "16000", dir.file("in.opus"), out});
    EXPECT_EQ(result.status, 0) << gain << ": " << result.err;
    return read_bytes(out);
  };
  const std::vector<unsigned char> loudest = decode("127.99");
  EXPECT_EQ(decode("1e9"), loudest);
  EXPECT_EQ(decode("inf"), loudest);
  const std::vector<unsigned char> quietest = decode("-128");
  EXPECT_EQ(decode("-1e9"), quietest);
  EXPECT_EQ(decode("-inf"), quietest);
  // The loudest is loud: clipped near full scale, not near silence.
  const WavInfo info = parse_wav(loudest);
  ASSERT_TRUE(info.valid);
  int peak = 0;
  for (int16_t s : test_support::wav_samples16(loudest, info)) peak = std::max(peak, std::abs(s));
  EXPECT_GT(peak, 30000);
}

// ---- Full disk, size limit ----------------------------------------------------------------

void expect_sizes_match(const std::vector<unsigned char>& bytes, size_t at_most) {
  const WavInfo info = parse_wav(bytes);
  EXPECT_TRUE(test_support::finished_wav(bytes))
      << "riff " << info.riff_size << " data " << info.data_size << " file " << info.file_size;
  EXPECT_LE(bytes.size(), at_most);
}

// RLIMIT_FSIZE makes writes past the limit fail with EFBIG once SIGXFSZ is ignored, which
// ravelin does itself: the run stops at the limit and keeps a consistent file.
TEST(WriteFailure, FileSizeLimitStopsWithATrueHeader) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(48000 * 4, 2));
  const auto result =
      run_program("/usr/bin/prlimit", {"--fsize=60000", RAVELIN_PATH, "--quiet", "--rate", "48000",
                                       dir.file("in.opus"), dir.file("out.wav")});
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error writing to the output file.\n");
  expect_sizes_match(read_bytes(dir.file("out.wav")), 60000);
}

// A real ENOSPC from a 64 KiB tmpfs mounted in a mount namespace of its own.
TEST(WriteFailure, FullDiskStopsWithATrueHeader) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(48000 * 4, 2));
  std::filesystem::create_directory(dir.file("small"));
  const std::string script =
      "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77\n"
      "\"$2\" --quiet --rate 48000 \"$3\" \"$1/out.wav\"\n"
      "status=$?\n"
      "cp \"$1/out.wav\" \"$4\"\n"
      "exit $status\n";
  const auto result =
      run_program("/usr/bin/unshare", {"-m", "sh", "-c", script, "sh", dir.file("small"),
                                       RAVELIN_PATH, dir.file("in.opus"), dir.file("kept.wav")});
  if (result.status == 77 || result.status == -1 || contains(result.err, "unshare")) {
    GTEST_SKIP() << "no private tmpfs here (needs root and mount namespaces): " << result.err;
  }
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error writing to the output file.\n");
  expect_sizes_match(read_bytes(dir.file("kept.wav")), 65536);
}

// ---- Signals ------------------------------------------------------------------------------

// Starts ravelin on a long input feeding it through a pipe that the test holds open, so the
// signal always arrives mid-conversion; then closes the pipe.
struct Interrupted {
  int status = -1;
  int signal = 0;
};

Interrupted interrupt_conversion(const TempDir& dir, int signal_number, bool twice) {
  const std::vector<unsigned char> input = read_bytes(dir.file("in.opus"));
  const std::string err = dir.file("err");
  test_support::SpawnedProgram ravelin(
      RAVELIN_PATH, {"--rate", "16000", "-", dir.file("out.wav")},
      {.input_pipe = true, .output_pipe = false, .error_file = err});
  // Half the input, then wait for the progress line: the conversion is running.
  const size_t half = input.size() / 2;
  if (!ravelin.send_bytes(input.data(), half)) std::abort();
  for (int waited = 0; read_text(err).find('[') == std::string::npos; ++waited) {
    if (waited == 6000 || !ravelin.running()) break;  // a minute: fail rather than hang
    usleep(10 * 1000);
  }
  kill(ravelin.pid(), signal_number);
  if (twice) kill(ravelin.pid(), signal_number);
  const test_support::Ending end = ravelin.wait();
  Interrupted result;
  result.status = end.signal == 0 ? end.status : -1;
  result.signal = end.signal;
  return result;
}

class Signals : public ::testing::TestWithParam<int> {};

TEST_P(Signals, StopAndFinishTheFile) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(48000 * 20));
  const Interrupted result = interrupt_conversion(dir, GetParam(), false);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 128 + GetParam());
  const std::vector<unsigned char> bytes = read_bytes(dir.file("out.wav"));
  const WavInfo info = parse_wav(bytes);
  ASSERT_TRUE(info.valid);
  EXPECT_TRUE(info.sizes_match_file());
  EXPECT_GT(info.frames_in_file(), 0u);
  EXPECT_LT(info.frames_in_file(), 16000u * 20);
}

INSTANTIATE_TEST_SUITE_P(Table, Signals, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(Signals, ASecondSignalEndsAtOnce) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(48000 * 20));
  const Interrupted result = interrupt_conversion(dir, SIGINT, true);
  // Either the second signal's default action or its status; never a normal end.
  EXPECT_TRUE(result.signal == SIGINT || result.status == 128 + SIGINT);
}

// ---- Standard output for appending --------------------------------------------------------

TEST(Append, HeaderSizesAreNotWrittenAtTheEnd) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const std::string out = dir.file("o.wav");
  write_text(out, "");
  // The shell opens the output for appending, as `>>` at a prompt does.
  const auto run = run_program(
      "sh", {"-c", "exec \"$0\" --quiet --force-wav --rate 16000 \"$1\" - 2>\"$2\" >>\"$3\"",
             RAVELIN_PATH, dir.file("in.opus"), dir.file("err"), out});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<unsigned char> bytes = read_bytes(out);
  const WavInfo info = parse_wav(bytes);
  ASSERT_TRUE(info.valid);
  EXPECT_EQ(info.riff_size, 0x7FFFFFFFu);
  EXPECT_EQ(info.data_size, 0x7FFFFFFFu);
  EXPECT_EQ(info.frames_in_file(), 1600u);
  EXPECT_EQ(bytes.size(), info.data_offset + 1600u * 2);
  EXPECT_EQ(read_text(dir.file("err")),
            "Warning: Cannot update audio size in output file; size will be incorrect.\n");
}

// ---- Nothing left over --------------------------------------------------------------------

// A run whose output cannot be opened leaves no range log of its own, and an earlier one as it
// was.
class Litter : public ::testing::TestWithParam<bool> {};

TEST_P(Litter, ARangeLogIsKeptOnlyWhenItExistedBefore) {
  const bool existed = GetParam();
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  if (existed) write_text(dir.file("range.txt"), "earlier");
  const auto result = run_program(RAVELIN_PATH, {"--quiet", "--save-range", dir.file("range.txt"),
                                                 dir.file("in.opus"), dir.file("missing/out.wav")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(std::filesystem::exists(dir.file("range.txt")), existed);
  if (existed) {
    EXPECT_EQ(read_text(dir.file("range.txt")), "earlier");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file(".range.txt.part")));
}

INSTANTIATE_TEST_SUITE_P(Table, Litter, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "ARangeLogThatExistedIsKept" : "ANewRangeLogIsRemoved");
});

// ---- Text from the file -------------------------------------------------------------------

TEST(TerminalText, ControlCharactersAreShownEscaped) {
  TempDir dir;
  fixtures::LinkSpec link = tone(4800);
  link.vendor = "enc\x1b]0;owned\x07";
  fixtures::PictureSpec picture;
  picture.description = "cover\x1b[2J";
  picture.data = fixtures::png_image(1, 1);
  link.comments = {"TITLE=caf\xc3\xa9\x1b[31mred\r\nARTIST=x",
                   "C1=\xc2\x9b"
                   "2J",
                   "BAD=\xff\x9b", fixtures::picture_comment(picture)};
  fixtures::write_opus_file(dir.file("in.opus"), link);
  const auto result =
      run_program(RAVELIN_PATH, {"--rate", "16000", dir.file("in.opus"), dir.file("o.wav")});
  ASSERT_EQ(result.status, 0);
  EXPECT_TRUE(contains(result.err, "Encoded with enc\\x1b]0;owned\\x07\n")) << result.err;
  EXPECT_TRUE(contains(result.err, "TITLE=caf\xc3\xa9\\x1b[31mred\\x0d\\x0aARTIST=x\n"));
  EXPECT_TRUE(contains(result.err, "C1=\\xc2\\x9b2J\n"));
  EXPECT_TRUE(contains(result.err, "BAD=\\xff\\x9b\n"));
  EXPECT_TRUE(contains(result.err, "|cover\\x1b[2J|"));
  EXPECT_FALSE(contains(result.err, "\x1b"));
}

// ---- file: URLs ---------------------------------------------------------------------------

struct UrlCase {
  const char* name;
  const char* file_name;  // created in the test folder
  const char* url;        // "DIR" is the test folder's absolute path
  int status;
};

void PrintTo(const UrlCase& c, std::ostream* out) {
  *out << c.name;
}

class FileUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(FileUrls, OpenTheFileTheyName) {
  const UrlCase c = GetParam();
  TempDir dir;
  fixtures::write_opus_file(dir.file(c.file_name), tone(4800));
  std::string url = c.url;
  const size_t at = url.find("DIR");
  if (at != std::string::npos) url.replace(at, 3, dir.path().string());
  // Relative URLs are read from the test folder.
  const auto result = run_program(RAVELIN_PATH, {"--quiet", "--rate", "16000", url, "o.wav"},
                                  {.working_directory = dir.path().string()});
  ASSERT_EQ(result.signal, 0) << result.err;
  EXPECT_EQ(result.status, c.status) << result.err;
  if (c.status == 0) {
    EXPECT_EQ(parse_wav(read_bytes(dir.file("o.wav"))).frames_in_file(), 1600u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileUrls,
    ::testing::Values(UrlCase{"Relative", "a.opus", "file:a.opus", 0},
                      UrlCase{"Absolute", "a.opus", "file://DIR/a.opus", 0},
                      UrlCase{"PercentDecoded", "a b%.opus", "file://DIR/a%20b%25.opus", 0},
                      UrlCase{"LocalhostHost", "a.opus", "file://localhostDIR/a.opus", 0},
                      UrlCase{"RealFileNamedLikeAUrl", "file:a.opus", "file:a.opus", 0},
                      UrlCase{"OtherHostRefused", "a.opus", "file://example.org/DIR/a.opus", 1},
                      UrlCase{"OtherSchemeRefused", "a.opus", "http://DIR/a.opus", 1},
                      UrlCase{"BadPercentRefused", "a.opus", "file:a%zz.opus", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
