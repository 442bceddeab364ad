// A run's own message channel: its receiver gets exactly what the run wrote to standard error,
// byte for byte, and nothing another thread wrote meanwhile; with it, why the run failed (from
// the stream library's open error and the system's errno) and whether it passed over damage.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "bad_inputs.h"
#include "decoder_main.h"
#include "opus_fixtures.h"
#include "temp_dir.h"

namespace {

using test_support::TempDir;

// Everything a run handed its receiver.
class Heard final : public RunMessageReceiver {
 public:
  // A report may come in several calls, so the pieces are joined in order; the tests compare the
  // joined text with the whole of the file.
  void message(std::string_view text) override { said.append(text); }
  void failed(RunFailure why, int error) override {
    // Counted as well as stored, so a test can tell a run that gave no reason from one that gave
    // kOther, and notice a second call that would overwrite the first.
    ++reasons;
    reason = why;
    system_error = error;
  }
  void damage_passed_over() override { ++damage; }

  std::string said;
  int reasons = 0;
  RunFailure reason = RunFailure::kOther;
  int system_error = 0;
  int damage = 0;
};

// Sends standard error (fd 2) to a file until finish().
class StandardErrorFile {
 public:
  explicit StandardErrorFile(const std::string& path) : path_(path) {
    // Text still buffered belongs to the old target and has to leave before fd 2 changes.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    // fd 2 now refers to the open file by itself, so this second descriptor is no longer needed.
    close(file);
  }
  ~StandardErrorFile() { finish(); }
  std::string finish() {
    // saved_ doubles as the flag for an active redirection. The destructor calls finish() again
    // after a test has done so; with saved_ at -1 that call only rereads the file.
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
    return test_support::read_text(path_);
  }

