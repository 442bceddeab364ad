// Ctrl-C and Ctrl-Break in ravelin.exe's console: the run stops, the WAV is finished with its true
// sizes under the name asked for, and the status is the one a Linux shell reports for SIGINT.
//
// The test owns a fresh console and starts ravelin.exe on it, reading a chained stream from a
// pipe that the test keeps filling for as long as ravelin reads (or keeps open with nothing more
// in it), so only the control event can end the run. Ctrl-C goes through the console
// (GenerateConsoleCtrlEvent). Ctrl-Break goes the same way where the console takes it; Wine's
// console server refuses every event but Ctrl-C, so there it is delivered as a console host
// delivers any control event: a thread started in the process at the system's CtrlRoutine with the
// event as its argument, which runs the process's registered handlers (and the default one,
// ExitProcess, when none takes it).
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "opus_fixtures.h"
#include "wav_reader.h"
#include "windows_test_support.h"

namespace {

using test_support::parse_wav;
using test_support::WavInfo;
using windows_test::TempDir;

constexpr DWORD kInterruptStatus = 128 + 2;  // a Linux shell's status for a run ended by SIGINT
constexpr DWORD kRate = 16000;
constexpr ULONGLONG kFeedLimitMilliseconds = 60000;  // fail rather than feed forever
constexpr DWORD kExitWaitMilliseconds = 60000;
constexpr DWORD kProgressPollMilliseconds = 10;
constexpr int64_t kLinkFrames = 48000 * 2;

// The test survives the events it sends to its own console.
BOOL WINAPI keep_test_running(DWORD) {
  return TRUE;
}

std::vector<unsigned char> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool progress_line_shown(const std::filesystem::path& errors) {
  const std::vector<unsigned char> text = read_bytes(errors);
  return std::find(text.begin(), text.end(), '[') != text.end();
}

// Two chained links with distinct serial numbers: repeated, they make a valid stream of any
// length.
std::vector<unsigned char> two_links() {
  std::vector<fixtures::LinkSpec> links(2);
  for (fixtures::LinkSpec& link : links) {
    link.frames = kLinkFrames;
    link.signal.kind = fixtures::SignalKind::music;
  }
  return fixtures::make_opus(links);
}

// The address of the system's control routine in `process`: its offset in kernelbase here, added
// to kernelbase's base there.
void* control_routine_in(DWORD process_id) {
  const HMODULE here = GetModuleHandleW(L"kernelbase.dll");
  const auto routine = reinterpret_cast<uintptr_t>(GetProcAddress(here, "CtrlRoutine"));
  if (here == nullptr || routine == 0) return nullptr;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process_id);
  if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
  MODULEENTRY32W module{};
  module.dwSize = sizeof module;
  void* found = nullptr;
  for (BOOL more = Module32FirstW(snapshot, &module); more && found == nullptr;
       more = Module32NextW(snapshot, &module)) {
    if (_wcsicmp(module.szModule, L"kernelbase.dll") == 0)
      found = module.modBaseAddr + (routine - reinterpret_cast<uintptr_t>(here));
  }
  CloseHandle(snapshot);
  return found;
}

// How the event reached ravelin, for the test's record.
std::string send_event(DWORD event, const PROCESS_INFORMATION& ravelin) {
  if (GenerateConsoleCtrlEvent(event, 0)) return "console";
  const DWORD refused = GetLastError();
  void* routine = control_routine_in(ravelin.dwProcessId);
  if (routine == nullptr) return "none: the console refused it (" + std::to_string(refused) + ")";
  const HANDLE thread = CreateRemoteThread(
      ravelin.hProcess, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(routine),
      reinterpret_cast<void*>(static_cast<uintptr_t>(event)), 0, nullptr);
  if (thread == nullptr)
    return "none: no thread in ravelin (" + std::to_string(GetLastError()) + ")";
  CloseHandle(thread);
  return "control routine (the console refused it: " + std::to_string(refused) + ")";
}

struct Interrupted {
  DWORD status = 0;
  std::string delivery;
  int64_t frames_fed = 0;             // 48 kHz frames of the writes begun
  bool stopped_reading = false;       // with the input still open: the event ended the run
  std::vector<unsigned char> output;  // what ravelin wrote to standard output
};

enum class Feed {
  endless,  // a chained stream written for as long as ravelin reads
  stalled,  // half of a stream, and the pipe kept open
};

enum class Output {
  file,  // `dir`/out.wav
  pipe,  // a WAV on standard output, a pipe the test reads
};

