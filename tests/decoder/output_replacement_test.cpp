// How ravelin replaces an output file that exists: the new file takes the old one's place only
// when the run keeps its output, through a temporary beside it, so that a run that is killed or
// cannot start leaves the older file whole; what is replaced is checked by what is open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "opus_fixtures.h"
#include "process_runner.h"
#include "spawned_program.h"
#include "tone_input.h"
#include "wav_reader.h"

namespace {

namespace fs = std::filesystem;
using test_support::finished_wav;
using test_support::read_bytes;
using test_support::read_text;
using test_support::run_program;
using test_support::TempDir;
using test_support::tone;
using test_support::write_text;

// The names in a folder, hidden ones included.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

mode_t permissions_of(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A WAV of another rate than the runs below write, standing for a recording made earlier.
std::vector<unsigned char> make_older_wav(const TempDir& dir, const std::string& path) {
  fixtures::write_opus_file(dir.file("older.opus"), tone(4800));
  const auto made =
      run_program(RAVELIN_PATH, {"--quiet", "--rate", "8000", dir.file("older.opus"), path});
  EXPECT_EQ(made.status, 0) << made.err;
  fs::remove(dir.file("older.opus"));
  return read_bytes(path);
}

// The range log of `input` written under a fresh name, for comparison.
std::string range_log_of(const TempDir& dir, const std::string& input) {
  const std::string range = dir.file("fresh range.txt");
  const auto made = run_program(
      RAVELIN_PATH, {"--quiet", "--save-range", range, input, dir.file("fresh output.wav")});
  EXPECT_EQ(made.status, 0) << made.err;
  const std::string text = read_text(range);
  EXPECT_NE(text, "");
  fs::remove(range);
  fs::remove(dir.file("fresh output.wav"));
  return text;
}

// ---- What a run leaves in place of an older file ----------------------------------------------

struct EndingCase {
  const char* name;
  // The command before the two file names, and how the run ends.
  std::vector<std::string> prefix;
  int status;
  const char* message;  // the end of standard error, with OUT for the output's name
  bool replaced;        // the older file gives way to a valid WAV with true sizes
};

void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

class RunEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(RunEnding, OlderFileIsReplacedOnlyByAKeptOutput) {
  const EndingCase& c = GetParam();
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(48000));
  const std::string out = dir.file("out.wav");
  const std::vector<unsigned char> older = make_older_wav(dir, out);
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);

  std::vector<std::string> command = c.prefix;
  command.insert(command.end(), {RAVELIN_PATH, "--quiet", dir.file("in.opus"), out});
  const auto result = run_program(command.front(), {command.begin() + 1, command.end()});
  EXPECT_EQ(result.status, c.status) << result.err;
  std::string message = c.message;
  if (const size_t at = message.find("OUT"); at != std::string::npos) message.replace(at, 3, out);
  EXPECT_TRUE(result.err.ends_with(message)) << result.err;
  const std::vector<unsigned char> now = read_bytes(out);
  if (c.replaced) {
    EXPECT_NE(now, older);
    EXPECT_TRUE(finished_wav(now));
    EXPECT_EQ(permissions_of(out), 0640u) << "the replacement keeps the file's permissions";
  } else {
    EXPECT_EQ(now, older);
  }
  // No temporary stays behind a run that ended by itself.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.opus", "out.wav"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunEnding,
    ::testing::Values(
        EndingCase{"Completes", {}, 0, "", true},
        // The header's 44 bytes do not fit under the file size limit (which standard error, a
        // pipe here, escapes).
        EndingCase{"HeaderCannotBeWritten",
                   {"/bin/bash", "-c",
                    "/usr/bin/prlimit --fsize=40 \"$@\" 2>&1 >/dev/null | cat >&2; "
                    "exit ${PIPESTATUS[0]}",
                    "bash"},
                   1,
                   "Error writing WAV header.\n"
                   "The file that was already at 'OUT' was left as it was.\n",
                   false},
        // Stopped by the limit after some samples: a failed run never costs the older file.
        EndingCase{"WriteFailsMidway",
                   {"/usr/bin/prlimit", "--fsize=20000"},
                   1,
                   "Error writing to the output file.\n"
                   "The file that was already at 'OUT' was left as it was.\n",
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing at the name, a failed run keeps what it wrote: the samples so far, true sizes.
TEST(Replacement, FailedRunWithNothingAtTheNameKeepsItsSamples) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(48000));
  const std::string out = dir.file("out.wav");
  const auto result = run_program(
      "/usr/bin/prlimit", {"--fsize=20000", RAVELIN_PATH, "--quiet", dir.file("in.opus"), out});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error writing to the output file.\n");
  const std::vector<unsigned char> now = read_bytes(out);
  EXPECT_TRUE(finished_wav(now));
  EXPECT_LE(now.size(), 20000u);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.opus", "out.wav"}));
}

TEST(Replacement, NewFileGetsTheModeOfTheUmask) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const mode_t previous = ::umask(027);
  const auto result =
      run_program(RAVELIN_PATH, {"--quiet", dir.file("in.opus"), dir.file("new.wav")});
  ::umask(previous);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(permissions_of(dir.file("new.wav")), 0640u);
}