 private:
  std::string path_;
  int saved_ = -1;
};

// Takes args by value because argv needs writable strings that live until decoder_main returns.
int run_with(Heard& heard, std::vector<std::string> args) {
  args.insert(args.begin(), "ravelin");
  std::vector<char*> argv;
  // Pointers are taken only after the insert above, which moves the strings and would leave
  // earlier pointers dangling.
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null is not counted in argc: four arguments give argc 5 and six entries in argv.
  argv.push_back(nullptr);
  return decoder_main(static_cast<int>(args.size()), argv.data(), heard);
}

fixtures::LinkSpec short_link(int channels = 1, int64_t frames = 9600) {
  fixtures::LinkSpec link;
  link.channels = channels;
  link.frames = frames;
  link.complexity = 0;
  // The ARTIST value holds a raw escape byte, so a report that shows comments has a control
  // character to deal with.
  link.comments = {"TITLE=a note", "ARTIST=\x1b[31mred"};
  return link;
}

struct ReasonRow {
  const char* name;
  // Makes the input in the folder and returns the input and output names.
  std::function<std::pair<std::string, std::string>(const TempDir&)> make;
  int status;
  std::optional<RunFailure> reason;  // nullopt: no reason is given
  // Compared only when a reason is expected; 0 stands for a failure that carries no errno.
  int system_error;
  int damage;  // gaps passed over
};

std::function<std::pair<std::string, std::string>(const TempDir&)> bytes(
    std::function<std::vector<unsigned char>()> make) {
  // Captures make by value, since the row outlives this call. The bytes are produced when the test
  // runs, not when the table is built.
  return [make](const TempDir& dir) {
    fixtures::write_bytes(dir.file("in.opus"), make());
    return std::make_pair(dir.file("in.opus"), dir.file("in.wav"));
  };
}

// An empty output means in.wav beside the input. A fixed path replaces it where the target
// matters, as with /dev/full, which can be opened but fails writes with ENOSPC.
std::function<std::pair<std::string, std::string>(const TempDir&)> opus(fixtures::LinkSpec link,
                                                                        std::string output = "") {
  return [link, output](const TempDir& dir) {
    fixtures::write_opus_file(dir.file("in.opus"), link);
    return std::make_pair(dir.file("in.opus"), output.empty() ? dir.file("in.wav") : output);
  };
}

fixtures::LinkSpec damaged(fixtures::Damage damage) {
  fixtures::LinkSpec link = short_link(1, 48000);
  link.damage = damage;
  return link;
}

fixtures::LinkSpec newer_version() {
  fixtures::LinkSpec link = short_link();
  // OpusHead keeps the major version in the upper four bits, so 16 is the lowest value whose major
  // version is not 0.
  link.version = 16;
  return link;
}

fixtures::LinkSpec ten_channels() {
  fixtures::LinkSpec link = short_link(10);
  // Mapping families 0 and 1 stop at two and eight channels, so ten channels need another family
  // for the header to be valid.
  link.mapping_family = 255;
  return link;
}

std::vector<ReasonRow> reason_rows() {
  return {
      {"Clean", opus(short_link()), 0, std::nullopt, 0, 0},
      {"HoleIsDamagePassedOver", opus(damaged(fixtures::Damage::missing_page)), 0, std::nullopt, 0,
       1},
      {"NoSuchFile",
       [](const TempDir& dir) { return std::make_pair(dir.file("gone.opus"), dir.file("o.wav")); },
       1, RunFailure::kInputUnreadable, ENOENT, 0},
      {"Folder",
       [](const TempDir& dir) {
         std::filesystem::create_directory(dir.file("x.opus"));
         return std::make_pair(dir.file("x.opus"), dir.file("x.wav"));
       },
       1, RunFailure::kInputUnreadable, EISDIR, 0},
      {"TextFile", bytes([] {
         return std::vector<unsigned char>{'h', 'i', '\n'};
       }),
       1, RunFailure::kNotOggOpus, 0, 0},
      {"EmptyFile", bytes([] { return std::vector<unsigned char>(); }), 1, RunFailure::kNotOggOpus,
       0, 0},
      {"VorbisLikeOgg", bytes([] { return fixtures::foreign_ogg_stream(); }), 1,
       RunFailure::kNotOggOpus, 0, 0},
      // The channel count of the OpusHead (byte 9) set to 0.
      {"DamagedHeader",
       bytes([] { return fixtures::with_page_byte(fixtures::make_opus(short_link()), 0, 9, 0); }),
       1, RunFailure::kDamagedHeader, 0, 0},
      {"NewerVersion", opus(newer_version()), 1, RunFailure::kUnsupportedVersion, 0, 0},
      {"TenChannels", opus(ten_channels()), 1, RunFailure::kUnsupportedFeature, 0, 0},
      {"CorruptPacket", opus(damaged(fixtures::Damage::corrupt_packet)), 1,
       RunFailure::kDamagedAudio, 0, 0},
      {"OutputIsTheInput",
       [](const TempDir& dir) {
         fixtures::write_opus_file(dir.file("in.opus"), short_link());
         // The two names differ but lead to the same file, so comparing the paths as text would
         // not find the clash.
         std::filesystem::create_symlink(dir.file("in.opus"), dir.file("in.wav"));
         return std::make_pair(dir.file("in.opus"), dir.file("in.wav"));
       },
       1, RunFailure::kOutputIsInput, 0, 0},
      {"OutputIsAFolder",
       [](const TempDir& dir) {
         fixtures::write_opus_file(dir.file("in.opus"), short_link());
         std::filesystem::create_directory(dir.file("in.wav"));
         return std::make_pair(dir.file("in.opus"), dir.file("in.wav"));
       },
       1, RunFailure::kOutputUnwritable, EISDIR, 0},
      {"DiskFull", opus(short_link(), "/dev/full"), 1, RunFailure::kOutputUnwritable, ENOSPC, 0},
  };
}

// ctest names the rows by name, not by their bytes.
void PrintTo(const ReasonRow& row, std::ostream* out) {
  *out << row.name;
}

class RunReasons : public ::testing::TestWithParam<ReasonRow> {};

TEST_P(RunReasons, TheReceiverHearsWhatStandardErrorGotAndWhy) {
  const ReasonRow& row = GetParam();
  TempDir dir;
  const auto [input, output] = row.make(dir);
  Heard heard;
  // Redirected after the input is made, so the file holds nothing written while making the
  // fixture.
  StandardErrorFile standard_error(dir.file("stderr.txt"));
  const int status = run_with(heard, {"--rate", "16000", input, output});
  // Puts standard error back before the checks and gives them the text to show on failure.
  const std::string written = standard_error.finish();

  EXPECT_EQ(status, row.status) << written;
  EXPECT_EQ(heard.said, written);
  if (row.reason) {
    EXPECT_EQ(heard.reasons, 1);
    EXPECT_EQ(static_cast<int>(heard.reason), static_cast<int>(*row.reason)) << written;
    EXPECT_EQ(heard.system_error, row.system_error) << std::strerror(heard.system_error);
  } else {
    EXPECT_EQ(heard.reasons, 0) << static_cast<int>(heard.reason);
  }
  // Checked for failing and succeeding rows alike: a missing page gives status 0, no reason and a
  // count of 1.
  EXPECT_EQ(heard.damage, row.damage);
}

// The row name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, RunReasons, ::testing::ValuesIn(reason_rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// The run's link report, progress line and end reach the receiver as written, pieces and all.
TEST(RunMessages, ALoudRunsReportAndProgressReachTheReceiverByteForByte) {
  TempDir dir;
  fixtures::LinkSpec link = short_link(2, 3 * 48000);
  // The description has a line break in it; the final comparison covers however the report writes
  // it.
  link.comments.push_back(fixtures::picture_comment({.description = "cover\nart"}));
  fixtures::write_opus_file(dir.file("in.opus"), link);
  Heard heard;
  StandardErrorFile standard_error(dir.file("stderr.txt"));
  EXPECT_EQ(run_with(heard, {dir.file("in.opus"), dir.file("in.wav")}), 0);
  const std::string written = standard_error.finish();
  EXPECT_NE(written.find("Encoded with veltrane fixtures\n"), std::string::npos) << written;
  // The doubled backslash makes this search for the printed characters \x1b, not for the escape
  // byte itself.
  EXPECT_NE(written.find("\\x1b[31mred"), std::string::npos) << written;
  EXPECT_NE(written.find("Decoding complete."), std::string::npos) << written;
  EXPECT_EQ(heard.said, written);
}

// Another thread writing to standard error during the run: the file gets both, the receiver
// only the run's own words.
TEST(RunMessages, AnotherThreadsWritingNeverReachesTheReceiver) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), damaged(fixtures::Damage::missing_page));
  Heard heard;
  StandardErrorFile standard_error(dir.file("stderr.txt"));
  std::atomic<bool> speaking{true};
  std::atomic<int> spoken{0};
  std::thread other([&] {
    // The second condition makes the thread write at least one line even if all the runs end
    // before it starts.
    while (speaking.load() || spoken.load() == 0) {
      std::fprintf(stderr, "other thread\n");
      spoken.fetch_add(1);
      std::this_thread::yield();
    }
  });
  // Several runs, so that the other thread's lines fall in the middle of some.
  for (int run = 0; run < 5; ++run)
    EXPECT_EQ(run_with(heard, {"--quiet", dir.file("in.opus"), dir.file("in.wav")}), 0);
  speaking.store(false);
  // Joined before finish(), so no line lands on the restored standard error and the thread's
  // references to locals stay valid.
  other.join();
  const std::string written = standard_error.finish();
  // Only presence is checked, as the number and position of these lines depend on scheduling.
  EXPECT_NE(written.find("other thread\n"), std::string::npos);
  std::string five_runs;
  for (int run = 0; run < 5; ++run) five_runs += "Warning: Hole in data.\n";
  // One Heard collects all five runs. With --quiet each adds just its hole warning, so the whole
  // text can be predicted.
  EXPECT_EQ(heard.said, five_runs);
  EXPECT_EQ(heard.damage, 5);
}

// A run without a receiver on a thread that had one before: nothing reaches the old receiver.
TEST(RunMessages, TheReceiverHearsOnlyTheCallItWasGivenFor) {
  TempDir dir;
  Heard heard;
  StandardErrorFile standard_error(dir.file("stderr.txt"));
  run_with(heard, {dir.file("gone.opus"), dir.file("o.wav")});
  const std::string first = heard.said;
  std::string gone = dir.file("gone2.opus");
  std::string out = dir.file("o.wav");
  // An array, not a literal, because argv takes pointers to writable characters.
  char program[] = "ravelin";
  char* argv[] = {program, gone.data(), out.data(), nullptr};
  // This run fails too, so it has something to report that could reach the old receiver.
  EXPECT_EQ(decoder_main(3, argv), 1);
  standard_error.finish();
  EXPECT_EQ(heard.said, first);
  // Shows that the first run was heard, so the comparison above is not between two empty strings.
  EXPECT_EQ(first, "Failed to open '" + dir.file("gone.opus") + "'.\n");
}

}  // namespace