// Runs ravelin.exe reading the pipe fed as `feed` says, and sends `events` once it shows
// progress.
Interrupted interrupt_conversion(const TempDir& dir, Feed feed, const std::vector<DWORD>& events,
                                 Output output = Output::file) {
  Interrupted result;
  const std::vector<unsigned char> stream = two_links();
  const std::filesystem::path errors = dir.path() / "err.txt";

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE error_file = CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherited, CREATE_ALWAYS, 0, nullptr);
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (error_file == INVALID_HANDLE_VALUE || !CreatePipe(&read_end, &write_end, nullptr, 0)) {
    ADD_FAILURE() << "no error file or pipe: " << GetLastError();
    return result;
  }
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  HANDLE output_read = nullptr;
  HANDLE output_write = nullptr;
  if (output == Output::pipe) {
    if (!CreatePipe(&output_read, &output_write, nullptr, 0)) {
      ADD_FAILURE() << "no output pipe: " << GetLastError();
      return result;
    }
    SetHandleInformation(output_write, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = read_end;
  startup.hStdOutput = output == Output::pipe ? output_write : error_file;
  startup.hStdError = error_file;
  const std::wstring target = output == Output::pipe
                                  ? L"--force-wav - -"
                                  : L"- \"" + (dir.path() / L"out.wav").wstring() + L"\"";
  std::wstring command = L"\"" + std::filesystem::path(RAVELIN_PATH).wstring() + L"\" --rate " +
                         std::to_wstring(kRate) + L" " + target;
  PROCESS_INFORMATION ravelin{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &ravelin);
  CloseHandle(read_end);
  CloseHandle(error_file);
  if (output_write != nullptr) CloseHandle(output_write);
  if (!started) {
    if (output_read != nullptr) CloseHandle(output_read);
    CloseHandle(write_end);
    ADD_FAILURE() << "ravelin.exe did not start: " << GetLastError();
    return result;
  }
  // Read while ravelin writes, so that it never waits on a full pipe.
  std::thread reader;
  if (output_read != nullptr) {
    reader = std::thread([&] {
      char block[65536];
      DWORD got = 0;
      while (ReadFile(output_read, block, sizeof block, &got, nullptr) && got > 0)
        result.output.insert(result.output.end(), block, block + got);
    });
  }

  bool sent = false;
  const auto send_once_progressing = [&] {
    if (!sent && progress_line_shown(errors)) {
      for (const DWORD event : events) result.delivery = send_event(event, ravelin);
      sent = true;
    }
  };
  const ULONGLONG start = GetTickCount64();
  if (feed == Feed::endless) {
    // Fed until ravelin stops reading: a write fails once it has gone.
    while (GetTickCount64() - start < kFeedLimitMilliseconds) {
      // Counted before the write: ravelin may have read part of the one it leaves unfinished.
      result.frames_fed += 2 * kLinkFrames;
      DWORD written = 0;
      if (!WriteFile(write_end, stream.data(), static_cast<DWORD>(stream.size()), &written,
                     nullptr)) {
        result.stopped_reading = true;
        break;
      }
      send_once_progressing();
    }
  } else {
    // Half of the stream, then nothing more while the pipe stays open: ravelin waits in a read.
    result.frames_fed = 2 * kLinkFrames;
    DWORD written = 0;
    WriteFile(write_end, stream.data(), static_cast<DWORD>(stream.size() / 2), &written, nullptr);
    while (!sent && GetTickCount64() - start < kFeedLimitMilliseconds &&
           WaitForSingleObject(ravelin.hProcess, kProgressPollMilliseconds) == WAIT_TIMEOUT) {
      send_once_progressing();
    }
    result.stopped_reading =
        sent && WaitForSingleObject(ravelin.hProcess, kExitWaitMilliseconds) == WAIT_OBJECT_0;
  }
  CloseHandle(write_end);
  if (WaitForSingleObject(ravelin.hProcess, kExitWaitMilliseconds) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "ravelin.exe did not end";
    TerminateProcess(ravelin.hProcess, 1);
    WaitForSingleObject(ravelin.hProcess, INFINITE);
  }
  GetExitCodeProcess(ravelin.hProcess, &result.status);
  if (reader.joinable()) {
    reader.join();  // the pipe ends with ravelin
    CloseHandle(output_read);
  }
  CloseHandle(ravelin.hThread);
  CloseHandle(ravelin.hProcess);
  if (!sent) ADD_FAILURE() << "no progress line before the input ended";
  return result;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A console of the test's own, shared with ravelin.exe, whatever the test was started from.
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    ASSERT_TRUE(SetConsoleCtrlHandler(keep_test_running, TRUE));
  }
};

