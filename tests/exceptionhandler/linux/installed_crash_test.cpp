// A crash of an installed program: ravelin in a bin folder it cannot write, blocked reading a
// FIFO that nobody writes, is sent SIGSEGV. Its dump must land in the user's state folder, under
// the usual name, and lldb must read it. The folder is made unwritable two ways: a read-only bind
// mount in the child's own mount namespace (which binds root too) and an unprivileged user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "process_runner.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
// The child's exit status when this system does not let it make the bin folder read-only.
constexpr int kCannotMakeReadOnly = 77;

enum class Unwritable { kReadOnlyMount, kOtherUser };

struct InstalledRow {
  const char* label;
  Unwritable how;
};

void PrintTo(const InstalledRow& row, std::ostream* out) {
  *out << row.label;
}

std::string version_tag() {
  std::string tag = PROJECT_VERSION;
  for (char& c : tag) c = c == '.' ? '_' : c;
  return tag;
}

// The start of a command that runs the rest in a mount namespace of its own. Root needs nothing
// more; anyone else becomes root of a user namespace of their own first. Mounts made there are
// private to it: nothing done inside reaches the rest of the system.
std::vector<std::string> in_own_mount_namespace() {
  if (geteuid() == 0) return {"--mount", "--"};
  return {"--mount", "--map-root-user", "--"};
}

class InstalledCrashTest : public ::testing::TestWithParam<InstalledRow> {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "installed_crash_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    // An unprivileged child must reach everything below.
    fs::permissions(m_root,
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::add);
    m_bin = m_root / "prefix" / "bin";
    fs::create_directories(m_bin);
    m_program = m_bin / "ravelin";
    fs::copy_file(RAVELIN_PATH, m_program);
    fs::create_directory(m_root / "state");
    m_fifo = m_root / "in.opus";
    ASSERT_EQ(mkfifo(m_fifo.c_str(), 0666), 0);
    ASSERT_EQ(chmod(m_fifo.c_str(), 0666), 0);  // whatever the umask
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }

  fs::path crash_folder() const { return m_root / "state" / "veltrane" / "crashes"; }

  fs::path m_root;
  fs::path m_bin;
  fs::path m_program;
  fs::path m_fifo;
};

TEST_P(InstalledCrashTest, LeavesTheDumpInTheStateFolder) {
  const InstalledRow& row = GetParam();
  const bool as_nobody = row.how == Unwritable::kOtherUser && geteuid() == 0;
  if (as_nobody) {
    ASSERT_EQ(chown((m_root / "state").c_str(), kNobody, kNobody), 0);
  } else if (row.how == Unwritable::kOtherUser) {
    // Not root: our own folder is made read-only the plain way.
    fs::permissions(m_bin, fs::perms::owner_write, fs::perm_options::remove);
  }
  const std::string output = (m_root / "out.wav").string();
  const std::string errors = (m_root / "errors.txt").string();
  std::vector<std::string> command = {m_program.string(), "--quiet", m_fifo.string(), output};
  if (row.how == Unwritable::kReadOnlyMount) {
    std::vector<std::string> probe = in_own_mount_namespace();
    probe.push_back("true");
    if (test_support::run_program("unshare", probe).status != 0)
      GTEST_SKIP() << "this system lets no process have a mount namespace of its own";
    // The bin folder, bound onto itself read-only, must refuse writes before ravelin starts.
    std::vector<std::string> read_only = in_own_mount_namespace();
    read_only.insert(read_only.end(),
                     {"sh", "-c",
                      "mount --bind -o ro \"$1\" \"$1\" && ! test -w \"$1\" || exit " +
                          std::to_string(kCannotMakeReadOnly) + "; shift; exec \"$@\"",
                      "sh", m_bin.string()});
    command.insert(command.begin(), read_only.begin(), read_only.end());
    command.insert(command.begin(), "unshare");
  } else if (as_nobody) {
    command.insert(command.begin(),
                   {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  // The crash we cause is to leave a dump, not a core file: the limit passes to the child.
  const rlimit no_core{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  test_support::SpawnOptions options;
  options.environment =
      test_support::environment_with({"XDG_STATE_HOME=" + (m_root / "state").string()});
  options.input_pipe = false;
  options.output_pipe = false;
  options.error_file = errors;
  test_support::SpawnedProgram ravelin(command.front(), {command.begin() + 1, command.end()},
                                       options);
  ASSERT_EQ(ravelin.spawn_error(), "");

  // A writer can open the FIFO without waiting only once ravelin holds it for reading: by then
  // its crash handler is installed. The writer never writes, so ravelin waits for data.
  int writer = -1;
  for (int attempt = 0; attempt < 3000 && writer < 0 && ravelin.running(); ++attempt) {
    writer = open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) {
      timespec pause{0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  if (writer < 0 && !ravelin.running() && ravelin.wait().status == kCannotMakeReadOnly) {
    GTEST_SKIP() << "this system lets no process make a read-only bind mount";
  }
  ASSERT_TRUE(ravelin.running()) << "ravelin ended before reading its input, status "
                                 << ravelin.wait().status << ", signal " << ravelin.wait().signal
                                 << "\n"
                                 << test_support::read_text(errors);
  ASSERT_GE(writer, 0) << "ravelin never opened its input";

  ASSERT_EQ(kill(ravelin.pid(), SIGSEGV), 0);
  const test_support::Ending ending = ravelin.wait();
  close(writer);
  EXPECT_EQ(ending.signal, SIGSEGV) << "status " << ending.status;

  // Nothing beside the program, one dump in the state folder, private to the user.
  std::vector<fs::path> beside;
  for (const auto& entry : fs::directory_iterator(m_bin))
    if (entry.path() != m_program) beside.push_back(entry.path());
  EXPECT_TRUE(beside.empty()) << beside.front();
  std::vector<fs::path> dumps;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(crash_folder(), missing))
    dumps.push_back(entry.path());
  ASSERT_EQ(dumps.size(), 1u) << crash_folder();
  const std::regex name("except\\d{8}_\\d{6}_" + version_tag() + "\\.dmp");
  EXPECT_TRUE(std::regex_match(dumps[0].filename().string(), name)) << dumps[0];
  struct stat info;
  ASSERT_EQ(stat(crash_folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const test_support::RunResult lldb = test_support::run_program(
      "lldb", {"--batch", m_program.string(), "-c", dumps[0].string(), "-o", "bt"});
  const std::string backtrace = lldb.out + lldb.err;
  EXPECT_NE(backtrace.find("stop reason = signal SIGSEGV"), std::string::npos) << backtrace;
  // Blocked reading its input, beneath the decoder's entry point.
  EXPECT_NE(backtrace.find("decoder_main"), std::string::npos) << backtrace;
}

INSTANTIATE_TEST_SUITE_P(Unwritable, InstalledCrashTest,
                         ::testing::Values(InstalledRow{"ReadOnlyMount",
                                                        Unwritable::kReadOnlyMount},
                                           InstalledRow{"OtherUser", Unwritable::kOtherUser}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
