// A crash of an installed program: ravelin in a bin folder it cannot write, blocked reading a
// FIFO that nobody writes, is sent SIGSEGV. Its dump must land in the user's state folder, under
// the usual name, and lldb must read it. The folder is made unwritable two ways: a read-only bind
// mount in the child's own mount namespace (which binds root too) and an unprivileged user.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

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

// Writes `text` to `path`, for the uid and gid maps of a new user namespace.
bool write_file(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// In the child: makes `folder` read-only for this process alone. Root needs only a mount
// namespace; anyone else becomes root of a user namespace of their own first.
bool make_read_only(const fs::path& folder) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid == 0) {
    if (unshare(CLONE_NEWNS) != 0) return false;
  } else {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (!write_file("/proc/self/setgroups", "deny") ||
        !write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  }
  // Nothing done here may reach the rest of the system.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    return false;
  return access(folder.c_str(), W_OK) != 0 && errno == EROFS;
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
  const std::string state_home = "XDG_STATE_HOME=" + (m_root / "state").string();
  const std::string output = (m_root / "out.wav").string();

  const pid_t child = fork();
  if (child == 0) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (freopen("/dev/null", "w", stdout) == nullptr ||
        freopen("/dev/null", "w", stderr) == nullptr)
      _exit(120);
    if (row.how == Unwritable::kReadOnlyMount && !make_read_only(m_bin)) _exit(kCannotMakeReadOnly);
    if (as_nobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(121);
    putenv(const_cast<char*>(state_home.c_str()));
    execl(m_program.c_str(), m_program.c_str(), "--quiet", m_fifo.c_str(), output.c_str(),
          static_cast<char*>(nullptr));
    _exit(122);
  }

  // A writer can open the FIFO without waiting only once ravelin holds it for reading: by then
  // its crash handler is installed. The writer never writes, so ravelin waits for data.
  int writer = -1;
  int status = 0;
  pid_t ended = 0;
  for (int attempt = 0; attempt < 3000 && writer < 0 && ended == 0; ++attempt) {
    writer = open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) {
      ended = waitpid(child, &status, WNOHANG);
      timespec pause{0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  if (ended == child && WIFEXITED(status) && WEXITSTATUS(status) == kCannotMakeReadOnly) {
    GTEST_SKIP() << "this system lets no process make a read-only bind mount";
  }
  ASSERT_EQ(ended, 0) << "ravelin ended before reading its input, status " << status;
  ASSERT_GE(writer, 0) << "ravelin never opened its input";

  ASSERT_EQ(kill(child, SIGSEGV), 0);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(writer);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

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

  const std::string command =
      "lldb --batch '" + m_program.string() + "' -c '" + dumps[0].string() + "' -o bt 2>&1";
  std::string backtrace;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) backtrace.append(buffer, got);
    pclose(pipe);
  }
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
