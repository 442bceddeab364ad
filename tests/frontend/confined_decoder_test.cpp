// The worker's decoding process, with the real programs: it runs confined, what a hostile
// recording would try is refused or ends that process only, a crash fails its file alone, and a
// batch's WAVs are the bytes the engine makes in the worker's own process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch_recordings.h"
#include "decoder_main.h"
#include "decoder_process.h"
#include "dither.h"
#include "opus_fixtures.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::run_program;
using test_support::RunOptions;
using test_support::RunResult;
using test_support::TempDir;
using test_support::write_text;

using fixtures::five_recordings;
using fixtures::link;
using fixtures::Recording;
using fixtures::wav_of;
using fixtures::write_recordings;

// The worker program's batch over `names` in `folder`, as the window converts a drop.
RunResult convert_batch(const std::string& program, const fs::path& folder,
                        const std::vector<std::string>& names,
                        const std::vector<std::string>& environment = {}) {
  std::vector<std::string> arguments = {"batch"};
  for (const std::string& name : names) arguments.push_back((folder / name).string());
  RunOptions options;
  options.working_directory = folder.string();
  if (!environment.empty()) options.environment = test_support::environment_with(environment);
  return run_program(program, arguments, options);
}

// Each file decoded in this process, one after another, as the worker did before it had a
// decoding process: one dither generator from the process's start value, continued.
void decode_in_this_process(const fs::path& folder, const std::vector<Recording>& recordings) {
  dither_noise_seed = 22222;
  for (const Recording& recording : recordings) {
    std::string input = (folder / recording.name).string();
    std::string output = wav_of(folder, recording.name);
    char program[] = "Veltrane";
    char rate_option[] = "--rate";
    char rate[] = "16000";
    char* arguments[] = {program, rate_option, rate, input.data(), output.data(), nullptr};
    class Quiet final : public RunMessageReceiver {
      void message(std::string_view) override {}
      void failed(RunFailure, int) override {}
      void damage_passed_over() override {}
    } quiet;
    decoder_main(5, arguments, quiet, RunSetup{.output_name_made = true});
  }
}

TEST(ConfinedDecoder, BatchWavsAreTheBytesOfTheEngineInOneProcess) {
  const TempDir confined;
  const TempDir in_process;
  const std::vector<Recording> recordings = five_recordings();
  write_recordings(confined.path(), recordings);
  write_recordings(in_process.path(), recordings);
  std::vector<std::string> names;
  for (const Recording& recording : recordings) names.push_back(recording.name);

  const RunResult batch = convert_batch(WORKER_SCENARIOS_PATH, confined.path(), names);
  ASSERT_EQ(batch.status, 0) << batch.err;
  decode_in_this_process(in_process.path(), recordings);
  for (const Recording& recording : recordings) {
    const std::vector<unsigned char> wav = read_bytes(wav_of(confined.path(), recording.name));
    ASSERT_GT(wav.size(), 44u) << recording.name;
    EXPECT_TRUE(wav == read_bytes(wav_of(in_process.path(), recording.name))) << recording.name;
  }
}

