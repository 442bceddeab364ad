// decoder_main end to end: options and decisions, exact lengths, failures, stopping, reordering.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <opus/opusfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "decision_cases.h"
#include "decoder_main.h"
#include "opus_fixtures.h"
#include "process_runner.h"
#include "shared_state.h"
#include "wav_reader.h"

namespace {

using test_support::parse_wav;
using test_support::read_bytes;
using test_support::run_program;
using test_support::TempDir;
using test_support::WavInfo;

// Frames count at 48 kHz whatever input_rate says: the rate is only recorded with the link. Two
// links of 9600 frames marked 16000 and 44100 therefore give 3200 frames each at 16 kHz, as
// MixedInputRates expects.
fixtures::LinkSpec link_of(int channels, int64_t frames, uint32_t input_rate = 48000) {
  fixtures::LinkSpec link;
  link.channels = channels;
  link.frames = frames;
  link.input_sample_rate = input_rate;
  link.signal.kind = fixtures::SignalKind::sine;
  link.signal.frequency_hz = 330.0;
  link.signal.channel_step_hz = 110.0;
  link.signal.amplitude = 0.4;
  return link;
}

// Runs the program in a process of its own, so the shared progress values and the stop flag of
// this test process stay untouched. Tests that read or clear those go through decode_in_process
// instead.
test_support::RunResult ravelin(const std::vector<std::string>& args,
                                const std::optional<std::string>& stdin_path = std::nullopt) {
  return run_program(RAVELIN_PATH, args, {.stdin_path = stdin_path});
}

// Standard input from a pipe: the stream cannot seek, so links are only met as they come.
test_support::RunResult ravelin_piped(const std::vector<std::string>& args,
                                      const std::string& input) {
  return run_program(RAVELIN_PATH, args, {.stdin_path = input, .stdin_as_pipe = true});
}

// Takes the arguments by value because argv needs writable characters that live until decoder_main
// returns; the copies in args supply both.
int decode_in_process(std::vector<std::string> args) {
  // The program name goes in before any pointer is taken, since an insertion moves the strings and
  // would leave earlier data() pointers dangling.
  args.insert(args.begin(), "ravelin");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // argv ends with a null pointer that the count leaves out: {"-hX"} gives a count of 2 and an
  // argv of 3 entries.
  argv.push_back(nullptr);
  return decoder_main(static_cast<int>(args.size()), argv.data());
}

// ---- Options and decisions ------------------------------------------------------------------

using decision_cases::DecisionCase;

class Decisions : public ::testing::TestWithParam<DecisionCase> {};

// The input is one second long in every case, so the expected frame count equals the expected
// output rate and the table needs no length column.
TEST_P(Decisions, RateChannelsAndOutputKind) {
  const DecisionCase c = GetParam();
  TempDir dir;
  const std::string in = dir.file("in.opus");
  fixtures::write_opus_file(in, link_of(c.channels_in, 48000, c.input_rate));
  const std::string out = dir.file(c.output_name);
  std::vector<std::string> args;
  // The table is built before the temporary folder exists, so it writes IN and OUT where the real
  // paths belong. Other arguments pass through unchanged.
  for (const std::string& a : c.args) args.push_back(a == "IN" ? in : a == "OUT" ? out : a);
  const auto result = ravelin(args);
  ASSERT_EQ(result.status, c.status) << result.err;
  if (c.warning != nullptr) {
    // A null warning means that the case makes no statement about standard error, not that it must
    // be empty.
    EXPECT_NE(result.err.find(c.warning), std::string::npos) << result.err;
  }
  // A case that expects failure ends here, because its output file may not exist.
  if (c.status != 0) return;
  const std::vector<unsigned char> bytes = read_bytes(out);
  const WavInfo info = parse_wav(bytes);
  // This works both ways: WAV output must parse, and raw output must not, which shows that no
  // header was written. It is an assertion because the checks below rely on the right branch.
  ASSERT_EQ(info.valid, c.wav);
  if (c.wav) {
    EXPECT_EQ(static_cast<int>(info.rate), c.rate);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_TRUE(info.sizes_match_file());
    EXPECT_EQ(info.frames_in_file(), static_cast<size_t>(c.rate));  // one second in, one out
  } else {
    // Raw output has no header, so its size is frames times channels times two bytes: 16000 Hz in
    // stereo gives 64000.
    EXPECT_EQ(bytes.size(), static_cast<size_t>(c.rate) * c.channels * 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Decisions, ::testing::ValuesIn(decision_cases::all()),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) {
                           // The case name becomes part of the test name, so it must be unique and
                           // hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(Options, HelpAndVersionStopScanningAndSucceed) {
  // The unknown option comes after -h. Success here shows that scanning ended at -h and never
  // reached it.
  auto help = ravelin({"--rate", "16000", "-h", "--bogus"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the start, so this is a prefix test; find would accept
  // the text anywhere.
  EXPECT_EQ(help.out.rfind("Usage: ravelin [options] input [output]\n\n", 0), 0u);
  EXPECT_NE(help.out.find(" --packet-loss n       Simulate n % random packet loss\n"),
            std::string::npos);
  EXPECT_TRUE(help.err.empty());
  for (const char* flag : {"-V", "--version", "--version-short", "--help"}) {
    auto result = ravelin({flag, "--bogus"});
    EXPECT_EQ(result.status, 0) << flag;
  }
  auto version = ravelin({"-V"});
  EXPECT_NE(version.out.find("1.0.0.1"), std::string::npos);
  // One newline in total: -V prints a single line, with no usage text after it.
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1);
}

// The two streams are checked apart: the complaint goes to standard error, while the usage text
// goes to standard output even though the run fails.
TEST(Options, ScannerErrorPrintsUsageOnStandardOutput) {
  auto result = ravelin({"--nope", "x.opus"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("unrecognized option '--nope'"), std::string::npos);
  EXPECT_EQ(result.out.rfind("Usage: ravelin", 0), 0u);
}

// These calls share one process, so option values and scanner position left by one call would be
// visible to the next.
TEST(Options, EveryCallScansAfresh) {
  TempDir dir;
  const std::string in = dir.file("in.opus");
  fixtures::write_opus_file(in, link_of(1, 24000));
  // A cluster cut short by an error must not leak into the next call.
  EXPECT_EQ(decode_in_process({"-hX"}), 0);
  EXPECT_EQ(decode_in_process({"--rate", "16000", in, dir.file("a.wav")}), 0);
  // This run sets a different sample format and rate between two equal ones. If either stuck,
  // c.wav would differ from 16 bits or 16000 Hz, while a.wav would still pass.
  EXPECT_EQ(decode_in_process({"--float", "--rate", "44100", in, dir.file("b.wav")}), 0);
  EXPECT_EQ(decode_in_process({"--rate", "16000", in, dir.file("c.wav")}), 0);
  for (const char* name : {"a.wav", "c.wav"}) {
    const WavInfo info = parse_wav(read_bytes(dir.file(name)));
    EXPECT_EQ(info.rate, 16000u) << name;
    EXPECT_EQ(info.bits, 16) << name;
    // 24000 frames at 48 kHz are half a second, so 8000 at 16 kHz.
    EXPECT_EQ(info.frames_in_file(), 8000u) << name;
  }
}

// ---- Exact lengths --------------------------------------------------------------------------

struct LengthCase {
  int rate;
  // Frames at 48 kHz, one entry for each link of the chain, in stream order.
  std::vector<int64_t> link_frames;
  // Each link is rounded down on its own before the sum is taken.
  int64_t expected_frames;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the case in a failure
// message instead of its raw bytes.
void PrintTo(const LengthCase& c, std::ostream* out) {
  *out << c.rate << " Hz from";
  for (int64_t frames : c.link_frames) *out << ' ' << frames;
}

class ExactLength : public ::testing::TestWithParam<LengthCase> {};

// The links are resampled separately and not as one long stream. For 6725, 48000 and 17 frames the
// parts are 2241 + 16000 + 5 = 18246, whereas the joined 54742 frames would give 18247. A
// resampler that carried its remainder across a link boundary would fail on that case.
TEST_P(ExactLength, EachLinkComesOutAtItsOwnLength) {
  const LengthCase c = GetParam();
  TempDir dir;
  std::vector<fixtures::LinkSpec> links;
  for (int64_t frames : c.link_frames) links.push_back(link_of(2, frames));
  fixtures::write_opus_file(dir.file("in.opus"), links);
  const auto result = ravelin(
      {"--quiet", "--rate", std::to_string(c.rate), dir.file("in.opus"), dir.file("out.wav")});
  ASSERT_EQ(result.status, 0) << result.err;
  const WavInfo info = parse_wav(read_bytes(dir.file("out.wav")));
  // This holds for the cases with no output frames too: one or two input frames at 16 kHz still
  // leave a file whose header agrees with its size.
  EXPECT_TRUE(info.sizes_match_file());
  EXPECT_EQ(static_cast<int64_t>(info.frames_in_file()), c.expected_frames);
}

// Rates that don't divide 48000 follow the same rule: 1000 frames at 44100 Hz are 918.75 and come
// out as 918. The 8000 Hz case divides by six, so 240005 frames give 40000 and the last five add
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Rates, ExactLength,
    ::testing::Values(
        // 48000 k + r frames give 16000 k + floor(r / 3).
        LengthCase{16000, {48000 * 2 + 1000}, 32000 + 333}, LengthCase{16000, {1}, 0},
        LengthCase{16000, {2}, 0}, LengthCase{16000, {3}, 1},
        LengthCase{16000, {50001, 30002}, 16667 + 10000},
        LengthCase{16000, {960 * 7 + 5, 48000, 17}, (960 * 7 + 5) / 3 + 16000 + 5},
        LengthCase{44100, {1000}, 918},
        LengthCase{44100, {48000 * 3 + 12345}, 44100 * 3 + 12345 * 44100 / 48000},
        LengthCase{48000, {48000 + 7, 311}, 48000 + 7 + 311},
        LengthCase{8000, {48000 * 5 + 5}, 40000}));

// With float samples, no header and no rate change, nothing should alter the decoder's samples.
// The raw file can thus be compared byte for byte with what opusfile returns for the same input.
TEST(ExactLength, DecodedFramesAtFortyEightKilohertzAreTheDecodersOwn) {
  TempDir dir;
  fixtures::LinkSpec link = link_of(1, 20000);
  link.signal.amplitude = 0.3;
  fixtures::write_opus_file(dir.file("in.opus"), link);
  ASSERT_EQ(
      ravelin({"--quiet", "--float", "--rate", "48000", dir.file("in.opus"), dir.file("o.raw")})
          .status,
      0);
  OggOpusFile* of = op_open_file(dir.file("in.opus").c_str(), nullptr);
  ASSERT_NE(of, nullptr);
  std::vector<float> reference;
  // 5760 samples are 120 ms at 48 kHz, the longest Opus packet, so one read can take a whole
  // packet of this mono stream.
  float buffer[5760];
  int n;
  // op_read_float returns samples per channel. Adding n to the buffer is right only because the
  // link is mono; more channels would need n times the channel count. Zero is the end of the
  // stream, and a negative error also stops the loop, which leaves the reference short.
  while ((n = op_read_float(of, buffer, 5760, nullptr)) > 0)
    reference.insert(reference.end(), buffer, buffer + n);
  op_free(of);
  const std::vector<unsigned char> raw = read_bytes(dir.file("o.raw"));
  // The sizes must agree before memcmp runs, since it reads raw.size() bytes from both buffers.
  ASSERT_EQ(raw.size(), reference.size() * 4);
  EXPECT_EQ(std::memcmp(raw.data(), reference.data(), raw.size()), 0);
}

// ---- Failures --------------------------------------------------------------------------------

TEST(Failures, MissingInput) {
  TempDir dir;
  const auto result = ravelin({dir.file("missing.opus"), dir.file("o.wav")});
  EXPECT_EQ(result.status, 1);
  // Comparing the whole of standard error, not searching in it, also shows that nothing else was
  // printed.
  EXPECT_EQ(result.err, "Failed to open '" + dir.file("missing.opus") + "'.\n");
  // The input has to be opened before the output is created, or a mistyped input name would leave
  // an empty file behind or wipe an existing one.
  EXPECT_FALSE(std::filesystem::exists(dir.file("o.wav")));
}

TEST(Failures, OutputThatCannotBeCreated) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), link_of(1, 4800));
  // The parent folders don't exist and are not created on the way, so opening the output is what
  // fails.
  const std::string out = dir.file("no/such/folder/o.wav");
  const auto result = ravelin({dir.file("in.opus"), out});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, out + ": No such file or directory\n");
}

TEST(Failures, HeaderOnAFullDevice) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), link_of(1, 4800));
  // /dev/full accepts an open but fails writes with a full-device error. Its name has no .wav
  // ending, so --force-wav is needed to have a header written, and the header is then the first
  // thing to fail.
  const auto result = ravelin({"--force-wav", dir.file("in.opus"), "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error writing WAV header.\n");
}