struct EventCase {
  const char* name;
  DWORD event;
  Feed feed;
};

std::ostream& operator<<(std::ostream& out, const EventCase& row) {
  return out << row.name;
}

class Interrupt : public ConsoleTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(Interrupt, FinishesTheFileWithTrueSizesAndTheInterruptStatus) {
  TempDir dir;
  const Interrupted result = interrupt_conversion(dir, GetParam().feed, {GetParam().event});
  RecordProperty("delivery", result.delivery);
  std::cout << "event delivered by: " << result.delivery << "\n";
  EXPECT_TRUE(result.stopped_reading) << "ravelin.exe did not stop while its input was open";
  EXPECT_EQ(result.status, kInterruptStatus) << "delivered by " << result.delivery;

  const std::vector<unsigned char> bytes = read_bytes(dir.path() / "out.wav");
  const WavInfo info = parse_wav(bytes);
  ASSERT_TRUE(info.valid) << bytes.size() << " bytes";
  EXPECT_TRUE(info.sizes_match_file())
      << "riff " << info.riff_size << " data " << info.data_size << " file " << info.file_size;
  EXPECT_EQ((info.file_size - info.data_offset) % info.block_align, 0u);
  EXPECT_GT(info.frames_in_file(), 0u);
  EXPECT_LE(info.frames_in_file(), static_cast<size_t>(result.frames_fed * kRate / 48000));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / ".out.wav.part"));
  // A stop is no error, also when it cut a read short.
  const std::vector<unsigned char> errors = read_bytes(dir.path() / "err.txt");
  EXPECT_EQ(std::string(errors.begin(), errors.end()).find("Decoding error."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, Interrupt,
                         ::testing::Values(EventCase{"CtrlC", CTRL_C_EVENT, Feed::endless},
                                           EventCase{"CtrlBreak", CTRL_BREAK_EVENT, Feed::endless},
                                           // As on Linux, where the signal interrupts the read.
                                           EventCase{"CtrlCWhileTheInputWaits", CTRL_C_EVENT,
                                                     Feed::stalled}),
                         [](const auto& info) { return std::string(info.param.name); });

// A WAV on standard output cannot have its sizes written at the end: the stream keeps the
// placeholders, and the warning says so.
TEST_F(ConsoleTest, AnOutputPipeKeepsThePlaceholdersWithTheWarning) {
  TempDir dir;
  const Interrupted result = interrupt_conversion(dir, Feed::endless, {CTRL_C_EVENT}, Output::pipe);
  EXPECT_TRUE(result.stopped_reading) << "ravelin.exe did not stop while its input was open";
  EXPECT_EQ(result.status, kInterruptStatus);
  const WavInfo info = parse_wav(result.output);
  ASSERT_TRUE(info.valid) << result.output.size() << " bytes";
  EXPECT_EQ(info.riff_size, 0x7FFFFFFFu);
  EXPECT_EQ(info.data_size, 0x7FFFFFFFu);
  EXPECT_GT(info.frames_in_file(), 0u);
  EXPECT_EQ((info.file_size - info.data_offset) % info.block_align, 0u);
  // The standard error stream is in text mode: its lines end as the system's do.
  const std::vector<unsigned char> errors = read_bytes(dir.path() / "err.txt");
  const std::string text(errors.begin(), errors.end());
  EXPECT_NE(
      text.find("Warning: Cannot update audio size in output file; size will be incorrect.\r\n"),
      std::string::npos)
      << text;
}

// The first event stops the run. Two sent together are one request, and the run ends as the
// first asked; a second that arrives half a second or more after the first (a loaded machine may
// start its handler that late) is left to the system's default handler, which ends the process at
// once: STATUS_CONTROL_C_EXIT on Windows, 0 under Wine 8 (its default handler exits with 0),
// whether or not the file was finished by then. Never a run that goes on or hangs.
TEST_F(ConsoleTest, ASecondCtrlCEndsAtOnce) {
  TempDir dir;
  const Interrupted result = interrupt_conversion(dir, Feed::endless, {CTRL_C_EVENT, CTRL_C_EVENT});
  EXPECT_TRUE(result.stopped_reading) << "ravelin.exe did not stop while its input was open";
  EXPECT_TRUE(result.status == kInterruptStatus ||
              result.status == static_cast<DWORD>(STATUS_CONTROL_C_EXIT) || result.status == 0)
      << "status " << result.status;
}

}  // namespace