// The decoding process of `parent`, once it has one; -1 if none comes within a minute.
pid_t decoding_child_of(pid_t parent) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < give_up) {
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream status(entry.path() / "status");
      std::string line;
      bool ours = false;
      bool child = false;
      while (std::getline(status, line)) {
        if (line == "Name:\tveltrane-decode") ours = true;
        if (line == "PPid:\t" + std::to_string(parent)) child = true;
      }
      if (ours && child) return static_cast<pid_t>(std::stol(name));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

// A program that decodes through a decoding process, and its arguments around the input.
struct Decoding {
  const char* name;
  const char* program;
  std::vector<std::string> before_input;
  std::vector<std::string> after_input;
};

void PrintTo(const Decoding& decoding, std::ostream* out) {
  *out << decoding.name;
}

class DecodingProgram : public testing::TestWithParam<Decoding> {};

// Its decoding process's status while it decodes: filtered, with no new privileges, in each of
// its threads.
TEST_P(DecodingProgram, DecodesUnderTheFilterWithNoNewPrivileges) {
  const Decoding decoding = GetParam();
  const TempDir folder;
  // Long enough to be looked at while it converts.
  fixtures::LinkSpec long_one = link(1, 48000 * 120, fixtures::SignalKind::sine);
  long_one.bitrate = 8000;
  long_one.complexity = 0;
  long_one.frame_ms = 60.0;
  fixtures::write_opus_file(folder.file("long.opus"), long_one);
  std::vector<std::string> arguments = decoding.before_input;
  arguments.push_back(folder.file("long.opus"));
  for (const std::string& argument : decoding.after_input)
    arguments.push_back(folder.file(argument));
  pid_t parent = -1;
  const std::array<test_support::detail::StreamSetup, 3> streams = {
      test_support::detail::file_stream("/dev/null", O_RDONLY),
      test_support::detail::file_stream("/dev/null", O_WRONLY),
      test_support::detail::file_stream("/dev/null", O_WRONLY)};
  ASSERT_EQ(
      test_support::detail::spawn(decoding.program, arguments, test_support::environment_with({}),
                                  std::nullopt, streams, &parent),
      0);
  const pid_t child = decoding_child_of(parent);
  ASSERT_GT(child, 0);
  // Every thread of it, once its channel's reader runs beside the decode: the confinement must
  // hold for both.
  const fs::path tasks = "/proc/" + std::to_string(child) + "/task";
  std::vector<std::string> statuses;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // Two threads or more (a sanitizer's run-time adds its own), each seen once all were there.
  const auto both_seen = [&] {
    if (statuses.size() < 2) return false;
    const std::string threads = "\nThreads:\t" + std::to_string(statuses.size()) + "\n";
    for (const std::string& status : statuses) {
      if (status.find(threads) == std::string::npos) return false;
    }
    return true;
  };
  while (!both_seen() && std::chrono::steady_clock::now() < give_up) {
    std::vector<fs::path> listed;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error))
      listed.push_back(task.path() / "status");
    statuses.clear();
    for (const fs::path& status : listed) statuses.push_back(test_support::read_text(status));
  }
  kill(parent, SIGKILL);
  test_support::detail::wait_for(parent);
  ASSERT_TRUE(both_seen());
  for (const std::string& status : statuses) {
    EXPECT_NE(status.find("\nSeccomp:\t2\n"), std::string::npos) << status;
    EXPECT_NE(status.find("\nNoNewPrivs:\t1\n"), std::string::npos) << status;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, DecodingProgram,
    testing::Values(Decoding{"window_worker", WORKER_SCENARIOS_PATH, {"batch"}, {}},
                    Decoding{
                        "ravelin", RAVELIN_PATH, {"--quiet", "--rate", "16000"}, {"long.wav"}}),
    [](const testing::TestParamInfo<Decoding>& info) { return std::string(info.param.name); });

// A hostile file's attempt and what must come of it.
struct Attempt {
  const char* action;
  bool ends_the_process;  // false: refused, and the file converts as any other
  // The process told its parent a lie, which ended it: no fault, so no dump.
  bool lies = false;
};

// Its action, not its bytes, in a failure's message.
void PrintTo(const Attempt& attempt, std::ostream* out) {
  *out << attempt.action;
}

class HostileRecording : public testing::TestWithParam<Attempt> {};

