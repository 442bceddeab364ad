// The worker's decoding process on Windows, with the real programs: a batch's WAVs are the bytes
// the engine makes in the worker's own process, the decoding happens in another process that
// serves the whole batch, and a crash of that process fails its file alone.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch_recordings.h"
#include "decoder_main.h"
#include "dither.h"
#include "opus_fixtures.h"
#include "windows_test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::read_text;
using windows_test::TempDir;

using fixtures::five_recordings;
using fixtures::link;
using fixtures::Recording;
using fixtures::wav_of;
using fixtures::write_recordings;

// A copy of the worker program with `decoder` beside it as its decoding program, in a folder of
// its own: the worker finds it there as the window finds the shipped one, and a crash's dump
// lands there.
struct Programs {
  TempDir folder;
  std::string worker;
  explicit Programs(const char* decoder) : worker(folder.file("worker_batch.exe")) {
    fs::copy_file(WORKER_BATCH_PATH, worker);
    fs::copy_file(decoder, folder.file("veltrane-decoder.exe"));
  }
};

struct BatchRun {
  DWORD status = windows_test::kNotStarted;
  std::string report;
};

// The worker program's batch over `names` in `folder`.
BatchRun convert_batch(const std::string& worker, const fs::path& folder,
                       const std::vector<std::string>& names) {
  const std::string report = (folder / "report.txt").string();
  std::wstring line =
      L"\"" + fs::path(worker).wstring() + L"\" \"" + fs::path(report).wstring() + L"\"";
  for (const std::string& name : names) line += L" \"" + (folder / name).wstring() + L"\"";
  BatchRun run;
  run.status = windows_test::run_process(line, {});
  run.report = read_text(report);
  fs::remove(report);
  return run;
}

// The numbers after `key` on each of the report's lines that begin with it.
std::vector<unsigned long> numbers_after(const std::string& report, const std::string& key) {
  std::vector<unsigned long> numbers;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + " ", 0) == 0) numbers.push_back(std::stoul(line.substr(key.size() + 1)));
  }
  return numbers;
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

// Whether a decoding process that `parent` started still runs, two minutes after the parent
// ended at the latest: it must end with its parent.
bool decoder_outlives(unsigned long parent) {
  for (int look = 0; look < 1200; ++look) {
    bool running = false;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return true;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
      if (entry.th32ParentProcessID == parent &&
          _wcsicmp(entry.szExeFile, L"veltrane-decoder.exe") == 0) {
        running = true;
      }
    }
    CloseHandle(snapshot);
    if (!running) return false;
    Sleep(100);
  }
  return true;
}

// How many entries `folder` holds.
size_t entries_in(const fs::path& folder) {
  size_t entries = 0;
  for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder))
    ++entries;
  return entries;
}

std::vector<std::string> dumps_in(const fs::path& folder) {
  std::vector<std::string> dumps;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".dmp") dumps.push_back(entry.path().string());
  }
  return dumps;
}