TEST(Failures, SamplesOnAFullDeviceAreNoSuccess) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), link_of(1, 48000));
  // Without --force-wav this name gets raw output. There is no header to fail, so the error has to
  // come from writing the samples and must still reach the exit status.
  const auto result = ravelin({"--quiet", dir.file("in.opus"), "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Error writing to the output file."), std::string::npos);
}

TEST(Failures, OutputOverTheInputIsRefused) {
  TempDir dir;
  const std::string in = dir.file("in.opus");
  fixtures::write_opus_file(in, link_of(1, 4800));
  const std::vector<unsigned char> before = read_bytes(in);
  std::filesystem::create_hard_link(in, dir.file("link.wav"));
  // Three names for one file: the same path, a hard link and a path with an extra "./". Comparing
  // path text would catch only the first, so the check has to compare the files themselves.
  for (const std::string& out : {in, dir.file("link.wav"), dir.file("./in.opus")}) {
    const auto result = ravelin({in, out});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Refusing to overwrite the input file '" + out + "'.\n");
  }
  // The refusal must come before the output is opened for writing, because truncation alone would
  // destroy the input.
  EXPECT_EQ(read_bytes(in), before);
  // Through standard input as well.
  const auto piped = ravelin({"-", in}, in);
  // Here the input argument is "-", which names no file. The match can be found only through the
  // descriptor behind standard input.
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(read_bytes(in), before);
}