// The test build of the decoding process, beside a copy of the worker program in a folder of its
// own: the program finds it there as the window finds the shipped one.
TEST_P(HostileRecording, IsRefusedOrEndsOnlyItsOwnProcess) {
  const Attempt attempt = GetParam();
  const TempDir programs;
  const std::string worker = programs.file("worker_scenarios");
  fs::copy_file(WORKER_SCENARIOS_PATH, worker);
  fs::copy_file(HOSTILE_DECODER_PATH, programs.file("veltrane-decoder"));

  const TempDir home;
  const std::string secret = home.file("id_ed25519");
  write_text(secret, "-----BEGIN OPENSSH PRIVATE KEY----- secret\n");

  const std::string hostile = std::string("hostile-") + attempt.action + ".opus";
  SCOPED_TRACE(hostile);
  const std::vector<Recording> recordings = {
      {"older.opus", {link(2, 24000, fixtures::SignalKind::music)}},
      {"", {link(2, 48000, fixtures::SignalKind::speech)}},
      {"next.opus", {link(1, 48000, fixtures::SignalKind::noise)}},
  };
  const TempDir folder;
  const TempDir reference;
  std::vector<Recording> named = recordings;
  named[1].name = hostile.c_str();
  write_recordings(folder.path(), named);
  write_recordings(reference.path(), named);
  // An older WAV at the hostile file's name, which a crash must leave as it was.
  const std::vector<unsigned char> older = fixtures::make_opus(recordings[0].links);
  fixtures::write_bytes(wav_of(folder.path(), hostile), older);

  const RunResult run = convert_batch(worker, folder.path(), {"older.opus", hostile, "next.opus"},
                                      {"VELTRANE_TEST_SECRET=" + secret});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(folder.file("hostile-planted")));
  EXPECT_EQ(run.err.find("the decoder got out"), std::string::npos) << run.err;

  // What the same files make without the attempt; a file that ended its process is left out,
  // as the generator continues from the last file that finished.
  std::vector<std::string> reference_names = {"older.opus", hostile, "next.opus"};
  if (attempt.ends_the_process) reference_names.erase(reference_names.begin() + 1);
  ASSERT_EQ(convert_batch(WORKER_SCENARIOS_PATH, reference.path(), reference_names).status, 0);

  for (const char* name : {"older.opus", "next.opus"}) {
    EXPECT_TRUE(read_bytes(wav_of(folder.path(), name)) ==
                read_bytes(wav_of(reference.path(), name)))
        << name;
  }
  if (attempt.ends_the_process) {
    EXPECT_TRUE(read_bytes(wav_of(folder.path(), hostile)) == older);
    // The last word counts it among the failures; the details name it with the reason.
    EXPECT_NE(run.out.find("last 1 of 3 files could not be converted"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("details " + folder.file(hostile)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("The decoder stopped on this file"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("was left as it was"), std::string::npos) << run.out;
  } else {
    EXPECT_TRUE(read_bytes(wav_of(folder.path(), hostile)) ==
                read_bytes(wav_of(reference.path(), hostile)));
    EXPECT_EQ(run.out.find("could not be converted"), std::string::npos) << run.out;
  }
  // A process that ended left one dump, in the worker's dump folder (beside it, as it may write
  // there); one that refused left none. A sanitizer's run-time takes faults and filtered calls
  // its own way.
#if !defined(VELTRANE_SANITIZED)
  std::vector<std::string> dumps;
  for (const fs::directory_entry& entry : fs::directory_iterator(programs.path())) {
    if (entry.path().extension() == ".dmp") dumps.push_back(entry.path().string());
  }
  const bool faulted = attempt.ends_the_process && !attempt.lies;
  ASSERT_EQ(dumps.size(), faulted ? 1u : 0u);
  if (faulted) {
    const std::vector<unsigned char> dump = read_bytes(dumps[0]);
    ASSERT_GT(dump.size(), 32u);
    EXPECT_EQ(std::string(dump.begin(), dump.begin() + 4), "MDMP");
    EXPECT_EQ(fs::status(dumps[0]).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
#endif
  // Nothing but the WAVs was made beside the recordings.
  size_t entries = 0;
  for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
    ++entries;
  EXPECT_EQ(entries, 6u);
}

// The lies (hostile_lies.h): each record the process sends is checked, and its end against the
// file it wrote; a lie fails its file as a crash would.
INSTANTIATE_TEST_SUITE_P(
    Attempts, HostileRecording,
    testing::Values(Attempt{"read", false}, Attempt{"write", false}, Attempt{"socket", true},
                    Attempt{"shell", true}, Attempt{"fault", true}, Attempt{"lie-seed", true, true},
                    Attempt{"lie-count", true, true}, Attempt{"lie-enum", true, true},
                    Attempt{"lie-cut", true, true}, Attempt{"lie-number", true, true}),
    [](const testing::TestParamInfo<Attempt>& info) {
      std::string name = info.param.action;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

}  // namespace

namespace {

// What a run through a decoding process said and came to, and a moment to stop or abandon it:
// once its progress shows `after_frames` decoded, or before it starts with 0.
class RunWatcher final : public RunMessageReceiver, public RelayedRunEvents {
 public:
  enum class Action { kNone, kStop, kAbandon };
  RunWatcher(Action action, int64_t after_frames) : action_(action), after_(after_frames) {}

  void message(std::string_view text) override { text_ += text; }
  void failed(RunFailure reason, int) override {
    if (!reason_) reason_ = reason;
  }
  void damage_passed_over() override {}
  void older_file_kept() override { older_kept_ = true; }
  void process_text(std::string_view) override {}
  void progress(int64_t decoded, int64_t) override {
    if (run_ != nullptr && decoded >= after_) act();
  }

  // Runs `arguments`' files through `process` from `seed`.
  int run(DecoderProcess& process, const std::vector<std::string>& arguments, uint32_t seed,
          RelayedRun* out = nullptr) {
    RelayedRun own(*this, this);
    RelayedRun& relayed = out != nullptr ? *out : own;
    relayed.start_seed = seed;
    run_ = &relayed;
    if (after_ == 0) act();
    const int status = process.run(arguments, arguments[arguments.size() - 2].c_str(),
                                   arguments.back().c_str(), false, relayed);
    run_ = nullptr;
    return status;
  }

  const std::string& text() const { return text_; }
  std::optional<RunFailure> reason() const { return reason_; }
  bool older_kept() const { return older_kept_; }

 private:
  void act() {
    if (action_ == Action::kStop) run_->stop_requested.store(true);
    if (action_ == Action::kAbandon) run_->abandon_requested.store(true);
  }

  Action action_;
  int64_t after_;
  RelayedRun* run_ = nullptr;
  std::string text_;
  std::optional<RunFailure> reason_;
  bool older_kept_ = false;
};

std::vector<std::string> run_arguments(const std::string& input, const std::string& output) {
  return {"ravelin", "--quiet", "--rate", "16000", input, output};
}

// Long enough that a stop lands well inside it: five minutes.
void write_long_recording(const std::string& path) {
  fixtures::LinkSpec long_one = link(1, 48000 * 300, fixtures::SignalKind::sine);
  long_one.bitrate = 8000;
  long_one.complexity = 0;
  long_one.frame_ms = 60.0;
  fixtures::write_opus_file(path, long_one);
}

// The next run's WAV, from `seed`, in `process` and in a fresh one.
void expect_next_run_as_fresh(DecoderProcess& used, const TempDir& folder, uint32_t seed) {
  const std::vector<Recording> recordings = five_recordings();
  write_recordings(folder.path(), recordings);
  for (const Recording& recording : recordings) {
    SCOPED_TRACE(recording.name);
    const std::string input = folder.file(recording.name);
    const std::string in_used = folder.file(std::string("used-") + recording.name + ".wav");
    const std::string in_fresh = folder.file(std::string("fresh-") + recording.name + ".wav");
    RunWatcher used_watcher(RunWatcher::Action::kNone, 0);
    RelayedRun used_run(used_watcher, &used_watcher);
    ASSERT_EQ(used_watcher.run(used, run_arguments(input, in_used), seed, &used_run), 0)
        << used_watcher.text();
    DecoderProcess fresh(decoding_program_beside_self());
    RunWatcher fresh_watcher(RunWatcher::Action::kNone, 0);
    RelayedRun fresh_run(fresh_watcher, &fresh_watcher);
    ASSERT_EQ(fresh_watcher.run(fresh, run_arguments(input, in_fresh), seed, &fresh_run), 0);
    const std::vector<unsigned char> wav = read_bytes(in_used);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_TRUE(wav == read_bytes(in_fresh));
    EXPECT_TRUE(used_run.end_accepted);
    EXPECT_EQ(used_run.end_seed, fresh_run.end_seed);
    EXPECT_EQ(used_run.draws, fresh_run.draws);
    seed = used_run.end_seed;
  }
}

// A stop ends its run only: the run keeps what it wrote as a finished file, and the process then
// serves the next runs as a fresh process would, to the byte. A stop sent as the run starts (before
// the process has read its request) still ends that run, after its first block.
class StoppedRun : public testing::TestWithParam<int64_t> {};

TEST_P(StoppedRun, EndsOnlyItsRunAndTheNextRunsAreAsFresh) {
  const TempDir folder;
  const std::string input = folder.file("long.opus");
  write_long_recording(input);
  DecoderProcess process(decoding_program_beside_self());
  RunWatcher watcher(RunWatcher::Action::kStop, GetParam());
  RelayedRun stopped(watcher, &watcher);
  ASSERT_EQ(watcher.run(process, run_arguments(input, folder.file("long.wav")), 22222, &stopped), 0)
      << watcher.text();
  EXPECT_TRUE(stopped.end_accepted);
  EXPECT_FALSE(stopped.abandoned);
  // Stopped: fewer samples than the whole stream, the end seed those samples' draws.
  const std::vector<unsigned char> wav = read_bytes(folder.file("long.wav"));
  ASSERT_GE(wav.size(), 44u);
  const int64_t samples = static_cast<int64_t>(wav.size() - 44) / 2;
  ASSERT_GT(stopped.draws, 0);
  EXPECT_LT(2 * samples, stopped.draws);
  EXPECT_EQ(stopped.end_seed, dither_seed_after(22222, static_cast<uint64_t>(2 * samples)));
  expect_next_run_as_fresh(process, folder, stopped.end_seed);
}

// 0: sent with the request; 48000: after a second of it.
INSTANTIATE_TEST_SUITE_P(When, StoppedRun, testing::Values(0, 48000));

// An abandoned run ends at once: its output is discarded, the older file at its name stays as it
// was, nothing of its end is taken, and the process then serves the next runs as a fresh one.
class AbandonedRun : public testing::TestWithParam<int64_t> {};

TEST_P(AbandonedRun, LeavesNothingAndTheNextRunsAreAsFresh) {
  const TempDir folder;
  const std::string input = folder.file("long.opus");
  write_long_recording(input);
  const std::string output = folder.file("long.wav");
  write_text(output, "the user's older file\n");
  DecoderProcess process(decoding_program_beside_self());
  RunWatcher watcher(RunWatcher::Action::kAbandon, GetParam());
  RelayedRun abandoned(watcher, &watcher);
  EXPECT_EQ(watcher.run(process, run_arguments(input, output), 22222, &abandoned), 1);
  EXPECT_TRUE(abandoned.abandoned);
  EXPECT_FALSE(abandoned.end_accepted);
  EXPECT_EQ(test_support::read_text(output), "the user's older file\n");
  EXPECT_EQ(watcher.text(), "");
  size_t entries = 0;
  for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
    ++entries;
  EXPECT_EQ(entries, 2u);
  expect_next_run_as_fresh(process, folder, 4242);
}

INSTANTIATE_TEST_SUITE_P(When, AbandonedRun, testing::Values(0, 48000));

// A decoding program that is not where it is installed: the run fails with the program's path
// and the system's words, and says where it belongs; the older file stays.
TEST(MissingDecodingProgram, SaysWhereItBelongs) {
  const TempDir folder;
  const std::string input = folder.file("in.opus");
  fixtures::write_opus_file(input, link(1, 4800, fixtures::SignalKind::sine));
  const std::string output = folder.file("in.wav");
  write_text(output, "older\n");
  const std::string missing = folder.file("not here/veltrane-decoder");
  DecoderProcess process(missing);
  RunWatcher watcher(RunWatcher::Action::kNone, 0);
  EXPECT_EQ(watcher.run(process, run_arguments(input, output), 1), 1);
  EXPECT_EQ(watcher.text(), "cannot start the decoding program '" + missing +
                                "' (No such file or directory); it is installed beside the "
                                "program that uses it.\nThe file that was already at '" +
                                output + "' was left as it was.\n");
  EXPECT_EQ(watcher.reason(), RunFailure::kDecoderStopped);
  EXPECT_EQ(test_support::read_text(output), "older\n");

  // ravelin alone in a folder says the same of the program beside it.
  const TempDir programs;
  const std::string ravelin = programs.file("ravelin");
  fs::copy_file(RAVELIN_PATH, ravelin);
  const std::vector<std::string> arguments = run_arguments(input, output);
  const RunResult run =
      run_program(ravelin, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot start the decoding program '" + programs.file("veltrane-decoder") +
                         "' (No such file or directory); it is installed beside the program "
                         "that uses it.\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(test_support::read_text(output), "older\n");
}

// The run's words reach ravelin's standard error once, through ravelin, with the bytes and in
// the order a run in one process writes them: the decoding process writes nothing there itself.
TEST(RunWords, ReachStandardErrorThroughTheParentAsInOneProcess) {
  const TempDir folder;
  const std::string input = folder.file("hole.opus");
  fixtures::write_opus_file(
      input, link(2, 72000, fixtures::SignalKind::music, 48000, fixtures::Damage::missing_page));
  const std::string output = folder.file("hole.wav");
  std::vector<std::string> arguments = run_arguments(input, output);
  std::vector<char*> vector;
  for (std::string& argument : arguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  class Text final : public RunMessageReceiver {
   public:
    std::string all;
    void message(std::string_view text) override { all += text; }
    void failed(RunFailure, int) override {}
    void damage_passed_over() override {}
  } in_process;
  ASSERT_EQ(decoder_main(static_cast<int>(arguments.size()), vector.data(), in_process), 0);
  ASSERT_NE(in_process.all.find("Warning: Hole in data.\n"), std::string::npos);
  fs::remove(output);

  const RunResult run =
      run_program(RAVELIN_PATH, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, in_process.all);
}

}  // namespace