// Marks a file as a killed run's temporary would be marked.
void mark_as_ours(const std::string& path) {
  ASSERT_EQ(::setxattr(path.c_str(), "user.veltrane.temporary", "1", 1, 0), 0) << path;
}

// What may lie under a temporary's name: only a killed run's own, marked, is removed; a file
// of the user's that happens to have such a name, or a link planted there, is left exactly as
// it is and never followed, so nothing can steer the output, or the range log, into another file.
struct LeftoverCase {
  const char* name;
  bool range_log;  // under the range log's temporary name, not the output's
  enum { kUsersFile, kLink, kOurLeftover } kind;
};

void PrintTo(const LeftoverCase& c, std::ostream* out) {
  *out << c.name;
}

class LeftoverTemporary : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverTemporary, OnlyOursIsRemovedNothingIsFollowed) {
  const LeftoverCase& c = GetParam();
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  write_text(dir.file("victim"), "untouched");
  const std::string leftover = dir.file(c.range_log ? ".range.txt.part" : ".out.wav.part");
  if (c.kind == LeftoverCase::kLink) {
    fs::create_symlink(dir.file("victim"), leftover);
  } else {
    write_text(leftover, "half a file");
    if (c.kind == LeftoverCase::kOurLeftover) mark_as_ours(leftover);
  }
  std::vector<std::string> arguments = {"--quiet", dir.file("in.opus"), dir.file("out.wav")};
  if (c.range_log) arguments.insert(arguments.begin() + 1, {"--save-range", dir.file("range.txt")});
  const auto result = run_program(RAVELIN_PATH, arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(finished_wav(read_bytes(dir.file("out.wav"))));
  if (c.range_log) {
    EXPECT_EQ(read_text(dir.file("range.txt")), range_log_of(dir, dir.file("in.opus")));
  }
  EXPECT_EQ(read_text(dir.file("victim")), "untouched");
  switch (c.kind) {
    case LeftoverCase::kUsersFile: EXPECT_EQ(read_text(leftover), "half a file"); break;
    case LeftoverCase::kLink:
      EXPECT_TRUE(fs::is_symlink(leftover));
      EXPECT_EQ(fs::read_symlink(leftover), dir.file("victim"));
      break;
    case LeftoverCase::kOurLeftover: EXPECT_FALSE(fs::exists(fs::symlink_status(leftover))); break;
  }
  // Nothing else is left: no temporary of this run under any name.
  std::set<std::string> expected = {"in.opus", "out.wav", "victim"};
  if (c.range_log) expected.insert("range.txt");
  if (c.kind != LeftoverCase::kOurLeftover) expected.insert(fs::path(leftover).filename());
  EXPECT_EQ(names_in(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeftoverTemporary,
    ::testing::Values(LeftoverCase{"UsersFileAtOutputsName", false, LeftoverCase::kUsersFile},
                      LeftoverCase{"LinkAtOutputsName", false, LeftoverCase::kLink},
                      LeftoverCase{"OurLeftoverAtOutputsName", false, LeftoverCase::kOurLeftover},
                      LeftoverCase{"UsersFileAtRangeLogsName", true, LeftoverCase::kUsersFile},
                      LeftoverCase{"LinkAtRangeLogsName", true, LeftoverCase::kLink},
                      LeftoverCase{"OurLeftoverAtRangeLogsName", true, LeftoverCase::kOurLeftover}),
    [](const auto& info) { return std::string(info.param.name); });

// The link stays a link; its final target, in another folder, gets the data, and the temporary
// is made beside that target, so that the rename stays within one folder.
TEST(Replacement, LinkAtTheOutputNameIsWrittenThrough) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  fs::create_directory(dir.file("store"));
  const std::string real = dir.file("store/real.wav");
  const std::vector<unsigned char> older = make_older_wav(dir, real);
  fs::create_symlink("store/real.wav", dir.file("middle.wav"));
  fs::create_symlink("middle.wav", dir.file("out.wav"));

  const auto result =
      run_program(RAVELIN_PATH, {"--quiet", dir.file("in.opus"), dir.file("out.wav")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(dir.file("out.wav")));
  EXPECT_TRUE(fs::is_symlink(dir.file("middle.wav")));
  const std::vector<unsigned char> now = read_bytes(real);
  EXPECT_NE(now, older);
  EXPECT_TRUE(finished_wav(now));
  EXPECT_EQ(names_in(dir.file("store")), std::set<std::string>{"real.wav"});
}

// The range log's name is taken as the output's is: a link there stays, and its target is
// replaced only by a run that started.
TEST(Replacement, LinkAtTheRangeLogNameIsWrittenThrough) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  fs::create_directory(dir.file("store"));
  write_text(dir.file("store/real.txt"), "earlier");
  fs::create_symlink("store/real.txt", dir.file("range.txt"));
  const auto refused = run_program(RAVELIN_PATH, {"--quiet", "--save-range", dir.file("range.txt"),
                                                  dir.file("in.opus"), dir.file("no/out.wav")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(read_text(dir.file("store/real.txt")), "earlier");

  const auto result = run_program(RAVELIN_PATH, {"--quiet", "--save-range", dir.file("range.txt"),
                                                 dir.file("in.opus"), dir.file("out.wav")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(dir.file("range.txt")));
  EXPECT_EQ(read_text(dir.file("store/real.txt")), range_log_of(dir, dir.file("in.opus")));
  EXPECT_EQ(names_in(dir.file("store")), std::set<std::string>{"real.txt"});
}

// Names of devices and of the process's own descriptors are written as they are, a pipe
// included: there is no file beside them to replace.
TEST(Replacement, DeviceNamesAreWrittenInPlace) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const auto piped = run_program(RAVELIN_PATH, {"--quiet", dir.file("in.opus"), "/dev/stdout"},
                                 {.stdout_as_pipe = true});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out.size(), 4800u * 2);
  const auto null = run_program(RAVELIN_PATH, {"--quiet", dir.file("in.opus"), "/dev/null"});
  EXPECT_EQ(null.status, 0) << null.err;
}

// A file its owner made read-only is refused, as writing into it always was, though its folder
// would take the replacement.
TEST(Replacement, ReadOnlyFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const std::string out = dir.file("out.wav");
  write_text(out, "kept");
  ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
  const auto result = run_program(RAVELIN_PATH, {"--quiet", dir.file("in.opus"), out});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, out + ": Permission denied\n");
  EXPECT_EQ(read_text(out), "kept");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.opus", "out.wav"}));
}

// A name too long for ".NAME.part" still gets a temporary of its own beside it.
TEST(Replacement, LongestNameIsReplacedToo) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const std::string out = dir.file(std::string(251, 'n') + ".wav");
  const std::vector<unsigned char> older = make_older_wav(dir, out);
  const auto result = run_program(RAVELIN_PATH, {"--quiet", dir.file("in.opus"), out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(read_bytes(out), older);
  EXPECT_EQ(names_in(dir.path()).size(), 2u);
}

// ---- The output checked on what is open -------------------------------------------------------

// Waits until `pid` holds `path` open: the input is open, so the names were checked already.
bool wait_until_open(pid_t pid, const fs::path& path) {
  const fs::path target = fs::canonical(path.parent_path()) / path.filename();
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int tries = 0; tries < 20000; ++tries) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
      std::error_code unreadable;
      if (fs::read_symlink(entry.path(), unreadable) == target) return true;
    }
    const timespec pause{0, 500 * 1000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

// The descriptor, as /proc/PID/fd/N, of the unnamed temporary `pid` writes in `folder`; empty
// when none is open within some seconds.
std::string wait_for_temporary(pid_t pid, const fs::path& folder) {
  const std::string prefix = fs::canonical(folder).string() + "/#";
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int tries = 0; tries < 20000; ++tries) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
      std::error_code unreadable;
      if (fs::read_symlink(entry.path(), unreadable).string().starts_with(prefix))
        return entry.path();
    }
    const timespec pause{0, 500 * 1000};
    nanosleep(&pause, nullptr);
  }
  return {};
}

