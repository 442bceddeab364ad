/*
 * Checks the D-Bus registration of the program on real files: the quoting of the Exec line, the
 * service and interface files that are written and removed, and what a start does with a
 * registration it finds. Paths go in through the writing functions, and the tests then read the
 * results back from folders of their own. The lower layer is tested apart from that: atomic file
 * replacement, and the choice of data folders from the environment. The environment and the umask
 * belong to the whole process, so the tests that change them put the old values back.
 */
#include "registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "process_runner.h"

namespace {

using test_support::read_text;
using test_support::TempDir;

// Each row serves two tests: one compares the quoted line, the other reads the path back out of
// it.
struct ExecRow {
  const char* name;
  const char* path;
  const char* exec;  // null: refused
};

// googletest finds this by argument-dependent lookup. Without it a failing row would be printed as
// raw bytes, with pointer values that tell the reader nothing.
void PrintTo(const ExecRow& row, std::ostream* out) {
  *out << row.name;
}

class ExecLineTest : public ::testing::TestWithParam<ExecRow> {};

TEST_P(ExecLineTest, QuotesForTheBus) {
  const std::optional<std::string> exec = service_exec_line(GetParam().path);
  if (GetParam().exec == nullptr) {
    // The message is evaluated only when the expectation fails, which is when exec holds a value,
    // so the dereference never meets an empty optional.
    EXPECT_FALSE(exec.has_value()) << *exec;
  } else {
    // Has to stop the test here, since the next line dereferences exec.
    ASSERT_TRUE(exec.has_value());
    // For the path /opt/a"b the file holds two backslashes before the quote: reading the key
    // halves them to one, and the split then turns backslash and quote into a plain quote. A
    // single backslash in the path takes four in the file, which go to two and then to one.
    EXPECT_EQ(*exec, GetParam().exec);
  }
}

// In the file a backslash is written twice for the key, and the shell-like split then needs one
// before ", \, $ and ` inside double quotes.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecLineTest,
    ::testing::Values(
        ExecRow{"Plain", "/usr/bin/veltrane", "/usr/bin/veltrane -Embedding"},
        ExecRow{"NonAscii", "/opt/Überall/veltrane", "/opt/Überall/veltrane -Embedding"},
        ExecRow{"Space", "/opt/My Apps/veltrane", "\"/opt/My Apps/veltrane\" -Embedding"},
        ExecRow{"DoubleQuote", "/opt/a\"b/veltrane", "\"/opt/a\\\\\"b/veltrane\" -Embedding"},
        ExecRow{"Backslash", "/opt/a\\b/veltrane", "\"/opt/a\\\\\\\\b/veltrane\" -Embedding"},
        ExecRow{"Dollar", "/opt/$HOME/veltrane", "\"/opt/\\\\$HOME/veltrane\" -Embedding"},
        ExecRow{"Backtick", "/opt/`id`/veltrane", "\"/opt/\\\\`id\\\\`/veltrane\" -Embedding"},
        ExecRow{"SingleQuote", "/opt/it's/veltrane", "\"/opt/it's/veltrane\" -Embedding"},
        ExecRow{"Newline", "/opt/a\nExec=/bin/sh/veltrane", nullptr},
        ExecRow{"CarriageReturn", "/opt/a\r/veltrane", nullptr},
        ExecRow{"Tab", "/opt/a\tb/veltrane", nullptr},
        ExecRow{"NotUtf8", "/opt/\xff/veltrane", nullptr},
        ExecRow{"Relative", "bin/veltrane", nullptr}, ExecRow{"Empty", "", nullptr}),
    [](const ::testing::TestParamInfo<ExecRow>& info) { return std::string(info.param.name); });

// The program read back from a file's Exec key is the path written there, however it was quoted.
TEST_P(ExecLineTest, ReadsBackAsThePathWritten) {
  // A refused path has no file text to read back; the refusal itself is checked in
  // QuotesForTheBus.
  if (GetParam().exec == nullptr) return;
  const std::optional<std::string> text = service_file_text(GetParam().path);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(service_file_program(*text), std::string(GetParam().path));
}

TEST(ServiceFileTest, NamesTheBusNameAndTheExecLine) {
  // The text is compared whole, so the order of the keys, the space before -Embedding and the
  // final newline are all fixed here.
  EXPECT_EQ(service_file_text("/opt/My Apps/veltrane"),
            "[D-BUS Service]\nName=Veltrane.Application\nExec=\"/opt/My Apps/veltrane\" "
            "-Embedding\n");
  // A refused path gives no text at all, rather than a file with the Exec key left out.
  EXPECT_FALSE(service_file_text("/opt/a\nb").has_value());
}