TEST(ConfinedDecoder, BatchWavsAreTheBytesOfTheEngineInOneProcess) {
  const Programs programs(DECODER_PATH);
  const TempDir confined;
  const TempDir in_process;
  const std::vector<Recording> recordings = five_recordings();
  write_recordings(confined.path(), recordings);
  write_recordings(in_process.path(), recordings);
  std::vector<std::string> names;
  for (const Recording& recording : recordings) names.push_back(recording.name);

  const BatchRun batch = convert_batch(programs.worker, confined.path(), names);
  ASSERT_EQ(batch.status, 0u) << batch.report;
  decode_in_this_process(in_process.path(), recordings);
  for (const Recording& recording : recordings) {
    const std::vector<unsigned char> wav = read_bytes(wav_of(confined.path(), recording.name));
    ASSERT_GT(wav.size(), 44u) << recording.name;
    EXPECT_TRUE(wav == read_bytes(wav_of(in_process.path(), recording.name))) << recording.name;
  }
  // One decoding process, the worker's own child, served every file after the first.
  const std::vector<unsigned long> self = numbers_after(batch.report, "self");
  const std::vector<unsigned long> decoders = numbers_after(batch.report, "decoder");
  ASSERT_EQ(self.size(), 1u) << batch.report;
  ASSERT_EQ(decoders.size(), recordings.size() - 1) << batch.report;
  EXPECT_EQ(std::set<unsigned long>(decoders.begin(), decoders.end()).size(), 1u) << batch.report;
  EXPECT_NE(decoders[0], self[0]);
  EXPECT_NE(decoders[0], GetCurrentProcessId());
  // Inside a job of its own (Wine takes the job's limits but enforces few of them).
  EXPECT_EQ(numbers_after(batch.report, "in-job").size(), decoders.size()) << batch.report;
  // It ended with the worker, and its dump file with it: beside the programs, nothing new.
  EXPECT_FALSE(decoder_outlives(self[0]));
  EXPECT_EQ(entries_in(programs.folder.path()), 2u);
}

// A hostile file's attempt and what must come of it.
struct Attempt {
  const char* action;
  bool ends_the_process;  // false: refused, and the file converts as any other
  // The process told its parent a lie, which ended it: no fault, so no dump.
  bool lies = false;
};

void PrintTo(const Attempt& attempt, std::ostream* out) {
  *out << attempt.action;
}

class HostileRecording : public testing::TestWithParam<Attempt> {};

// The test build of the decoding process, which on a marked input does what a hostile recording
// would try.
TEST_P(HostileRecording, IsRefusedOrEndsOnlyItsOwnProcess) {
  const Attempt attempt = GetParam();
  const Programs programs(HOSTILE_DECODER_PATH);
  const std::string hostile = std::string("hostile-") + attempt.action + ".opus";
  std::vector<Recording> recordings = {
      {"older.opus", {link(2, 24000, fixtures::SignalKind::music)}},
      {hostile.c_str(), {link(2, 48000, fixtures::SignalKind::speech)}},
      {"next.opus", {link(1, 48000, fixtures::SignalKind::noise)}},
  };
  const TempDir folder;
  const TempDir reference;
  write_recordings(folder.path(), recordings);
  // An older WAV at the hostile file's name, which a crash must leave as it was.
  const std::vector<unsigned char> older = fixtures::make_opus(recordings[0].links);
  fixtures::write_bytes(wav_of(folder.path(), hostile), older);

  const BatchRun run =
      convert_batch(programs.worker, folder.path(), {"older.opus", hostile, "next.opus"});
  ASSERT_EQ(run.status, 0u) << run.report;

  // What the same files make in one process without the attempt; a file that ended its process
  // is left out, as the generator continues from the last file that finished.
  if (attempt.ends_the_process) recordings.erase(recordings.begin() + 1);
  write_recordings(reference.path(), recordings);
  decode_in_this_process(reference.path(), recordings);
  for (const char* name : {"older.opus", "next.opus"}) {
    const std::vector<unsigned char> wav = read_bytes(wav_of(folder.path(), name));
    ASSERT_GT(wav.size(), 44u) << name;
    EXPECT_TRUE(wav == read_bytes(wav_of(reference.path(), name))) << name;
  }
  const std::vector<std::string> dumps = dumps_in(programs.folder.path());
  if (attempt.ends_the_process) {
    EXPECT_TRUE(read_bytes(wav_of(folder.path(), hostile)) == older);
    EXPECT_NE(run.report.find("last 1 of 3 files could not be converted"), std::string::npos)
        << run.report;
    EXPECT_NE(run.report.find("details " + folder.file(hostile)), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("The decoder stopped on this file"), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("was left as it was"), std::string::npos) << run.report;
  }
  if (attempt.ends_the_process && attempt.lies) {
    EXPECT_TRUE(dumps.empty());
  } else if (attempt.ends_the_process) {
    // One dump of the process that ended, named as the worker's own would be.
    ASSERT_EQ(dumps.size(), 1u);
    const std::vector<unsigned char> dump = read_bytes(dumps[0]);
    ASSERT_GT(dump.size(), 32u);
    EXPECT_EQ(std::string(dump.begin(), dump.begin() + 4), "MDMP");
    EXPECT_EQ(fs::path(dumps[0]).filename().string().rfind("except", 0), 0u) << dumps[0];
  } else {
    const std::vector<unsigned char> wav = read_bytes(wav_of(folder.path(), hostile));
    ASSERT_GT(wav.size(), 44u);
    EXPECT_TRUE(wav == read_bytes(wav_of(reference.path(), hostile)));
    EXPECT_EQ(run.report.find("could not be converted"), std::string::npos) << run.report;
    EXPECT_TRUE(dumps.empty());
  }
  // Once the decoding process has ended with the worker, nothing but the dump beside the
  // programs: no file made for a dump is left.
  const std::vector<unsigned long> self = numbers_after(run.report, "self");
  ASSERT_EQ(self.size(), 1u) << run.report;
  EXPECT_FALSE(decoder_outlives(self[0]));
  EXPECT_EQ(entries_in(programs.folder.path()), 2u + dumps.size());
  // Nothing but the WAVs was made beside the recordings.
  EXPECT_EQ(entries_in(folder.path()), 6u);
}