// By the time the mono link appears, the header already says two channels and samples have been
// written, so the run can't switch. It must end with an error, but only after the first link is
// flushed and the header sizes are set: 48300 / 3 = 16100 frames.
TEST(Failures, ChannelCountChangeOnANonSeekableChainStopsWithAValidFile) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), {link_of(2, 48000 + 300), link_of(1, 48000)});
  const auto result =
      ravelin_piped({"--rate", "16000", "-", dir.file("o.wav")}, dir.file("in.opus"));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Error: channel count changed in a chained stream: aborting.\n"),
            std::string::npos);
  const WavInfo info = parse_wav(read_bytes(dir.file("o.wav")));
  ASSERT_TRUE(info.valid);
  EXPECT_TRUE(info.sizes_match_file());
  EXPECT_EQ(info.frames_in_file(), 16100u);  // the first link, drained, and nothing of the second
}

// A seekable file shows all of its links before decoding starts, so the channel count can be
// settled up front. The same kind of chain through a pipe ends in an error instead. Both links
// count in full: 3200 + 3200 = 6400 frames.
TEST(Chains, SeekableChainWithMixedChannelsIsForcedToStereo) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), {link_of(1, 9600), link_of(2, 9600)});
  const auto result = ravelin({"--rate", "16000", dir.file("in.opus"), dir.file("o.wav")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(
      result.err.find(
          "Warning: Chained stream with multiple channel counts: forcing decode to stereo.\n"),
      std::string::npos);
  const WavInfo info = parse_wav(read_bytes(dir.file("o.wav")));
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames_in_file(), 6400u);
}

