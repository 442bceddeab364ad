// The folder walk on real folders: order, what is taken, what is passed over.
#include "folder_walk.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "opus_fixtures.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

class FolderWalkTest : public ::testing::Test {
 protected:
  void make_file(const std::string& relative) {
    fs::create_directories(fs::path(folder_.file(relative)).parent_path());
    fixtures::write_bytes(folder_.file(relative), {1, 2, 3});
  }
  std::vector<std::string> walk(const std::string& relative = "") {
    std::vector<std::string> found = opus_files_beneath(folder_.file(relative));
    for (std::string& path : found) path = fs::path(path).lexically_relative(folder_.path());
    return found;
  }
  test_support::TempDir folder_;
};

TEST_F(FolderWalkTest, NameOrderDepthFirstOpusOnly) {
  for (const char* name :
       {"b.opus", "a.OPUS", "c/z.opus", "c/a.Opus", "c/d/e.opus", "ca.opus", "10.opus", "9.opus",
        "notes.txt", "x.opus.bak", "noext", "folder.opus/inner.opus", "d.wav.opus", ".opus"})
    make_file(name);
  // Byte order of the names; a folder's files stand where its name falls; a folder called
  // "x.opus" is walked, never taken as a file.
  EXPECT_EQ(walk(), (std::vector<std::string>{".opus", "10.opus", "9.opus", "a.OPUS", "b.opus",
                                              "c/a.Opus", "c/d/e.opus", "c/z.opus", "ca.opus",
                                              "d.wav.opus", "folder.opus/inner.opus"}));
}

TEST_F(FolderWalkTest, LinksToFoldersAreNotFollowedLinksToFilesAre) {
  make_file("real/a.opus");
  make_file("elsewhere/b.opus");
  fs::create_directory_symlink("..", folder_.file("real/loop"));
  fs::create_directory_symlink(folder_.file("elsewhere"), folder_.file("real/other"));
  fs::create_symlink(folder_.file("elsewhere/b.opus"), folder_.file("real/linked.opus"));
  fs::create_symlink(folder_.file("nowhere.opus"), folder_.file("real/dangling.opus"));
  EXPECT_EQ(walk("real"), (std::vector<std::string>{"real/a.opus", "real/linked.opus"}));
}

TEST_F(FolderWalkTest, OnlyRegularFilesAreTaken) {
  make_file("a.opus");
  // Opening a pipe would wait for a writer for ever.
  ASSERT_EQ(mkfifo(folder_.file("pipe.opus").c_str(), 0600), 0);
  EXPECT_EQ(walk(), (std::vector<std::string>{"a.opus"}));
}

// Drops, for the calling thread only, the capabilities that let root read any folder, so that a
// test run as root sees permissions as a user does.
bool drop_folder_override_for_this_thread() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    data[0].effective &= ~(1u << capability);
  }
  return syscall(SYS_capset, &header, data) == 0;
}

TEST_F(FolderWalkTest, UnreadableFoldersArePassedOver) {
  make_file("a/1.opus");
  make_file("b/2.opus");
  make_file("c/3.opus");
  ASSERT_EQ(chmod(folder_.file("b").c_str(), 0), 0);
  std::vector<std::string> found;
  bool dropped = false;
  std::thread([&] {
    dropped = drop_folder_override_for_this_thread();
    if (dropped) found = walk();
  }).join();
  ASSERT_EQ(chmod(folder_.file("b").c_str(), 0700), 0);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(found, (std::vector<std::string>{"a/1.opus", "c/3.opus"}));
}

TEST_F(FolderWalkTest, APathThatIsNoFolderGivesNothing) {
  make_file("a.opus");
  EXPECT_TRUE(walk("a.opus").empty());
  EXPECT_TRUE(walk("missing").empty());
}

}  // namespace