TEST(RegistrationTest, WritesBothFilesIntoNewFoldersAndRemovesThem) {
  TempDir temp;
  // Neither deep nor data is there yet, so registering has to create the whole chain of folders.
  const std::string home = temp.file("deep/data");
  ASSERT_TRUE(register_server(home, "/usr/bin/veltrane", "<node/>\n"));
  EXPECT_EQ(read_text(service_file_path(home)),
            "[D-BUS Service]\nName=Veltrane.Application\nExec=/usr/bin/veltrane -Embedding\n");
  EXPECT_EQ(read_text(interface_file_path(home)), "<node/>\n");
  struct stat folder {};
  ASSERT_EQ(stat((home + "/dbus-1/services").c_str(), &folder), 0);
  // st_mode also carries the file type, so the mask keeps just the permission bits. 0700 leaves
  // the folder to its owner alone.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  ASSERT_TRUE(unregister_server(home));
  EXPECT_FALSE(std::filesystem::exists(service_file_path(home)));
  EXPECT_FALSE(std::filesystem::exists(interface_file_path(home)));
  // Already gone counts as removed.
  EXPECT_TRUE(unregister_server(home));
}

TEST(RegistrationTest, ARefusedPathWritesNothing) {
  TempDir temp;
  EXPECT_FALSE(register_server(temp.path().string(), "/opt/a\nb/veltrane", "<node/>"));
  // A false result alone would not show that no file was left behind.
  EXPECT_FALSE(std::filesystem::exists(service_file_path(temp.path().string())));
}

TEST(AtomicWriteTest, ReplacesTheFileAndLeavesNoTemporaryFile) {
  TempDir temp;
  const std::string path = temp.file("f.txt");
  ASSERT_TRUE(write_file_atomically(path, "old"));
  // The second write meets an existing file and is longer, 12 bytes after 3, so the text read back
  // must be entirely the new one.
  ASSERT_TRUE(write_file_atomically(path, "new contents"));
  EXPECT_EQ(read_text(path), "new contents");
  // A temporary file left beside the target would make this count 2.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path()))
    ++entries;
  EXPECT_EQ(entries, 1u);
  struct stat file {};
  ASSERT_EQ(stat(path.c_str(), &file), 0);
  // The umask can only be read by setting it, so it goes to 0 and straight back. With a mask of
  // 022 the mode expected below is 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(file.st_mode & 0777, 0666u & ~mask);
}

TEST(AtomicWriteTest, AFailedWriteKeepsTheOldFile) {
  TempDir temp;
  const std::string path = temp.file("f.txt");
  ASSERT_TRUE(write_file_atomically(path, "old"));
  // A folder in the file's place: the rename cannot replace it, and the folder stays as it was.
  const std::string blocked = temp.file("folder");
  // The inner folder gives the test something whose survival it can check after the failed write.
  std::filesystem::create_directories(blocked + "/inside");
  EXPECT_FALSE(write_file_atomically(blocked, "x"));
  EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
  EXPECT_EQ(read_text(path), "old");
  // The iterator does not descend, so only f.txt and folder count; a third entry would be the
  // temporary file of the failed write.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path()))
    ++entries;
  EXPECT_EQ(entries, 2u);
}

class DataHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    save("XDG_DATA_HOME", data_home_);
    save("HOME", home_);
  }
  // Runs after a failed assertion too, so a failing test does not pass its variables on to the
  // next one.
  void TearDown() override {
    restore("XDG_DATA_HOME", data_home_);
    restore("HOME", home_);
  }

 private:
  static void save(const char* name, std::optional<std::string>& value) {
    // The value is copied because a later setenv may invalidate the pointer from getenv. A
    // variable that is not set leaves the optional empty.
    if (const char* set = std::getenv(name)) value = set;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    // Unset and set to nothing are different states: an empty string is put back as an empty
    // string, an empty optional removes the variable.
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  std::optional<std::string> data_home_, home_;
};

TEST_F(DataHomeTest, AnAbsoluteXdgDataHomeIsUsed) {
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(user_data_home(), "/srv/data");
}

TEST_F(DataHomeTest, UnsetEmptyOrRelativeFallsBackToTheHomeFolder) {
  // Fixes the home folder, so that the fallback is the same for whoever runs the test. It stays in
  // force for the three cases below.
  setenv("HOME", "/home/ann", 1);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(user_data_home(), "/home/ann/.local/share");
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(user_data_home(), "/home/ann/.local/share");
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(user_data_home(), "/home/ann/.local/share");
}

}  // namespace