// ravelin.exe decodes a file in the same decoding process: the same bytes as the engine in one
// process, and a crash there fails that run only, with its dump beside the program and no WAV.
TEST(ConfinedDecoder, RavelinDecodesInTheDecodingProcess) {
  const TempDir programs;
  const std::string ravelin = programs.file("ravelin.exe");
  fs::copy_file(RAVELIN_PATH, ravelin);
  fs::copy_file(HOSTILE_DECODER_PATH, programs.file("veltrane-decoder.exe"));
  const TempDir folder;
  const TempDir reference;
  const std::vector<Recording> recordings = {
      {"speech.opus", {link(2, 48000, fixtures::SignalKind::speech, 16000)}}};
  write_recordings(folder.path(), recordings);
  write_recordings(reference.path(), recordings);
  fixtures::write_opus_file(folder.file("hostile-fault.opus"), recordings[0].links);
  auto run_ravelin = [&](const std::string& name) {
    const std::wstring line = L"\"" + fs::path(ravelin).wstring() + L"\" --rate 16000 \"" +
                              (folder.path() / name).wstring() + L"\" \"" +
                              fs::path(wav_of(folder.path(), name)).wstring() + L"\"";
    return windows_test::run_process(line, {});
  };

  ASSERT_EQ(run_ravelin("speech.opus"), 0u);
  decode_in_this_process(reference.path(), recordings);
  const std::vector<unsigned char> wav = read_bytes(wav_of(folder.path(), "speech.opus"));
  ASSERT_GT(wav.size(), 44u);
  EXPECT_TRUE(wav == read_bytes(wav_of(reference.path(), "speech.opus")));
  EXPECT_TRUE(dumps_in(programs.path()).empty());

  EXPECT_EQ(run_ravelin("hostile-fault.opus"), 1u);
  EXPECT_FALSE(fs::exists(wav_of(folder.path(), "hostile-fault.opus")));
  EXPECT_EQ(entries_in(folder.path()), 3u);
  EXPECT_EQ(dumps_in(programs.path()).size(), 1u);
}

// The lies (hostile_lies.h) fail their file as a crash would, with no dump.
INSTANTIATE_TEST_SUITE_P(Attempts, HostileRecording,
                         testing::Values(Attempt{"fault", true}, Attempt{"lie-seed", true, true},
                                         Attempt{"lie-count", true, true},
                                         Attempt{"lie-enum", true, true},
                                         Attempt{"lie-cut", true, true},
                                         Attempt{"lie-number", true, true}),
                         [](const testing::TestParamInfo<Attempt>& info) {
                           std::string name = info.param.action;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
