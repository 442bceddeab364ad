#include "registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "process_runner.h"

namespace {

using test_support::read_text;
using test_support::TempDir;

struct ExecRow {
  const char* name;
  const char* path;
  const char* exec;  // null: refused
};

void PrintTo(const ExecRow& row, std::ostream* out) {
  *out << row.name;
}

class ExecLineTest : public ::testing::TestWithParam<ExecRow> {};

TEST_P(ExecLineTest, QuotesForTheBus) {
  const std::optional<std::string> exec = service_exec_line(GetParam().path);
  if (GetParam().exec == nullptr) {
    EXPECT_FALSE(exec.has_value()) << *exec;
  } else {
    ASSERT_TRUE(exec.has_value());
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

TEST(ServiceFileTest, NamesTheBusNameAndTheExecLine) {
  EXPECT_EQ(service_file_text("/opt/My Apps/veltrane"),
            "[D-BUS Service]\nName=Veltrane.Application\nExec=\"/opt/My Apps/veltrane\" "
            "-Embedding\n");
  EXPECT_FALSE(service_file_text("/opt/a\nb").has_value());
}

TEST(RegistrationTest, WritesBothFilesIntoNewFoldersAndRemovesThem) {
  TempDir temp;
  const std::string home = temp.file("deep/data");
  ASSERT_TRUE(register_server(home, "/usr/bin/veltrane", "<node/>\n"));
  EXPECT_EQ(read_text(service_file_path(home)),
            "[D-BUS Service]\nName=Veltrane.Application\nExec=/usr/bin/veltrane -Embedding\n");
  EXPECT_EQ(read_text(interface_file_path(home)), "<node/>\n");
  struct stat folder {};
  ASSERT_EQ(stat((home + "/dbus-1/services").c_str(), &folder), 0);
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
  EXPECT_FALSE(std::filesystem::exists(service_file_path(temp.path().string())));
}

TEST(AtomicWriteTest, ReplacesTheFileAndLeavesNoTemporaryFile) {
  TempDir temp;
  const std::string path = temp.file("f.txt");
  ASSERT_TRUE(write_file_atomically(path, "old"));
  ASSERT_TRUE(write_file_atomically(path, "new contents"));
  EXPECT_EQ(read_text(path), "new contents");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path()))
    ++entries;
  EXPECT_EQ(entries, 1u);
  struct stat file {};
  ASSERT_EQ(stat(path.c_str(), &file), 0);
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
  std::filesystem::create_directories(blocked + "/inside");
  EXPECT_FALSE(write_file_atomically(blocked, "x"));
  EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
  EXPECT_EQ(read_text(path), "old");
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
  void TearDown() override {
    restore("XDG_DATA_HOME", data_home_);
    restore("HOME", home_);
  }

 private:
  static void save(const char* name, std::optional<std::string>& value) {
    if (const char* set = std::getenv(name)) value = set;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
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
  setenv("HOME", "/home/ann", 1);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(user_data_home(), "/home/ann/.local/share");
  setenv("XDG_DATA_HOME", "", 1);
  EXPECT_EQ(user_data_home(), "/home/ann/.local/share");
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(user_data_home(), "/home/ann/.local/share");
}

}  // namespace