namespace {

TEST(AtomicWriteTest, TheModeFollowsTheUmaskWhichStaysAsItWas) {
  TempDir folder;
  // umask returns the mask it replaces, kept here for the end of the test. With 027 a new file
  // should get 0666 & ~027 = 0640.
  const mode_t before = umask(027);
  ASSERT_TRUE(write_file_atomically(folder.file("a"), "x"));
  struct stat info {};
  ASSERT_EQ(stat(folder.file("a").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // One call does two things: it puts the old mask back, and its result shows that the write left
  // 027 in force.
  EXPECT_EQ(umask(before), 027u);
}

// A start without switches, by what is registered already.
struct StartRow {
  const char* name;
  const char* user_program;    // in the per-user file; null: no file; "SELF": this program
  const char* system_program;  // in a system-wide file; null: none; "SELF": this program
  // Checked apart from the files, since Installed can go with a per-user file that was removed as
  // well as with one that was left alone.
  StartRegistration expected;
  const char* user_program_after;  // null: no per-user file after
};

void PrintTo(const StartRow& row, std::ostream* out) {
  *out << row.name;
}

class StartRegistrationTest : public ::testing::TestWithParam<StartRow> {};

TEST_P(StartRegistrationTest, WritesOnlyWhatIsMissingOrStale) {
  const StartRow& row = GetParam();
  TempDir folder;
  const std::string self = folder.file("bin/veltrane");
  std::filesystem::create_directories(folder.file("bin"));
  // The program has to exist at its own path, because a registered program that is gone counts as
  // stale.
  std::filesystem::copy_file("/bin/true", self);
  // Both arms of the conditional become std::string, so the lambda returns a string of its own.
  const auto program = [&](const char* name) { return std::string(name) == "SELF" ? self : name; };
  const std::string data_home = folder.file("home");
  const std::string system = folder.file("system");
  if (row.user_program != nullptr) {
    ASSERT_TRUE(register_server(data_home, program(row.user_program), "<node/>"));
  }
  if (row.system_program != nullptr) {
    // The system folder gets a service file but no interface file. The dereference relies on the
    // rows naming only paths that can be quoted.
    ASSERT_TRUE(write_file_atomically(service_file_path(system),
                                      *service_file_text(program(row.system_program))));
  }

  // The first system folder holds no service file, so the search has to go on to the second one.
  EXPECT_EQ(register_at_start(data_home, {folder.file("elsewhere"), system}, self, "<node/>"),
            row.expected);
  if (row.user_program_after == nullptr) {
    EXPECT_FALSE(std::filesystem::exists(service_file_path(data_home)));
    EXPECT_FALSE(std::filesystem::exists(interface_file_path(data_home)));
  } else {
    EXPECT_EQ(service_file_program(read_text(service_file_path(data_home))),
              program(row.user_program_after));
  }
}

// A per-user file for /nonexistent/veltrane is rewritten for this program when it stands alone,
// but removed when a system file already names this program. One for /bin/sh, which exists, stays
// in both situations.
INSTANTIATE_TEST_SUITE_P(
    Registrations, StartRegistrationTest,
    ::testing::Values(
        StartRow{"NothingRegistered", nullptr, nullptr, StartRegistration::Written, "SELF"},
        StartRow{"AnotherExistingProgramIsTrusted", "/bin/sh", nullptr, StartRegistration::Kept,
                 "/bin/sh"},
        StartRow{"AProgramThatIsGoneIsReplaced", "/nonexistent/veltrane", nullptr,
                 StartRegistration::Written, "SELF"},
        StartRow{"InstalledWritesNothing", nullptr, "SELF", StartRegistration::Installed, nullptr},
        StartRow{"InstalledRemovesAStaleOne", "/nonexistent/veltrane", "SELF",
                 StartRegistration::Installed, nullptr},
        StartRow{"InstalledLeavesAUsersOwn", "/bin/sh", "SELF", StartRegistration::Installed,
                 "/bin/sh"},
        StartRow{"ASystemFileForAnotherProgramIsNotThisOnesInstall", nullptr, "/bin/sh",
                 StartRegistration::Written, "SELF"}),
    [](const ::testing::TestParamInfo<StartRow>& info) { return std::string(info.param.name); });

TEST(SystemDataDirsTest, AbsoluteEntriesOrTheDefault) {
  const char* saved = std::getenv("XDG_DATA_DIRS");
  // Copied before setenv can invalidate the pointer; after that, saved is only compared with null.
  const std::string saved_value = saved != nullptr ? saved : "";
  // Splits into /a, relative, an empty entry and /b/c. The two absolute ones are kept, in their
  // order.
  setenv("XDG_DATA_DIRS", "/a:relative::/b/c", 1);
  EXPECT_EQ(system_data_dirs(), (std::vector<std::string>{"/a", "/b/c"}));
  setenv("XDG_DATA_DIRS", "", 1);
  EXPECT_EQ(system_data_dirs(), (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
  if (saved != nullptr)
    setenv("XDG_DATA_DIRS", saved_value.c_str(), 1);
  else
    unsetenv("XDG_DATA_DIRS");
}

}  // namespace
