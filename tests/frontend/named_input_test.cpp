// What becomes of a path the user named, on real files: folders, pipes, links, and Ogg audio
// judged by its content.
#include "named_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion_files.h"
#include "opus_fixtures.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The first page of an Ogg Vorbis stream, as far as any reader looks to tell the codec: the
// capture pattern, a first-page header with one segment, and the Vorbis identification packet.
std::vector<unsigned char> vorbis_first_page() {
  // 27 bytes of page header, one byte of segment table and a 30-byte packet. Fields not set below,
  // the checksum among them, stay zero.
  std::vector<unsigned char> page(27 + 1 + 30, 0);
  const std::string capture = "OggS";
  std::copy(capture.begin(), capture.end(), page.begin());
  page[5] = 2;    // first page of its stream
  page[26] = 1;   // one segment
  page[27] = 30;  // of 30 bytes
  // The packet type byte 1, then the six letters of the codec's name. The hex escape ends at the
  // v, which is not a hex digit.
  const std::string identification = "\x01vorbis";
  // Byte 28 is the first after the header and the segment table. The 7 bytes copied leave the
  // other 23 of the packet zero.
  std::copy(identification.begin(), identification.end(), page.begin() + 28);
  return page;
}

// What a test puts at a path before it is judged; nothing leaves the path free.
enum class Make { opus, text, vorbis, empty, fifo, folder, nothing, dangling_link, link_to_opus };

// Returns void because ASSERT_EQ needs that. A failed assertion leaves only this function, and the
// calling test goes on.
void make(Make kind, const std::string& path) {
  switch (kind) {
    case Make::opus: conversion_files::write_opus(path, 1, 4800); break;
    case Make::text: fixtures::write_bytes(path, {'h', 'e', 'l', 'l', 'o', '\n'}); break;
    case Make::vorbis: fixtures::write_bytes(path, vorbis_first_page()); break;
    case Make::empty: fixtures::write_bytes(path, {}); break;
    case Make::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case Make::folder: fs::create_directory(path); break;
    case Make::nothing: break;
    // The target's name is the link's own with .gone added, and no file is made there.
    case Make::dangling_link: fs::create_symlink(path + ".gone", path); break;
    case Make::link_to_opus:
      // The real file stands beside the link: for link.opus it is link.opus.target.opus.
      conversion_files::write_opus(path + ".target.opus", 1, 4800);
      fs::create_symlink(path + ".target.opus", path);
      break;
  }
}

struct NamedRow {
  // Kept apart from the file name because googletest allows only letters, digits and underscores
  // in test names, and a name such as a.opus has a dot.
  const char* label;
  const char* name;
  Make kind;
  NamedPathVerdict::Action action;
  std::optional<PassOverReason> reason;  // for pass_over
};

// Named in test names by its label, the same in every build.
void PrintTo(const NamedRow& row, std::ostream* out) {
  *out << row.label;
}

// Every row gets a new folder, so files made for one row cannot affect another.
class JudgeNamedPath : public ::testing::TestWithParam<NamedRow> {
 protected:
  test_support::TempDir folder_;
};

constexpr auto kWalk = NamedPathVerdict::walk;
constexpr auto kQueue = NamedPathVerdict::queue;
constexpr auto kPass = NamedPathVerdict::pass_over;

TEST_P(JudgeNamedPath, WalksQueuesOrPassesOverWithATrueReason) {
  const NamedRow& row = GetParam();
  const std::string path = folder_.file(row.name);
  make(row.kind, path);
  const NamedPathVerdict verdict = judge_named_path(path);
  EXPECT_EQ(verdict.action, row.action);
  // The reason has a meaning only for a path that is passed over, so for the other two actions it
  // is not looked at.
  if (row.action == kPass) {
    EXPECT_EQ(verdict.reason, row.reason);
  }
}