TEST(Chains, MixedInputRates) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"),
                            {link_of(1, 9600, 16000), link_of(1, 9600, 44100)});
  // Seekable, no rate: set-up forces 48 kHz and the loop stays silent.
  auto seekable = ravelin({dir.file("in.opus"), dir.file("a.wav")});
  EXPECT_EQ(seekable.status, 0);
  EXPECT_NE(
      seekable.err.find(
          "Warning: Chained stream with multiple input sample rates: forcing decode to 48 kHz.\n"),
      std::string::npos);
  // The per-link warning must stay away: set-up has already dealt with the mixed rates, and the
  // user would otherwise be told twice, with different rates.
  EXPECT_EQ(seekable.err.find("resampling remaining links"), std::string::npos);
  EXPECT_EQ(parse_wav(read_bytes(dir.file("a.wav"))).rate, 48000u);
  // An explicit rate: no warning at all.
  auto forced = ravelin({"--rate", "16000", dir.file("in.opus"), dir.file("b.wav")});
  EXPECT_EQ(forced.err.find("Warning"), std::string::npos);
  // Standard input cannot look ahead: the second link warns once and keeps the first's rate.
  auto piped = ravelin_piped({"-", dir.file("c.wav")}, dir.file("in.opus"));
  EXPECT_EQ(piped.status, 0);
  const std::string warning =
      "Warning: input sampling rate changed in a chained stream: resampling remaining links to "
      "16000. Use --rate to override.\n";
  const size_t first = piped.err.find(warning);
  EXPECT_NE(first, std::string::npos) << piped.err;
  // The second search starts one character past the first hit, so it finds only a repeat. If the
  // warning is missing altogether, first + 1 wraps to 0 and this check passes, which leaves the
  // check above to report it.
  EXPECT_EQ(piped.err.find(warning, first + 1), std::string::npos);
  const WavInfo info = parse_wav(read_bytes(dir.file("c.wav")));
  EXPECT_EQ(info.rate, 16000u);
  // The 44100 label on the second link changes no length: both links hold 9600 frames at 48 kHz,
  // so each gives 3200.
  EXPECT_EQ(info.frames_in_file(), 6400u);
}

