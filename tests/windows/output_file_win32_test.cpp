// The output file on Windows: written as a hidden ".NAME.part" beside the target and moved onto it
// only when the run keeps its output; the input is never replaced, a link is written through, and
// a target another program holds is found before anything is written.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "output_file.h"
#include "windows_test_support.h"

namespace {

namespace fs = std::filesystem;
using windows_test::TempDir;

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

int entries_in(const fs::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

struct EndCase {
  const char* name;
  bool keep;
  bool leftover;  // a killed run's temporary is there before
};

std::ostream& operator<<(std::ostream& out, const EndCase& row) {
  return out << row.name;
}

class OutputEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(OutputEnd, TargetChangesOnlyWhenKept) {
  const EndCase& c = GetParam();
  TempDir dir;
  const fs::path target = dir.path() / L"\u65e5\u672c out.wav";
  write_bytes(target, "older");
  if (c.leftover) write_bytes(dir.path() / L".\u65e5\u672c out.wav.part", "half");

  bool is_input = true;
  OutputFile* file = output_file_open(utf8(target).c_str(), nullptr, &is_input);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(is_input);
  std::fputs("new\n", output_file_stream(file));
  // Nothing reaches the target while the run goes on.
  EXPECT_EQ(read_bytes(target), "older");
  EXPECT_EQ(output_file_close(file, c.keep), 0);
  EXPECT_EQ(output_file_finish(file, c.keep), 0);
  EXPECT_EQ(read_bytes(target), c.keep ? "new\n" : "older");
  EXPECT_EQ(entries_in(dir.path()), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputEnd,
                         ::testing::Values(EndCase{"kept", true, false},
                                           EndCase{"dropped", false, false},
                                           EndCase{"kept_over_a_leftover", true, true},
                                           EndCase{"dropped_with_a_leftover", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFile, TheFileTheInputReadsIsNotTouched) {
  TempDir dir;
  const fs::path input = dir.path() / L"in.opus";
  write_bytes(input, "recording");
  FILE* reading = _wfopen(input.c_str(), L"rb");
  ASSERT_NE(reading, nullptr);
  bool is_input = false;
  EXPECT_EQ(output_file_open(utf8(input).c_str(), reading, &is_input), nullptr);
  EXPECT_TRUE(is_input);
  std::fclose(reading);
  EXPECT_EQ(read_bytes(input), "recording");
  EXPECT_EQ(entries_in(dir.path()), 1);
}

OutputFile* open_output(const fs::path& path) {
  bool is_input = true;
  OutputFile* file = output_file_open(utf8(path).c_str(), nullptr, &is_input);
  EXPECT_FALSE(is_input);
  return file;
}

// Closes and finishes a run that wrote `text`; finish's result.
int end_run(OutputFile* file, const char* text, bool keep) {
  if (text != nullptr) std::fputs(text, output_file_stream(file));
  EXPECT_EQ(output_file_close(file, keep), 0);
  return output_file_finish(file, keep);
}

bool is_hidden(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

TEST(OutputFile, TheTemporaryIsHiddenAndTheResultIsNot) {
  TempDir dir;
  const fs::path target = dir.path() / L"out.wav";
  OutputFile* file = open_output(target);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(is_hidden(dir.path() / L".out.wav.part"));
  EXPECT_EQ(end_run(file, "new", true), 0);
  EXPECT_EQ(read_bytes(target), "new");
  EXPECT_FALSE(is_hidden(target));
}

// A player holding the older file open, sharing no deletion: refused before anything is
// written, with the system's reason, and the older file stays.
TEST(OutputFile, ATargetAnotherProgramHoldsIsFoundFirst) {
  TempDir dir;
  const fs::path target = dir.path() / L"out.wav";
  write_bytes(target, "older");
  const HANDLE player = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(player, INVALID_HANDLE_VALUE);
  bool is_input = true;
  errno = 0;
  EXPECT_EQ(output_file_open(utf8(target).c_str(), nullptr, &is_input), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(is_input);
  CloseHandle(player);
  EXPECT_EQ(read_bytes(target), "older");
  EXPECT_EQ(entries_in(dir.path()), 1);
}

// A move that fails says why, not always "Permission denied".
TEST(OutputFile, AFailedMoveGivesTheSystemsReason) {
  TempDir dir;
  const fs::path target = dir.path() / L"out.wav";
  OutputFile* file = open_output(target);
  ASSERT_NE(file, nullptr);
  std::fputs("new", output_file_stream(file));
  EXPECT_EQ(output_file_close(file, true), 0);
  ASSERT_TRUE(DeleteFileW((dir.path() / L".out.wav.part").c_str()));
  errno = 0;
  EXPECT_EQ(output_file_finish(file, true), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(entries_in(dir.path()), 0);
}

// Two runs on one output: each writes its own temporary, and the last to finish stays.
TEST(OutputFile, TwoRunsOnOneOutputEachHaveTheirOwnTemporary) {
  TempDir dir;
  const fs::path target = dir.path() / L"out.wav";
  OutputFile* first = open_output(target);
  ASSERT_NE(first, nullptr);
  std::fputs("first", output_file_stream(first));
  OutputFile* second = open_output(target);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(fs::exists(dir.path() / L".out.wav.part"));
  EXPECT_TRUE(fs::exists(dir.path() / L".out.wav.~1.part"));
  EXPECT_EQ(end_run(second, "second", true), 0);
  EXPECT_EQ(read_bytes(target), "second");
  EXPECT_EQ(end_run(first, nullptr, true), 0);
  EXPECT_EQ(read_bytes(target), "first");
  EXPECT_EQ(entries_in(dir.path()), 1);
}

// The two names of a range log and an output that lead to one file are told by what is open.
TEST(OutputFile, OutputsEndingInOneFileAreTheSameTarget) {
  TempDir dir;
  const fs::path target = dir.path() / L"out.wav";
  OutputFile* first = open_output(target);
  ASSERT_NE(first, nullptr);
  // Another spelling of the same name (the letter case is the file system's business: a folder of
  // Wine's on Linux tells it apart).
  OutputFile* second = open_output(dir.path() / L"." / L"out.wav");
  ASSERT_NE(second, nullptr);
  OutputFile* other = open_output(dir.path() / L"other.wav");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(output_file_same_target(first, second));
  EXPECT_FALSE(output_file_same_target(first, other));
  for (OutputFile* file : {first, second, other}) EXPECT_EQ(end_run(file, nullptr, false), 0);
  EXPECT_EQ(entries_in(dir.path()), 0);
}

// The temporaries killed runs left in the folder go where a run finds one of its own output;
// a live run's stays (the system refuses).
TEST(OutputFile, LeftoversInTheFolderAreRemoved) {
  TempDir dir;
  write_bytes(dir.path() / L".killed.wav.part", "half");
  write_bytes(dir.path() / L".live.wav.part", "half");
  const HANDLE old = CreateFileW((dir.path() / L".killed.wav.part").c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(old, INVALID_HANDLE_VALUE);
  FILETIME an_hour_ago;
  GetSystemTimeAsFileTime(&an_hour_ago);
  ULARGE_INTEGER value = {{an_hour_ago.dwLowDateTime, an_hour_ago.dwHighDateTime}};
  value.QuadPart -= 36000000000ull;
  an_hour_ago = {value.LowPart, value.HighPart};
  ASSERT_TRUE(SetFileTime(old, nullptr, nullptr, &an_hour_ago));
  CloseHandle(old);
  OutputFile* live = open_output(dir.path() / L"live.wav");
  ASSERT_NE(live, nullptr);
  EXPECT_FALSE(fs::exists(dir.path() / L".killed.wav.part"));
  EXPECT_TRUE(fs::exists(dir.path() / L".live.wav.part"));
  EXPECT_EQ(end_run(live, nullptr, false), 0);
}

// A symbolic link at the name stays a link, and the file it leads to gets the output.
TEST(OutputFile, ALinkIsWrittenThrough) {
  TempDir dir;
  const fs::path real = dir.path() / L"real.wav";
  const fs::path link = dir.path() / L"link.wav";
  write_bytes(real, "older");
  if (!CreateSymbolicLinkW(link.c_str(), real.c_str(), 0))
    GTEST_SKIP() << "this system makes no symbolic link here (error " << GetLastError() << ")";
  // Wine makes the link on the Linux file system, but opening through it gives no path of the
  // file behind it, so a program under Wine cannot write through the link.
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
    GTEST_SKIP() << "under Wine a link's file cannot be found from the link";
  OutputFile* file = open_output(link);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(end_run(file, "new", true), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_bytes(real), "new");
  EXPECT_EQ(entries_in(dir.path()), 2);
}

}  // namespace