// Name and content are varied separately. The same Opus content is queued as note.ogg but passed
// over as note.bin, with a reason that says so; the same text is queued as t.OPUS but passed over
// as notes.txt. The upper-case endings show that case does not matter.
INSTANTIATE_TEST_SUITE_P(
    Rows, JudgeNamedPath,
    ::testing::Values(
        NamedRow{"OpusFile", "a.opus", Make::opus, kQueue, std::nullopt},
        // Tried whatever it holds: the decoder then says what is wrong with it.
        NamedRow{"TextRenamedOpus", "t.OPUS", Make::text, kQueue, std::nullopt},
        NamedRow{"OpusNamedOgg", "note.ogg", Make::opus, kQueue, std::nullopt},
        NamedRow{"OpusNamedOga", "NOTE.OGA", Make::opus, kQueue, std::nullopt},
        NamedRow{"VorbisOgg", "music.ogg", Make::vorbis, kPass, PassOverReason::kNotOpusRecording},
        NamedRow{"EmptyOgg", "empty.ogg", Make::empty, kPass, PassOverReason::kNotOpusRecording},
        NamedRow{"TextFile", "notes.txt", Make::text, kPass, PassOverReason::kNotOpusRecording},
        NamedRow{"OpusUnderAnotherName", "note.bin", Make::opus, kPass,
                 PassOverReason::kOpusWithoutOpusName},
        // Looked at without opening: a pipe would wait for a writer for ever.
        NamedRow{"PipeNamedOpus", "pipe.opus", Make::fifo, kPass, PassOverReason::kNotRegularFile},
        NamedRow{"PipeNamedOgg", "pipe.ogg", Make::fifo, kPass, PassOverReason::kNotRegularFile},
        NamedRow{"Missing", "gone.opus", Make::nothing, kPass, PassOverReason::kNotFound},
        NamedRow{"DanglingLink", "dead.opus", Make::dangling_link, kPass,
                 PassOverReason::kLinkToNothing},
        NamedRow{"LinkToOpus", "link.opus", Make::link_to_opus, kQueue, std::nullopt},
        NamedRow{"FolderNamedOpus", "folder.opus", Make::folder, kWalk, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PathKind, TellsWhatIsThereWithoutOpeningIt) {
  test_support::TempDir folder;
  make(Make::fifo, folder.file("p.opus"));
  make(Make::dangling_link, folder.file("d.opus"));
  // The link points to the very folder it stands in. It is judged by its target, so it counts as a
  // folder.
  fs::create_directory_symlink(folder.path(), folder.file("up"));
  make(Make::link_to_opus, folder.file("l.opus"));
  EXPECT_EQ(path_kind(folder.file("p.opus")), PathKind::other);
  EXPECT_EQ(path_kind(folder.file("d.opus")), PathKind::dangling);
  EXPECT_EQ(path_kind(folder.file("up")), PathKind::folder);
  EXPECT_EQ(path_kind(folder.file("l.opus")), PathKind::regular);
  EXPECT_EQ(path_kind(folder.file("none")), PathKind::missing);
  // The parent here is a file, not a folder, for which the system reports a different error than
  // for a plain missing name. Both count as missing.
  EXPECT_EQ(path_kind(folder.file("l.opus/below")), PathKind::missing);
  // A device exists but is neither a file nor a folder, so it falls in with pipes.
  EXPECT_EQ(path_kind("/dev/null"), PathKind::other);
}

TEST(OggOpusContent, ReadsOnlyTheFirstPage) {
  test_support::TempDir folder;
  make(Make::opus, folder.file("a.ogg"));
  make(Make::vorbis, folder.file("v.ogg"));
  std::vector<unsigned char> cut = vorbis_first_page();
  // 20 bytes keep the capture pattern and the first-page flag but end before the segment count at
  // byte 26, so the header is incomplete.
  cut.resize(20);
  fixtures::write_bytes(folder.file("cut.ogg"), cut);
  EXPECT_EQ(ogg_opus_content(folder.file("a.ogg")), OggOpusContent::opus);
  EXPECT_EQ(ogg_opus_content(folder.file("v.ogg")), OggOpusContent::other);
  // A file that can be read but is too short is other; unreadable is for one that cannot be
  // opened, as in the next line.
  EXPECT_EQ(ogg_opus_content(folder.file("cut.ogg")), OggOpusContent::other);
  EXPECT_EQ(ogg_opus_content(folder.file("none.ogg")), OggOpusContent::unreadable);
}

}  // namespace