// Three seconds with one fault in the middle: what is said, how the run ends, and what is kept.
struct DamageCase {
  const char* name;
  fixtures::Damage damage;
  int status;
  const char* message;  // in standard error
  bool goes_on;         // decoding goes past the fault to the end
};

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

class DamageRun : public ::testing::TestWithParam<DamageCase> {};

// Whatever the fault, the header must agree with the bytes on disk, so an aborted run still has to
// finish its file.
TEST_P(DamageRun, ReportsAndLeavesAValidFile) {
  const DamageCase& c = GetParam();
  TempDir dir;
  fixtures::LinkSpec link = link_of(1, 48000 * 3);
  link.damage = c.damage;
  fixtures::write_opus_file(dir.file("in.opus"), link);
  const auto result = ravelin({"--rate", "16000", dir.file("in.opus"), dir.file("o.wav")});
  EXPECT_EQ(result.status, c.status);
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  // Compares two truth values, so the closing message must appear when decoding goes on and must
  // be absent when the run aborts.
  EXPECT_EQ(result.err.find("Decoding complete.") != std::string::npos, c.goes_on) << result.err;
  const WavInfo info = parse_wav(read_bytes(dir.file("o.wav")));
  EXPECT_TRUE(info.sizes_match_file());
  // Only the run that goes on has known bounds. Three seconds make 48000 frames at 16 kHz, and a
  // missing page must cost some of them. How much precedes a corrupt packet is not checked.
  if (c.goes_on) {
    // Past the hole, but not all of it.
    EXPECT_GT(info.frames_in_file(), 16000u);
    EXPECT_LT(info.frames_in_file(), 48000u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamageRun,
    ::testing::Values(DamageCase{"HoleWarnsAndDecodingGoesOn", fixtures::Damage::missing_page, 0,
                                 "Warning: Hole in data.\n", true},
                      DamageCase{"CorruptPacketIsADecodingError", fixtures::Damage::corrupt_packet,
                                 1, "Decoding error.\n", false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// ---- Streams and shared values ----------------------------------------------------------------

TEST(Streams, StandardInputAndStandardOutput) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), link_of(2, 48000));
  const auto raw = ravelin_piped({"--quiet", "--rate", "16000", "-", "-"}, dir.file("in.opus"));
  EXPECT_EQ(raw.status, 0);
  // 16000 frames, two channels, two bytes each: 64000 bytes with no header, although no output
  // name says so.
  EXPECT_EQ(raw.out.size(), 16000u * 2 * 2);
  // With --quiet and nothing wrong, standard error stays empty, so samples and messages can't have
  // been mixed.
  EXPECT_TRUE(raw.err.empty());
  // With --force-wav to a file that is standard output, the sizes are patched.
  const auto wav = ravelin({"--quiet", "--force-wav", "--rate", "16000", dir.file("in.opus"), "-"});
  EXPECT_EQ(wav.status, 0);
  const WavInfo info = parse_wav(std::vector<unsigned char>(wav.out.begin(), wav.out.end()));
  EXPECT_TRUE(info.sizes_match_file());
}

// A pipe can't seek back to the header, so the sizes written at the start stay as they were. The
// samples are complete all the same.
TEST(Streams, WavToAPipeKeepsPlaceholdersAndWarns) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), link_of(1, 4800));
  const auto result = run_program(
      RAVELIN_PATH, {"--quiet", "--force-wav", "--rate", "16000", dir.file("in.opus"), "-"},
      {.stdout_as_pipe = true});
  ASSERT_EQ(result.status, 0) << result.err;
  const WavInfo info = parse_wav(std::vector<unsigned char>(result.out.begin(), result.out.end()));
  EXPECT_EQ(info.riff_size, 0x7FFFFFFFu);
  EXPECT_EQ(info.data_size, 0x7FFFFFFFu);
  // Counted from the bytes that arrived and not from the header, whose size field is a placeholder
  // here: 4800 / 3 = 1600.
  EXPECT_EQ(info.frames_in_file(), 1600u);
  // The warning comes through despite --quiet, and it is the only text printed.
  EXPECT_EQ(result.err,
            "Warning: Cannot update audio size in output file; size will be incorrect.\n");
}