// The temporary is readable by its owner alone from the moment it exists, whatever the umask:
// another user cannot read the recording while it is written.
TEST(Replacement, TemporaryIsTheOwnersAloneWhileWritten) {
  TempDir dir;
  const std::string in = dir.file("in.opus");
  fixtures::write_opus_file(in, tone(48000));
  const std::vector<unsigned char> input = read_bytes(in);
  const mode_t previous = ::umask(0);
  test_support::SpawnedProgram ravelin(RAVELIN_PATH, {"--quiet", "-", dir.file("out.wav")},
                                       {.input_pipe = true, .output_pipe = false});
  ::umask(previous);
  ASSERT_TRUE(ravelin.send_bytes(input.data(), input.size() / 2));
  const std::string temporary = wait_for_temporary(ravelin.pid(), dir.path());
  ASSERT_NE(temporary, "");
  struct stat info = {};
  ASSERT_EQ(::stat(temporary.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_TRUE(ravelin.send_bytes(input.data() + input.size() / 2, input.size() - input.size() / 2));
  ravelin.close_input();
  EXPECT_EQ(ravelin.wait().status, 0);
  // Then it gets what a plain create gives under that umask.
  EXPECT_EQ(permissions_of(dir.file("out.wav")), 0666u);
}

// The output name turns into a link to the input after the names were compared (a folder that
// others may write to): the file really opened is compared, and the input is never written.
TEST(OpenedFiles, OutputSwappedForALinkToTheInputIsRefused) {
  TempDir dir;
  const std::string in = dir.file("in.opus");
  fixtures::write_opus_file(in, tone(48000));
  const std::vector<unsigned char> original = read_bytes(in);
  const std::string out = dir.file("out.wav");
  write_text(out, "older");
  // The range log is a FIFO: opening it waits for a reader, between the input and the output.
  const std::string range = dir.file("range.fifo");
  ASSERT_EQ(::mkfifo(range.c_str(), 0600), 0);

  test_support::SpawnedProgram ravelin(
      RAVELIN_PATH, {"--quiet", "--save-range", range, in, out},
      {.input_pipe = false, .output_pipe = false, .error_file = dir.file("err.txt")});
  ASSERT_TRUE(wait_until_open(ravelin.pid(), in));
  fs::remove(out);
  fs::create_symlink(in, out);
  {
    std::ifstream reader(range, std::ios::binary);
    std::string rest((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  }
  const test_support::Ending ending = ravelin.wait();
  EXPECT_EQ(ending.status, 1);
  EXPECT_EQ(read_text(dir.file("err.txt")),
            "Refusing to overwrite the input file '" + out + "'.\n");
  EXPECT_EQ(read_bytes(in), original);
  EXPECT_TRUE(fs::is_symlink(out));
}

// ---- Owners, links and other runs -------------------------------------------------------------

// Throwaway ids no account on a test machine has: the owner of an older file, a user who runs
// the program, and a group they share.
constexpr uid_t kOwner = 4242;
constexpr uid_t kRunner = 4243;
constexpr gid_t kSharedGroup = 4244;

struct stat info_of(const std::string& path) {
  struct stat info = {};
  ::stat(path.c_str(), &info);
  return info;
}

// The command prefix that runs a program as `kRunner`, in `groups` besides its own; empty, with
// the reason in `why`, where this test cannot become another user.
std::vector<std::string> as_runner(const std::string& groups, std::string* why) {
  if (::geteuid() != 0) {
    *why = "needs root to act as throwaway users (setpriv)";
    return {};
  }
  std::vector<std::string> prefix = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kRunner),
                                     "--regid=" + std::to_string(kRunner),
                                     groups.empty() ? "--clear-groups" : "--groups=" + groups,
                                     "--"};
  std::vector<std::string> probe(prefix.begin() + 1, prefix.end());
  probe.push_back("/bin/true");
  const auto tried = run_program(prefix.front(), probe);
  if (tried.status != 0) {
    *why = "setpriv cannot change users here: " + tried.err;
    return {};
  }
  return prefix;
}

// A folder that others may write to, and an older WAV in it that may belong to someone else.
struct SharedFolderCase {
  const char* name;
  mode_t folder_mode;  // with the sticky bit, as /tmp or a group share
  uid_t file_owner;
  mode_t file_mode;
  bool runner_in_group;  // the runner is in the folder's and the file's group
  int status;
  const char* message;  // all of standard error, with OUT for the output's name
  bool replaced;
  gid_t group_after;  // the runner may give its files only its own groups
};

void PrintTo(const SharedFolderCase& c, std::ostream* out) {
  *out << c.name;
}

class SharedFolder : public ::testing::TestWithParam<SharedFolderCase> {};

// Run as an ordinary user. Another user's file in a folder with the sticky bit may be written
// but not replaced: that is found out before decoding, and the file is written in place.
TEST_P(SharedFolder, OlderFileOfAnotherUser) {
  const SharedFolderCase& c = GetParam();
  std::string why;
  const std::vector<std::string> runner =
      as_runner(c.runner_in_group ? std::to_string(kSharedGroup) : "", &why);
  if (runner.empty()) GTEST_SKIP() << why;
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  fixtures::write_opus_file(dir.file("in.opus"), tone(48000));
  ASSERT_EQ(::chmod(dir.file("in.opus").c_str(), 0644), 0);
  const std::string share = dir.file("share");
  fs::create_directory(share);
  ASSERT_EQ(::chown(share.c_str(), 0, kSharedGroup), 0);
  ASSERT_EQ(::chmod(share.c_str(), c.folder_mode), 0);
  const std::string out = share + "/out.wav";
  const std::vector<unsigned char> older = make_older_wav(dir, out);
  ASSERT_EQ(::chown(out.c_str(), c.file_owner, kSharedGroup), 0);
  ASSERT_EQ(::chmod(out.c_str(), c.file_mode), 0);

  std::vector<std::string> command = runner;
  command.insert(command.end(), {RAVELIN_PATH, "--quiet", dir.file("in.opus"), out});
  const auto result = run_program(command.front(), {command.begin() + 1, command.end()});
  std::string message = c.message;
  if (const size_t at = message.find("OUT"); at != std::string::npos) message.replace(at, 3, out);
  EXPECT_EQ(result.status, c.status) << result.err;
  EXPECT_EQ(result.err, message);
  const std::vector<unsigned char> now = read_bytes(out);
  if (c.replaced) {
    EXPECT_TRUE(finished_wav(now));
    EXPECT_NE(now, older);
  } else {
    EXPECT_EQ(now, older);
  }
  const struct stat after = info_of(out);
  EXPECT_EQ(after.st_uid, c.file_owner);
  EXPECT_EQ(after.st_gid, c.group_after);
  EXPECT_EQ(after.st_mode & 07777, c.file_mode);
  EXPECT_EQ(names_in(share), std::set<std::string>{"out.wav"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, SharedFolder,
    ::testing::Values(SharedFolderCase{"TmpLikeFolderWritableFile", 01777, kOwner, 0666, false, 0,
                                       "", true, kSharedGroup},
                      SharedFolderCase{"GroupShareWritableFile", 03775, kOwner, 0664, true, 0, "",
                                       true, kSharedGroup},
                      SharedFolderCase{"TmpLikeFolderReadOnlyFile", 01777, kOwner, 0644, false, 1,
                                       "OUT: Permission denied\n", false, kSharedGroup},
                      // Replaced through a temporary: the group the runner may give is its own.
                      SharedFolderCase{"TmpLikeFolderOwnFile", 01777, kRunner, 0640, false, 0, "",
                                       true, static_cast<gid_t>(kRunner)}),
    [](const auto& info) { return std::string(info.param.name); });

// Waits for `program` to end, at most `limit`; a program still running then is killed, and the
// ending says so (nullopt).
std::optional<test_support::Ending> ends_within(test_support::SpawnedProgram& program,
                                                std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (program.running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(program.pid(), SIGKILL);
      program.wait();
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return program.wait();
}

// What another user may leave under a run's temporary name, or make of its folder, can neither
// stop a run nor steer it: another user's leftover in a shared folder (which the run may not
// remove), and a leftover in a folder that takes no new files. Each run ends at once with the
// WAV written, and the leftover as it was.
struct UnremovableCase {
  const char* name;
  mode_t folder_mode;
  uid_t leftover_owner;
};

void PrintTo(const UnremovableCase& c, std::ostream* out) {
  *out << c.name;
}

class UnremovableLeftover : public ::testing::TestWithParam<UnremovableCase> {};

TEST_P(UnremovableLeftover, IsPassedByAndTheRunEnds) {
  const UnremovableCase& c = GetParam();
  std::string why;
  const std::vector<std::string> runner = as_runner("", &why);
  if (runner.empty()) GTEST_SKIP() << why;
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  fixtures::write_opus_file(dir.file("in.opus"), tone(48000));
  ASSERT_EQ(::chmod(dir.file("in.opus").c_str(), 0644), 0);
  const std::string share = dir.file("share");
  fs::create_directory(share);
  const std::string out = share + "/out.wav";
  const std::vector<unsigned char> older = make_older_wav(dir, out);
  ASSERT_EQ(::chown(out.c_str(), kRunner, kRunner), 0);
  const std::string leftover = share + "/.out.wav.part";
  write_text(leftover, "half a file");
  mark_as_ours(leftover);
  ASSERT_EQ(::chown(leftover.c_str(), c.leftover_owner, c.leftover_owner), 0);
  ASSERT_EQ(::chown(share.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(share.c_str(), c.folder_mode), 0);

  std::vector<std::string> arguments(runner.begin() + 1, runner.end());
  arguments.insert(arguments.end(), {RAVELIN_PATH, "--quiet", dir.file("in.opus"), out});
  test_support::SpawnedProgram ravelin(runner.front(), arguments,
                                       {.input_pipe = false, .output_pipe = false});
  const auto ending = ends_within(ravelin, std::chrono::seconds(60));
  ASSERT_TRUE(ending.has_value()) << "the run did not end";
  EXPECT_EQ(ending->status, 0);
  EXPECT_TRUE(finished_wav(read_bytes(out)));
  EXPECT_NE(read_bytes(out), older);
  EXPECT_EQ(read_text(leftover), "half a file");
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnremovableLeftover,
    ::testing::Values(UnremovableCase{"AnotherUsersInASharedFolder", 01777, kOwner},
                      // The runner's own leftover, in a folder where it may not remove it.
                      UnremovableCase{"OwnInAFolderThatTakesNoNewFiles", 0555, kRunner}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop reaches a run wherever it waits: opening a pipe named as the output or the range log
// (which waits for a reader), or reading an input that sends nothing. It ends at once with the
// status of the signal, and the older file stays as it was.
struct WaitCase {
  const char* name;
  enum { kOutputPipe, kRangeLogPipe, kSilentInput } where;
};

void PrintTo(const WaitCase& c, std::ostream* out) {
  *out << c.name;
}

class StopWhileWaiting : public ::testing::TestWithParam<WaitCase> {};

TEST_P(StopWhileWaiting, EndsTheRunAtOnce) {
  const WaitCase& c = GetParam();
  TempDir dir;
  const std::string in = dir.file("in.opus");
  fixtures::write_opus_file(in, tone(48000));
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string out = dir.file("out.wav");
  const std::vector<unsigned char> older = make_older_wav(dir, out);
  std::vector<std::string> arguments = {"--quiet", in, out};
  if (c.where == WaitCase::kOutputPipe) arguments = {"--quiet", in, fifo};
  if (c.where == WaitCase::kRangeLogPipe) arguments = {"--quiet", "--save-range", fifo, in, out};
  if (c.where == WaitCase::kSilentInput) arguments = {"--quiet", "-", out};
  test_support::SpawnedProgram ravelin(
      RAVELIN_PATH, arguments,
      {.input_pipe = c.where == WaitCase::kSilentInput, .output_pipe = false});
  // Waiting in the very call, and staying there: an open of the pipe, or a read of standard
  // input (the loader's own opens and reads at start-up pass in microseconds).
  const std::string call =
      std::to_string(c.where == WaitCase::kSilentInput ? SYS_read : SYS_openat) + " ";
  const std::string call_file = "/proc/" + std::to_string(ravelin.pid()) + "/syscall";
  bool waiting = false;
  for (int tries = 0; tries < 400 && !waiting; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    waiting = read_text(call_file).starts_with(call);
    if (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    waiting = waiting && read_text(call_file).starts_with(call);
  }
  ASSERT_TRUE(waiting) << read_text(call_file);
  ::kill(ravelin.pid(), SIGTERM);
  const auto ending = ends_within(ravelin, std::chrono::seconds(20));
  ASSERT_TRUE(ending.has_value()) << "the stop did not reach the run";
  EXPECT_EQ(ending->status, 128 + SIGTERM);
  EXPECT_EQ(read_bytes(out), older);
}

INSTANTIATE_TEST_SUITE_P(Table, StopWhileWaiting,
                         ::testing::Values(WaitCase{"OpeningAnOutputPipe", WaitCase::kOutputPipe},
                                           WaitCase{"OpeningARangeLogPipe",
                                                    WaitCase::kRangeLogPipe},
                                           WaitCase{"ReadingASilentInput", WaitCase::kSilentInput}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that may give files away (root) gives the replacement the older file's owner and group.
TEST(Replacement, OwnerAndGroupAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file as another user";
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const std::string out = dir.file("out.wav");
  const std::vector<unsigned char> older = make_older_wav(dir, out);
  ASSERT_EQ(::chown(out.c_str(), kOwner, kSharedGroup), 0);
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
  const auto result = run_program(RAVELIN_PATH, {"--quiet", dir.file("in.opus"), out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(read_bytes(out), older);
  const struct stat after = info_of(out);
  EXPECT_EQ(after.st_uid, kOwner);
  EXPECT_EQ(after.st_gid, kSharedGroup);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// A file's access list as getfacl shows it, without the name; empty when it cannot be read.
std::string access_list(const std::string& path) {
  const auto shown = run_program("/usr/bin/getfacl", {"-cp", path});
  return shown.status == 0 ? shown.out : std::string();
}

// The replacement keeps the older file's access list: a user it names keeps access, and the
// owning group it denies stays denied (no plain 0660 in its place).
TEST(Replacement, OlderFilesAccessListIsKept) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const std::string out = dir.file("out.wav");
  const std::vector<unsigned char> older = make_older_wav(dir, out);
  const auto set =
      run_program("/usr/bin/setfacl", {"-m", "user:4242:rw-,group::---,mask::rw-,other::---", out});
  ASSERT_EQ(set.status, 0) << set.err;
  const std::string rules = access_list(out);
  ASSERT_NE(rules.find("user:4242:rw-"), std::string::npos) << rules;
  const mode_t mode = permissions_of(out);
  const auto result = run_program(RAVELIN_PATH, {"--quiet", dir.file("in.opus"), out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(read_bytes(out), older);
  EXPECT_EQ(access_list(out), rules);
  EXPECT_EQ(permissions_of(out), mode);
}

// A new file gets exactly what a plain create would have given it in its folder: with a default
// access list, that list (not the umask).
TEST(Replacement, NewFileGetsTheFoldersDefaultAccessList) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const std::string folder = dir.file("shared");
  fs::create_directory(folder);
  const auto set =
      run_program("/usr/bin/setfacl",
                  {"-d", "-m", "user::rwx,user:4242:rw-,group::r-x,mask::rwx,other::r--", folder});
  ASSERT_EQ(set.status, 0) << set.err;
  const mode_t previous = ::umask(077);
  const int plain = ::open((folder + "/plain.wav").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  ::umask(previous);
  ASSERT_GE(plain, 0);
  ::close(plain);
  const auto result =
      run_program("/bin/sh", {"-c", "umask 077 && exec \"$0\" --quiet \"$1\" \"$2\"", RAVELIN_PATH,
                              dir.file("in.opus"), folder + "/new.wav"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string expected = access_list(folder + "/plain.wav");
  ASSERT_NE(expected.find("user:4242:rw-"), std::string::npos) << expected;
  EXPECT_EQ(access_list(folder + "/new.wav"), expected);
  EXPECT_EQ(permissions_of(folder + "/new.wav"), permissions_of(folder + "/plain.wav"));
}

// The replacement is a new file: the target's other names keep the older contents.
TEST(Replacement, HardLinkedTargetIsSplitFromItsOtherNames) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const std::string out = dir.file("out.wav");
  const std::vector<unsigned char> older = make_older_wav(dir, out);
  fs::create_hard_link(out, dir.file("other name.wav"));
  const auto result = run_program(RAVELIN_PATH, {"--quiet", dir.file("in.opus"), out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(finished_wav(read_bytes(out)));
  EXPECT_NE(read_bytes(out), older);
  EXPECT_EQ(read_bytes(dir.file("other name.wav")), older);
  EXPECT_EQ(fs::hard_link_count(out), 1u);
  EXPECT_EQ(fs::hard_link_count(dir.file("other name.wav")), 1u);
}

// Two runs on one output (two windows given the same folder): the second, which starts and ends
// while the first is under way, leaves the first's temporary alone; both succeed, and the file
// is the one that finished last, whole.
TEST(OtherRuns, TwoRunsOnOneOutputBothSucceed) {
  TempDir dir;
  const std::string in = dir.file("in.opus");
  fixtures::write_opus_file(in, tone(48000));
  const std::vector<unsigned char> input = read_bytes(in);
  const std::string out = dir.file("out.wav");

  test_support::SpawnedProgram first(RAVELIN_PATH, {"--quiet", "-", out},
                                     {.input_pipe = true, .output_pipe = false});
  // The headers and some audio; the rest waits until the second run is over.
  const size_t half = input.size() / 2;
  ASSERT_TRUE(first.send_bytes(input.data(), half));
  const std::string temporary = wait_for_temporary(first.pid(), dir.path());
  ASSERT_NE(temporary, "");

  const auto second = run_program(RAVELIN_PATH, {"--quiet", in, out});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(finished_wav(read_bytes(out)));
  EXPECT_TRUE(fs::exists(temporary)) << "the first run's temporary was taken";

  ASSERT_TRUE(first.send_bytes(input.data() + half, input.size() - half));
  first.close_input();
  const test_support::Ending ending = first.wait();
  EXPECT_EQ(ending.status, 0);
  EXPECT_TRUE(finished_wav(read_bytes(out)));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.opus", "out.wav"}));
}

// A range log named through a link to the output, which does not exist yet: both names end in
// one file, found by what is open, and the run is refused before anything is written.
TEST(OtherRuns, RangeLogLinkedToAnOutputNotMadeYetIsRefused) {
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const std::string range = dir.file("range.txt");
  fs::create_symlink("out.wav", range);
  const auto result = run_program(
      RAVELIN_PATH, {"--quiet", "--save-range", range, dir.file("in.opus"), dir.file("out.wav")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "The range log and the output are the same file: '" + range + "'.\n");
  EXPECT_FALSE(fs::exists(dir.file("out.wav")));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.opus", "range.txt"}));
}

// Temporaries that killed runs left in the folder are removed by a run that finds one of its
// own output (the sign that runs were killed there; reading a folder costs in proportion to its
// size), whatever output they were for: only those proven ours by their mark, never one a live
// run holds, one newer than the run, another user's, or a file of the user's own that merely
// has such a name (a paused download's ".profile.part").
struct FolderLeftoverCase {
  const char* name;
  bool own_leftover;  // the run's own output has a killed run's temporary
};

void PrintTo(const FolderLeftoverCase& c, std::ostream* out) {
  *out << c.name;
}

class FolderLeftovers : public ::testing::TestWithParam<FolderLeftoverCase> {};

TEST_P(FolderLeftovers, AreRemovedWhereARunFindsItsOwn) {
  const bool own_leftover = GetParam().own_leftover;
  TempDir dir;
  fixtures::write_opus_file(dir.file("in.opus"), tone(4800));
  const auto age = [&](const std::string& name, time_t seconds) {
    const timespec when[2] = {{::time(nullptr) + seconds, 0}, {::time(nullptr) + seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(name).c_str(), when, 0), 0);
  };
  const std::vector<std::string> ours = {".killed.wav.part", ".killed.wav.~2.part",
                                         ".held.wav.part", ".future.wav.part"};
  const std::vector<std::string> users = {".notes.part", ".profile.part", ".x.part",
                                          "not hidden.part", ".other.wav.part.txt"};
  std::vector<std::string> made = ours;
  made.insert(made.end(), users.begin(), users.end());
  if (own_leftover) made.push_back(".out.wav.part");
  for (const std::string& name : made) {
    write_text(dir.file(name), "half a file");
    if (std::find(users.begin(), users.end(), name) == users.end()) mark_as_ours(dir.file(name));
    age(name, -3600);
  }
  // A user's file that looks like ours in every way but the mark.
  write_text(dir.file(".x.part"), "RIFF$WAVEfmt ");
  age(".x.part", -3600);
  age(".future.wav.part", 3600);
  // A live run holds its temporary locked.
  const int held = ::open(dir.file(".held.wav.part").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::set<std::string> expected = {"in.opus", "out.wav", ".held.wav.part", ".future.wav.part"};
  expected.insert(users.begin(), users.end());
  if (!own_leftover) expected.insert({".killed.wav.part", ".killed.wav.~2.part"});
  if (::geteuid() == 0) {
    write_text(dir.file(".someone's.wav.part"), "half a file");
    mark_as_ours(dir.file(".someone's.wav.part"));
    age(".someone's.wav.part", -3600);
    ASSERT_EQ(::chown(dir.file(".someone's.wav.part").c_str(), kOwner, kOwner), 0);
    expected.insert(".someone's.wav.part");
  }
  std::map<std::string, std::vector<unsigned char>> before;
  for (const std::string& name : users) before[name] = read_bytes(dir.file(name));

  const auto result =
      run_program(RAVELIN_PATH, {"--quiet", dir.file("in.opus"), dir.file("out.wav")});
  ::close(held);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(names_in(dir.path()), expected);
  for (const std::string& name : users) EXPECT_EQ(read_bytes(dir.file(name)), before[name]) << name;
}

INSTANTIATE_TEST_SUITE_P(Table, FolderLeftovers,
                         ::testing::Values(FolderLeftoverCase{"OwnLeftoverFound", true},
                                           FolderLeftoverCase{"NoSignOfAKilledRun", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Killed and stopped at random moments ------------------------------------------------------

// Many runs ended by SIGKILL or SIGTERM at random moments, some on a file, some on a pipe that
// is cut at a random byte. A killed run leaves the file that was there byte for byte (and at most
// its own temporary), unless it was killed on its way out after finishing, when the file is the
// whole output; one that ends by itself or stops on SIGTERM leaves a valid WAV with true sizes;
// the next run replaces the leftover temporary.
TEST(KilledRuns, OlderFileSurvivesEveryKill) {
  TempDir dir;
  const std::string in = dir.file("in.opus");
  fixtures::write_opus_file(in, tone(48000, 2));
  const std::vector<unsigned char> input = read_bytes(in);
  const std::string out = dir.file("out.wav");
  std::vector<unsigned char> expected = make_older_wav(dir, out);

  // How long a whole run takes here, to spread the kills over it, and what it writes.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(
      run_program(RAVELIN_PATH, {"--quiet", "--rate", "16000", in, dir.file("whole.wav")}).status,
      0);
  const auto run_time = std::chrono::steady_clock::now() - start;
  const std::vector<unsigned char> whole = read_bytes(dir.file("whole.wav"));
  fs::remove(dir.file("whole.wav"));

  std::mt19937 random(20240611);
  int killed_midway = 0;
  for (int cycle = 0; cycle < 200; ++cycle) {
    const bool piped = cycle % 2 == 1;
    const int signal_number = cycle % 4 < 3 ? SIGKILL : SIGTERM;
    test_support::SpawnedProgram ravelin(RAVELIN_PATH,
                                         {"--quiet", "--rate", "16000", piped ? "-" : in, out},
                                         {.input_pipe = piped, .output_pipe = false});
    if (piped) {
      // Part of the stream, then the signal while the rest is awaited.
      const size_t cut = std::uniform_int_distribution<size_t>(0, input.size())(random);
      ravelin.send_bytes(input.data(), cut);
    } else {
      const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(run_time) *
                         std::uniform_real_distribution<double>(0.0, 1.5)(random);
      std::this_thread::sleep_for(delay);
    }
    kill(ravelin.pid(), signal_number);
    ravelin.close_input();
    const test_support::Ending ending = ravelin.wait();
    const std::vector<unsigned char> now = read_bytes(out);
    if (ending.signal == SIGKILL) {
      // A kill that lands after the file was put in place, on the way out, finds a whole run.
      if (now != whole || expected == whole) {
        ++killed_midway;
        ASSERT_EQ(now, expected) << "cycle " << cycle << ": a killed run changed the file";
      }
      expected = now;
    } else {
      ASSERT_TRUE(finished_wav(now)) << "cycle " << cycle << ", status " << ending.status;
      expected = now;
    }
    std::set<std::string> left = names_in(dir.path());
    left.erase(".out.wav.part");
    ASSERT_EQ(left, (std::set<std::string>{"in.opus", "out.wav"})) << "cycle " << cycle;
  }
  // Most kills land while the run is under way, not after it.
  EXPECT_GT(killed_midway, 50);
  const auto last = run_program(RAVELIN_PATH, {"--quiet", in, out});
  EXPECT_EQ(last.status, 0);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.opus", "out.wav"}));
}

}  // namespace
