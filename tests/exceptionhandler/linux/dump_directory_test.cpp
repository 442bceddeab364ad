// The choice of the dump folder: the state folder rules as plain logic, and the whole choice made
// in a program of its own whose rights are those of an ordinary user (started as nobody when we
// are root, since root may write anywhere), with real folders and its own environment.
#include "dump_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "process_runner.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// ---- the state folder ------------------------------------------------------------------------

struct StateFolderRow {
  const char* label;
  const char* xdg_state_home;
  const char* home;
  const char* account_home;
  const char* expected;
};

void PrintTo(const StateFolderRow& row, std::ostream* out) {
  *out << row.label;
}

class StateFolderTest : public ::testing::TestWithParam<StateFolderRow> {};

TEST_P(StateFolderTest, FollowsTheBaseDirectoryRules) {
  const StateFolderRow& row = GetParam();
  EXPECT_EQ(user_state_folder(row.xdg_state_home, row.home, row.account_home), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StateFolderTest,
    ::testing::Values(
        StateFolderRow{"StateHomeSet", "/x/state", "/home/u", "/acct", "/x/state"},
        // A relative value is to be ignored, as if unset.
        StateFolderRow{"StateHomeRelative", "x/state", "/home/u", "/acct", "/home/u/.local/state"},
        StateFolderRow{"StateHomeEmpty", "", "/home/u", "/acct", "/home/u/.local/state"},
        StateFolderRow{"StateHomeUnset", nullptr, "/home/u", "/acct", "/home/u/.local/state"},
        StateFolderRow{"HomeWithTrailingSlash", nullptr, "/home/u/", nullptr,
                       "/home/u/.local/state"},
        StateFolderRow{"HomeUnsetAccountHome", nullptr, nullptr, "/var/acct",
                       "/var/acct/.local/state"},
        StateFolderRow{"HomeEmptyAccountHome", nullptr, "", "/var/acct", "/var/acct/.local/state"},
        StateFolderRow{"HomeRelativeAccountHome", nullptr, "home", "/var/acct",
                       "/var/acct/.local/state"},
        StateFolderRow{"NothingKnown", nullptr, nullptr, nullptr, ""},
        StateFolderRow{"OnlyRelativeValues", "state", "home", "acct", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- the choice, with real folders -----------------------------------------------------------

// A fresh folder tree per row:
//   bin/       the executable's folder, writable by the child only where the row says so
//   home/      the child's HOME, its own
//   state/     a state folder of the child's own
//   readonly/  a folder the child cannot write
//   file       a regular file, so nothing can be created beneath it
//   probe      the program that makes the choice, where the child's user can run it
class Tree {
 public:
  Tree() {
    std::string pattern = ::testing::TempDir() + "dump_directory_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    // The child may be another user: it must reach the folders.
    fs::permissions(m_root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    for (const char* name : {"bin", "home", "state", "readonly"})
      fs::create_directory(m_root / name);
    std::ofstream(m_root / "file") << "not a folder";
    fs::copy_file(DUMP_DIRECTORY_PROBE_PATH, m_root / "probe");
    fs::permissions(m_root / "readonly", fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
  }
  ~Tree() {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }

  const fs::path& root() const { return m_root; }

  // "{T}" in `text` stands for the tree's root.
  std::string expand(const char* text) const {
    if (text == nullptr) return "";
    std::string expanded = text;
    if (const size_t at = expanded.find("{T}"); at != std::string::npos)
      expanded.replace(at, 3, m_root.string());
    return expanded;
  }

  // Hands `name` to the child's user, when the child is to be another user than us.
  void give_to_child(const char* name) const {
    if (geteuid() == 0 && chown((m_root / name).c_str(), kNobody, kNobody) != 0)
      throw std::runtime_error("chown failed");
  }

 private:
  fs::path m_root;
};

// Runs resolve_dump_directory in a program of its own with the given environment (null: unset),
// as nobody when we are root, and returns its answer.
std::string resolve_in_child(const Tree& tree, const std::string& executable_directory,
                             const char* xdg_state_home, const char* home) {
  const std::string probe = (tree.root() / "probe").string();
  const auto variable = [](const char* name, const char* value) {
    return value ? std::string(name) + "=" + value : std::string(name);
  };
  test_support::RunOptions options;
  options.environment = test_support::environment_with(
      {variable("XDG_STATE_HOME", xdg_state_home), variable("HOME", home)});
  const test_support::RunResult result =
      geteuid() == 0 ? test_support::run_program("setpriv",
                                                 {"--reuid=65534", "--regid=65534",
                                                  "--clear-groups", probe, executable_directory},
                                                 options)
                     : test_support::run_program(probe, {executable_directory}, options);
  if (result.status != 0) return "<child failed: " + result.err + ">";
  return result.out;
}

struct ChoiceRow {
  const char* label;
  bool executable_folder_writable;
  const char* xdg_state_home;  // "{T}" is the tree; null: unset
  const char* home;            // likewise
  const char* expected;        // likewise; "" for no folder
};

void PrintTo(const ChoiceRow& row, std::ostream* out) {
  *out << row.label;
}

class DumpDirectoryChoiceTest : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(DumpDirectoryChoiceTest, PicksTheFolderAndCreatesOnlyThat) {
  const ChoiceRow& row = GetParam();
  Tree tree;
  tree.give_to_child("home");
  tree.give_to_child("state");
  if (row.executable_folder_writable)
    tree.give_to_child("bin");
  else
    fs::permissions(tree.root() / "bin",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

  const std::string xdg = tree.expand(row.xdg_state_home);
  const std::string home = tree.expand(row.home);
  const std::string answer = resolve_in_child(tree, (tree.root() / "bin").string(),
                                              row.xdg_state_home ? xdg.c_str() : nullptr,
                                              row.home ? home.c_str() : nullptr);
  const std::string expected = tree.expand(row.expected);
  EXPECT_EQ(answer, expected);

  if (!expected.empty() && expected != (tree.root() / "bin").string()) {
    // A created crash folder is private to the user.
    struct stat info;
    ASSERT_EQ(stat(expected.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid() == 0 ? kNobody : geteuid());
  } else {
    // Nothing is created where no dump goes.
    EXPECT_FALSE(fs::exists(tree.root() / "state" / "veltrane"));
    EXPECT_FALSE(fs::exists(tree.root() / "home" / ".local"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DumpDirectoryChoiceTest,
    ::testing::Values(ChoiceRow{"WritableExecutableFolder", true, "{T}/state", "{T}/home",
                                "{T}/bin"},
                      ChoiceRow{"UnwritableFolderStateHomeSet", false, "{T}/state", "{T}/home",
                                "{T}/state/veltrane/crashes"},
                      ChoiceRow{"UnwritableFolderStateHomeUnset", false, nullptr, "{T}/home",
                                "{T}/home/.local/state/veltrane/crashes"},
                      ChoiceRow{"UnwritableFolderStateHomeRelative", false, "state", "{T}/home",
                                "{T}/home/.local/state/veltrane/crashes"},
                      // Deeper folders that are missing are made too.
                      ChoiceRow{"UnwritableFolderStateHomeMissing", false, "{T}/state/a/b",
                                "{T}/home", "{T}/state/a/b/veltrane/crashes"},
                      ChoiceRow{"StateFolderBeneathAFile", false, "{T}/file/state", "{T}/home", ""},
                      ChoiceRow{"StateFolderNotWritable", false, "{T}/readonly", "{T}/home", ""},
                      ChoiceRow{"HomeNotWritable", false, nullptr, "{T}/readonly", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DumpDirectoryChoice, KeepsAnExistingCrashFolder) {
  Tree tree;
  tree.give_to_child("state");
  const fs::path crashes = tree.root() / "state" / "veltrane" / "crashes";
  fs::create_directories(crashes);
  std::ofstream(crashes / "earlier.dmp") << "an earlier dump";
  if (geteuid() == 0) {
    for (const fs::path& folder : {crashes.parent_path(), crashes})
      ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  }
  fs::permissions(tree.root() / "bin", fs::perms::owner_write, fs::perm_options::remove);

  const std::string state = (tree.root() / "state").string();
  EXPECT_EQ(resolve_in_child(tree, (tree.root() / "bin").string(), state.c_str(), nullptr),
            crashes.string());
  EXPECT_TRUE(fs::exists(crashes / "earlier.dmp"));
}

TEST(DumpDirectoryChoice, AMissingExecutableFolderFallsBackToTheStateFolder) {
  Tree tree;
  tree.give_to_child("state");
  const std::string state = (tree.root() / "state").string();
  EXPECT_EQ(resolve_in_child(tree, "", state.c_str(), nullptr), state + "/veltrane/crashes");
  EXPECT_EQ(resolve_in_child(tree, (tree.root() / "gone").string(), state.c_str(), nullptr),
            state + "/veltrane/crashes");
}

}  // namespace
