// The output file on Windows: written as a hidden ".NAME.part" beside the target and moved onto it
// only as the run's end allows; the input is never replaced, a link the user named is written
// through (one the caller made is refused), and a target another program holds is found before
// anything is written.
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
  ::OutputEnd end;
  bool older;         // a file is at the target's name before
  const char* after;  // the target's contents after the run
  bool older_kept;
};

std::ostream& operator<<(std::ostream& out, const EndCase& row) {
  return out << row.name;
}

class RunEnd : public ::testing::TestWithParam<EndCase> {};

// A run that fails takes the name only where nothing has it; a user's own file that merely has a
// temporary's name is never touched.
TEST_P(RunEnd, TargetChangesOnlyAsTheEndAllows) {
  const EndCase& c = GetParam();
  TempDir dir;
  const fs::path target = dir.path() / L"\u65e5\u672c out.wav";
  if (c.older) write_bytes(target, "older");
  const fs::path users = dir.path() / L".\u65e5\u672c out.wav.part";
  write_bytes(users, "the user's own");

  bool is_input = true;
  OutputFile* file = output_file_open(utf8(target).c_str(), nullptr, &is_input);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(is_input);
  std::fputs("new\n", output_file_stream(file));
  // Nothing reaches the target while the run goes on.
  EXPECT_EQ(read_bytes(target), c.older ? "older" : "");
  EXPECT_EQ(output_file_close(file, c.end != ::OutputEnd::kDiscard), 0);
  bool older_kept = !c.older_kept;
  EXPECT_EQ(output_file_finish(file, c.end, &older_kept), 0);
  EXPECT_EQ(older_kept, c.older_kept);
  EXPECT_EQ(read_bytes(target), c.after);
  EXPECT_EQ(read_bytes(users), "the user's own");
  EXPECT_EQ(entries_in(dir.path()), c.after[0] == '\0' ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunEnd,
    ::testing::Values(
        EndCase{"kept", ::OutputEnd::kKeep, true, "new\n", false},
        EndCase{"dropped", ::OutputEnd::kDiscard, true, "older", true},
        EndCase{"failed_over_an_older_file", ::OutputEnd::kKeepUnlessOlder, true, "older", true},
        EndCase{"failed_with_nothing_there", ::OutputEnd::kKeepUnlessOlder, false, "new\n", false},
        EndCase{"dropped_with_nothing_there", ::OutputEnd::kDiscard, false, "", false}),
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
  return output_file_finish(file, keep ? ::OutputEnd::kKeep : ::OutputEnd::kDiscard, nullptr);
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
// written, as a file another program has open, and the older file stays.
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
  EXPECT_EQ(errno, EBUSY);
  EXPECT_FALSE(is_input);
  CloseHandle(player);
  EXPECT_EQ(read_bytes(target), "older");
  EXPECT_EQ(entries_in(dir.path()), 1);
}

// From the stream's close to the move, the run still holds its temporary: no other run, and no
// one else, can delete, replace or open it for writing meanwhile.
TEST(OutputFile, TheClosedTemporaryIsHeldUntilItIsMoved) {
  TempDir dir;
  const fs::path target = dir.path() / L"out.wav";
  OutputFile* file = open_output(target);
  ASSERT_NE(file, nullptr);
  std::fputs("new", output_file_stream(file));
  EXPECT_EQ(output_file_close(file, true), 0);
  const fs::path temporary = dir.path() / L".out.wav.part";
  EXPECT_FALSE(DeleteFileW(temporary.c_str()));
  EXPECT_EQ(CreateFileW(temporary.c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(output_file_finish(file, ::OutputEnd::kKeep, nullptr), 0);
  EXPECT_EQ(read_bytes(target), "new");
  EXPECT_EQ(entries_in(dir.path()), 1);
}

// A move that fails says why, and leaves no temporary behind.
TEST(OutputFile, AFailedMoveGivesTheSystemsReason) {
  TempDir dir;
  const fs::path target = dir.path() / L"out.wav";
  OutputFile* file = open_output(target);
  ASSERT_NE(file, nullptr);
  std::fputs("new", output_file_stream(file));
  EXPECT_EQ(output_file_close(file, true), 0);
  // A folder put at the name meanwhile: no file replaces a folder.
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  errno = 0;
  EXPECT_EQ(output_file_finish(file, ::OutputEnd::kKeep, nullptr), -1);
  EXPECT_NE(errno, 0);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(entries_in(dir.path()), 1);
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

// Nothing of the user's is ever taken for a leftover: hidden ".part" files of theirs, old or
// new, stay as they are beside a run, which writes under the next free name instead. (A run of
// ours leaves no temporary behind: the system deletes it with the run's last handle.)
TEST(OutputFile, FilesThatLookLikeLeftoversAreNeverRemoved) {
  TempDir dir;
  for (const wchar_t* name : {L".live.wav.part", L".notes.part", L".profile.part", L".x.part"})
    write_bytes(dir.path() / name, "the user's own");
  OutputFile* live = open_output(dir.path() / L"live.wav");
  ASSERT_NE(live, nullptr);
  EXPECT_TRUE(fs::exists(dir.path() / L".live.wav.~1.part"));
  EXPECT_EQ(end_run(live, "new", true), 0);
  for (const wchar_t* name : {L".live.wav.part", L".notes.part", L".profile.part", L".x.part"})
    EXPECT_EQ(read_bytes(dir.path() / name), "the user's own");
  EXPECT_EQ(read_bytes(dir.path() / L"live.wav"), "new");
  EXPECT_EQ(entries_in(dir.path()), 5);
}

// A name the caller made is never written through: a link at it is refused, and what it leads
// to stays as it was.
TEST(OutputFile, ALinkAtAMadeNameIsRefused) {
  TempDir dir;
  const fs::path real = dir.path() / L"thesis.txt";
  const fs::path link = dir.path() / L"y.wav";
  write_bytes(real, "my thesis");
  if (!CreateSymbolicLinkW(link.c_str(), real.c_str(), 0))
    GTEST_SKIP() << "this system makes no symbolic link here (error " << GetLastError() << ")";
  const DWORD attributes = GetFileAttributesW(link.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    GTEST_SKIP() << "this system shows the link as a plain file";
  OutputRefusal refusal = OutputRefusal::kNone;
  OutputFile* file = output_file_open(utf8(link).c_str(), nullptr, true, &refusal);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Wine shows a link it made as nothing at all: then the name is taken, never written through.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(end_run(file, "new", true), 0);
    EXPECT_EQ(read_bytes(link), "new");
  } else {
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(refusal, OutputRefusal::kIsLink);
  }
  EXPECT_EQ(read_bytes(real), "my thesis");
  EXPECT_EQ(entries_in(dir.path()), 2);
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