TEST(SharedValues, TotalAndDecodedSamples) {
  TempDir dir;
  fixtures::LinkSpec first = link_of(1, 30000);
  first.pre_skip = 312;
  fixtures::write_opus_file(dir.file("in.opus"), {first, link_of(1, 10000)});
  ASSERT_EQ(
      decode_in_process({"--quiet", "--rate", "16000", dir.file("in.opus"), dir.file("o.wav")}), 0);
  // The total covers the first link only and includes its pre-skip: 30000 + 312 = 30312. The
  // decoded count runs over both links without pre-skip, so it can end above the total, and a
  // reader of the two must allow for that.
  EXPECT_EQ(progress_total_samples.load(), 30000 + 312);
  EXPECT_EQ(progress_decoded_samples.load(), 40000);
  // Standard input from a pipe cannot seek: the total is unknown.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::vector<unsigned char> data = read_bytes(dir.file("in.opus"));
  // The writer needs its own thread: a pipe holds a limited amount, and a larger file would block
  // write before decoder_main, on this thread, began to read.
  std::thread feeder([&] {
    size_t sent = 0;
    // write may accept only part of the data, so the loop goes on from the number of bytes already
    // sent.
    while (sent < data.size()) {
      const ssize_t n = write(fds[1], data.data() + sent, data.size() - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    // Closing the write end is what gives the decoder its end of file. Left open, the read would
    // wait for ever.
    close(fds[1]);
  });
  // Descriptor 0 belongs to the whole test process. It is kept here and put back below so that
  // later tests find their standard input unchanged.
  const int saved = dup(0);
  dup2(fds[0], 0);
  close(fds[0]);
  // Must run in this process, because the values checked below are its own globals.
  EXPECT_EQ(decode_in_process({"--quiet", "--rate", "16000", "-", dir.file("p.wav")}), 0);
  feeder.join();
  dup2(saved, 0);
  close(saved);
  // -1 stands for an unknown total, and it also shows that the 30312 of the earlier run was
  // replaced.
  EXPECT_EQ(progress_total_samples.load(), -1);
  EXPECT_EQ(progress_decoded_samples.load(), 40000);
}

TEST(Stop, ClearingTheFlagEndsTheRunWithAValidFile) {
  TempDir dir;
  // Two minutes of audio leave plenty to decode when the flag is cleared, so the stop falls inside
  // the run and not after its natural end.
  fixtures::LinkSpec link = link_of(2, 48000 * 120);
  link.frame_ms = 60.0;
  link.bitrate = 24000;
  fixtures::write_opus_file(dir.file("in.opus"), link);
  // An earlier run in this process leaves its count behind. Without the reset the wait below could
  // pass on that old value and stop the run before it had decoded anything.
  progress_decoded_samples.store(0);
  int status = -1;
  std::thread run([&] {
    status = decode_in_process({"--rate", "16000", dir.file("in.opus"), dir.file("o.wav")});
  });
  while (progress_decoded_samples.load() < 48000 * 2) std::this_thread::yield();
  conversion_active.store(false);
  // status is a plain int written by the other thread, so it may be read only after the join.
  run.join();
  // Raised again only once the run is over, since doing it earlier could let the decoder miss the
  // stop. Later tests in this process also need the flag set.
  conversion_active.store(true);
  EXPECT_EQ(status, 0);
  const WavInfo info = parse_wav(read_bytes(dir.file("o.wav")));
  ASSERT_TRUE(info.valid);
  EXPECT_TRUE(info.sizes_match_file());
  // The wait ended at 96000 decoded samples or more, which is at least 32000 frames at 16 kHz. The
  // bound below lies under the full 1920000, so the run did end early.
  EXPECT_GT(info.frames_in_file(), 16000u * 2 - 1);
  EXPECT_LT(info.frames_in_file(), 16000u * 100);
  // A stop still drains the resampler: every decoded sample is in the file, with the usual
  // rounding down by three.
  EXPECT_EQ(info.frames_in_file(), static_cast<size_t>(progress_decoded_samples.load() / 3));
}

// A stopped run leaves its progress line open; the next run in the same process ends it before
// its first message.
TEST(Stop, TheNextRunsFirstMessageStartsALineOfItsOwn) {
  TempDir dir;
  fixtures::LinkSpec link = link_of(1, 48000 * 60);
  link.frame_ms = 60.0;
  fixtures::write_opus_file(dir.file("in.opus"), link);
  // Text still buffered for the real standard error is flushed first, or it would end up in the
  // log file.
  std::fflush(stderr);
  const int saved = dup(2);
  const int log = open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(log, 0);
  dup2(log, 2);
  close(log);
  progress_decoded_samples.store(0);
  // No --quiet here: the test needs a progress line to be on screen when the run is stopped.
  std::thread run([&] { decode_in_process({dir.file("in.opus"), dir.file("o.wav")}); });
  while (progress_decoded_samples.load() < 48000 * 2) std::this_thread::yield();
  conversion_active.store(false);
  run.join();
  conversion_active.store(true);
  // A missing input fails at once, which makes its message the first output of the second run.
  decode_in_process({dir.file("missing.opus"), dir.file("p.wav")});
  std::fflush(stderr);
  // Standard error is restored before the assertions below, so an early return from one of them
  // can't leave it pointing at the log.
  dup2(saved, 2);
  close(saved);
  const std::string err = test_support::read_text(dir.file("err.txt"));
  const size_t at = err.find("Failed to open");
  ASSERT_NE(at, std::string::npos) << err;
  // Looks backwards from the message for a progress line. Without one, the newline check would
  // prove nothing. A hit also means that at is above 0, so err[at - 1] is in range.
  ASSERT_NE(err.rfind("\r[", at), std::string::npos) << err;
  EXPECT_EQ(err[at - 1], '\n') << err;
}

// ---- Gain and channel order -------------------------------------------------------------------

double rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  // An empty vector gives 0/0, which is not a number, and the EXPECT_NEAR that uses the ratio then
  // fails.
  return std::sqrt(sum / static_cast<double>(s.size()));
}

// Both runs switch dither off, so the gain is the only difference between the files. The ratio of
// the two levels is near 0.501 for -6 dB, and the level of the source itself cancels out.
TEST(Gain, ManualGainScalesTheOutput) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), link_of(1, 48000));
  ASSERT_EQ(ravelin({"--quiet", "--no-dither", dir.file("in.opus"), dir.file("a.wav")}).status, 0);
  ASSERT_EQ(
      ravelin({"--quiet", "--no-dither", "--gain", "-6", dir.file("in.opus"), dir.file("b.wav")})
          .status,
      0);
  const auto a = read_bytes(dir.file("a.wav"));
  const auto b = read_bytes(dir.file("b.wav"));
  const double ratio = rms(test_support::wav_samples16(b, parse_wav(b))) /
                       rms(test_support::wav_samples16(a, parse_wav(a)));
  // -1536/256 dB exactly: 10^(-6/20).
  EXPECT_NEAR(ratio, std::pow(10.0, -6.0 / 20.0), 0.002);
}

TEST(ChannelOrder, SixChannelsAreReorderedForWavOnly) {
  TempDir dir;
  fixtures::LinkSpec link = link_of(6, 4800);
  link.signal.amplitude = 0.2;
  fixtures::write_opus_file(dir.file("in.opus"), link);
  ASSERT_EQ(ravelin({"--quiet", "--no-dither", dir.file("in.opus"), dir.file("o.wav")}).status, 0);
  // The same input written raw keeps the decoder's channel order, which makes it the reference for
  // the WAV file.
  ASSERT_EQ(ravelin({"--quiet", "--no-dither", dir.file("in.opus"), dir.file("o.raw")}).status, 0);
  const auto wav_bytes = read_bytes(dir.file("o.wav"));
  const WavInfo info = parse_wav(wav_bytes);
  // 40 bytes is the extensible form of the format chunk, the one with room for a channel mask.
  // 0x3F sets its six lowest bits, one speaker for each channel.
  EXPECT_EQ(info.format_size, 40u);
  EXPECT_EQ(info.channel_mask, 0x3Fu);
  const std::vector<int16_t> wav = test_support::wav_samples16(wav_bytes, info);
  const auto raw_bytes = read_bytes(dir.file("o.raw"));
  std::vector<int16_t> raw(raw_bytes.size() / 2);
  std::memcpy(raw.data(), raw_bytes.data(), raw_bytes.size());
  ASSERT_EQ(wav.size(), raw.size());
  // Indexed by WAV position, giving the raw position: WAV slot 3, the LFE, takes raw channel 5,
  // and slots 1 and 2 swap centre and front right.
  const int from[6] = {0, 2, 1, 5, 3, 4};  // FL C FR RL RR LFE -> FL FR C LFE RL RR
  size_t differing_channels = 0;
  for (size_t f = 0; f < raw.size() / 6; ++f) {
    for (int k = 0; k < 6; ++k) ASSERT_EQ(wav[f * 6 + k], raw[f * 6 + from[k]]) << f << " " << k;
    // Counts the frames in which centre and front right differ. If the two were alike, swapping
    // them would go unnoticed by the loop above.
    differing_channels += raw[f * 6 + 1] != raw[f * 6 + 2];
  }
  EXPECT_GT(differing_channels, 0u);  // the channels really differ, so the order is visible
}

}  // namespace
