// The fault reporting's plain logic, without any fault: dump names, version tags, the error
// record's text, the version block rules, the argument-checking routines' good paths and the
// /proc line reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "checked_routines.h"
#include "dump_name.h"
#include "file_version_info.h"
#include "proc_line_reader.h"
#include "sehexceptionhandler.h"
#include "temp_dir.h"

namespace {

// ---- dump names ------------------------------------------------------------------------------

struct DumpNameRow {
  const char* label;
  UtcTime time;
  const char* tag;
  const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show a row in its
// output; without it a row would appear as a dump of raw bytes.
void PrintTo(const DumpNameRow& row, std::ostream* out) {
  *out << row.label;
}

class DumpNameTest : public ::testing::TestWithParam<DumpNameRow> {};

TEST_P(DumpNameTest, FormatsTimeAndTag) {
  const DumpNameRow& row = GetParam();
  char name[128];
  ASSERT_TRUE(format_dump_name(row.time, row.tag, name, sizeof name));
  EXPECT_STREQ(name, row.expected);
}

// The lambda at the end turns each label into part of a test name, so labels must be unique and
// hold only letters, digits and underscores, or GoogleTest refuses the suite.
INSTANTIATE_TEST_SUITE_P(
    Names, DumpNameTest,
    ::testing::Values(
        // Month, day, hour, minute and second take two digits; year and version numbers do not.
        DumpNameRow{"PaddedFields",
                    {2021, 3, 1, 9, 5, 7},
                    "2_10_0_33",
                    "except20210301_090507_2_10_0_33.dmp"},
        DumpNameRow{"NoVersion", {2021, 3, 1, 9, 5, 7}, "", "except20210301_090507_.dmp"},
        DumpNameRow{"TwoDigitFields",
                    {2020, 6, 15, 12, 0, 0},
                    "1_0_0_1",
                    "except20200615_120000_1_0_0_1.dmp"},
        DumpNameRow{"LastSecondOfYear",
                    {1999, 12, 31, 23, 59, 59},
                    "1_0_0_1",
                    "except19991231_235959_1_0_0_1.dmp"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DumpName, ReportsATooSmallBufferAndStaysTerminated) {
  // Twelve bytes hold eleven characters and the terminator, so "except20210301_..." is cut after
  // "except20210". The false result is the caller's only sign that the name is incomplete, as the
  // text itself is still a valid string.
  char name[12];
  EXPECT_FALSE(format_dump_name({2021, 3, 1, 9, 5, 7}, "1_0_0_1", name, sizeof name));
  EXPECT_STREQ(name, "except20210");
}

struct EpochRow {
  const char* label;
  // Needs 64 bits: the row for 2100 is already past the signed 32-bit range, and the one for 2400
  // past the unsigned one.
  int64_t seconds;
  UtcTime expected;
};

void PrintTo(const EpochRow& row, std::ostream* out) {
  *out << row.label;
}

class UtcTimeTest : public ::testing::TestWithParam<EpochRow> {};

// The fields are compared one at a time so that a failure names the field that is off.
TEST_P(UtcTimeTest, MatchesTheCalendar) {
  const EpochRow& row = GetParam();
  const UtcTime time = utc_time_from_epoch_seconds(row.seconds);
  EXPECT_EQ(time.year, row.expected.year);
  EXPECT_EQ(time.month, row.expected.month);
  EXPECT_EQ(time.day, row.expected.day);
  EXPECT_EQ(time.hour, row.expected.hour);
  EXPECT_EQ(time.minute, row.expected.minute);
  EXPECT_EQ(time.second, row.expected.second);
}

// The rows sit where calendar arithmetic tends to slip. 2100 divides by 100 but not by 400, so 28
// February is followed by 1 March; 2400 divides by 400 and keeps its 29 February. 1582934400 is
// midnight on 29 February 2020, and 86399 more seconds reach the last second of that day.
INSTANTIATE_TEST_SUITE_P(
    Calendar, UtcTimeTest,
    ::testing::Values(EpochRow{"Epoch", 0, {1970, 1, 1, 0, 0, 0}},
                      EpochRow{"March2021", 1614589507, {2021, 3, 1, 9, 5, 7}},
                      EpochRow{"LeapDay2020", 1582934400 + 86399, {2020, 2, 29, 23, 59, 59}},
                      EpochRow{"CenturyNotLeap2100", 4107542400, {2100, 3, 1, 0, 0, 0}},
                      EpochRow{"Year2400LeapDay", 13574563200, {2400, 2, 29, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- version tags ----------------------------------------------------------------------------

TEST(VersionTag, JoinsTheFourFileVersionNumbers) {
  char tag[64];
  // Each 32-bit word carries two numbers, the upper half first: 2 << 16 | 10 gives "2_10" and 0 <<
  // 16 | 33 gives "0_33". The second call puts the largest 16-bit value in three places, which
  // would come out negative if a half were read as signed.
  ASSERT_TRUE(format_version_tag(true, 2u << 16 | 10, 0u << 16 | 33, tag, sizeof tag));
  EXPECT_STREQ(tag, "2_10_0_33");
  ASSERT_TRUE(format_version_tag(true, 0xFFFFFFFF, 0xFFFF0000, tag, sizeof tag));
  EXPECT_STREQ(tag, "65535_65535_65535_0");
}

TEST(VersionTag, IsEmptyForAnUnreadableBlock) {
  // The buffer starts with text in it, so the empty result proves that the function clears it. An
  // unreadable block still counts as success: the tag is empty, not missing.
  char tag[64] = "left over";
  ASSERT_TRUE(format_version_tag(false, 2u << 16 | 10, 33, tag, sizeof tag));
  EXPECT_STREQ(tag, "");
}

TEST(VersionTag, IsEmptyForAnExecutableWithoutVersionBlock) {
  // This test program carries no version block; the crash program does.
  EXPECT_EQ(BuildVersionTag(), "");
}

// ---- version blocks --------------------------------------------------------------------------

// Builds version-block nodes the way the format lays them out, so each row can leave a part out.
class BlockBuilder {
 public:
  // Opens a node: three 16-bit fields, the key in 16-bit characters with its terminator, padding,
  // then the value. Nodes begun before the matching end() become its children. The value's size
  // must fit in 16 bits.
  void begin(const char* key, const std::vector<uint8_t>& value, uint16_t type = 0) {
    // Padding comes before the start is recorded, so it counts towards the parent's length and not
    // towards this node's.
    align();
    m_open.push_back(m_bytes.size());
    // Holds the place of the node's length, which is unknown until its children are written; end()
    // fills it in.
    put16(0);
    put16(static_cast<uint16_t>(value.size()));
    put16(type);
    // Widening each char gives correct 16-bit text only for ASCII keys, which is what build_block
    // passes.
    for (const char* c = key; *c; ++c) put16(static_cast<uint16_t>(*c));
    put16(0);
    align();
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
  }
  // Closes the innermost open node by writing its length, low byte first, over the placeholder.
  // Children lie between start and the present end, so they are included. Each call needs a
  // begin() still open, since back() on an empty vector is undefined.
  void end() {
    const size_t start = m_open.back();
    m_open.pop_back();
    const auto length = static_cast<uint16_t>(m_bytes.size() - start);
    m_bytes[start] = static_cast<uint8_t>(length);
    m_bytes[start + 1] = static_cast<uint8_t>(length >> 8);
  }
  // The lengths are right only once each begin() has had its end(); until then an open node still
  // says 0.
  std::vector<uint8_t> bytes() const { return m_bytes; }

 private:
  void put16(uint16_t value) {
    m_bytes.push_back(static_cast<uint8_t>(value));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  // Pads to a multiple of four counted from the start of the whole block, not of the node: a size
  // of 30 grows to 32.
  void align() {
    while (m_bytes.size() % 4 != 0) m_bytes.push_back(0);
  }
  std::vector<uint8_t> m_bytes;
  // Start offsets of the nodes still open, innermost last. Offsets stay good when m_bytes
  // reallocates, as pointers into it would not.
  std::vector<size_t> m_open;
};

// The root node's value, for version 2.10.0.33. Fields not set here are zero, and only the
// signature varies between callers.
std::vector<uint8_t> fixed_info_bytes(uint32_t signature) {
  VS_FIXEDFILEINFO info{};
  info.dwSignature = signature;
  info.dwStrucVersion = 0x00010000;
  info.dwFileVersionMS = 2u << 16 | 10;
  info.dwFileVersionLS = 0u << 16 | 33;
  std::vector<uint8_t> bytes(sizeof info);
  memcpy(bytes.data(), &info, sizeof info);
  return bytes;
}

enum class BlockShape {
  Complete,
  NoVarFileInfo,
  NoTranslationNode,
  WrongSignature,
  TwoTranslations,
  Truncated
};

// Builds one well-formed block, except for the single defect that the shape names, so a refusal
// can be traced to that defect alone.
std::vector<uint8_t> build_block(BlockShape shape) {
  BlockBuilder block;
  block.begin(
      "VS_VERSION_INFO",
      fixed_info_bytes(shape == BlockShape::WrongSignature ? 0xFEEF04BC : kFixedFileInfoSignature));
  block.begin("StringFileInfo", {}, 1);
  block.end();
  // Leaving out VarFileInfo also drops the Translation node inside it, while NoTranslationNode
  // keeps an empty VarFileInfo. The reader has to refuse both.
  if (shape != BlockShape::NoVarFileInfo) {
    block.begin("VarFileInfo", {}, 1);
    if (shape != BlockShape::NoTranslationNode) {
      std::vector<uint8_t> pairs = {0x09, 0x04, 0xB0, 0x04};
      // One entry takes four bytes, so this second one raises the expected translation count from
      // 1 to 2.
      if (shape == BlockShape::TwoTranslations) pairs.insert(pairs.end(), {0x07, 0x04, 0xE4, 0x04});
      block.begin("Translation", pairs);
      block.end();
    }
    block.end();
  }
  block.end();
  std::vector<uint8_t> bytes = block.bytes();
  // The Translation node is 36 bytes: 30 of header and key, 2 of padding and 4 of value. Cutting 6
  // removes the value and the padding, while the length fields still claim the full size, so the
  // reader must check them against the size it was given.
  if (shape == BlockShape::Truncated) bytes.erase(bytes.end() - 6, bytes.end());
  return bytes;
}

struct BlockRow {
  const char* label;
  BlockShape shape;
  int valid;
  uint32_t translations;
};

void PrintTo(const BlockRow& row, std::ostream* out) {
  *out << row.label;
}

class VersionBlockTest : public ::testing::TestWithParam<BlockRow> {};

TEST_P(VersionBlockTest, NeedsSignatureAndTranslationTable) {
  const BlockRow& row = GetParam();
  const std::vector<uint8_t> block = build_block(row.shape);
  CFileVersionInfo info;
  // The result of opening and the later IsValid() must agree, so both are held against the same
  // column.
  EXPECT_EQ(info.OpenBlock(block.data(), block.size()), row.valid);
  EXPECT_EQ(info.IsValid(), row.valid);
  EXPECT_EQ(info.TranslationCount(), row.translations);
  if (row.valid) {
    EXPECT_EQ(info.FixedInfo().dwFileVersionMS, 2u << 16 | 10);
    EXPECT_EQ(info.FixedInfo().dwFileVersionLS, 33u);
  } else {
    // An unreadable block leaves nothing behind.
    EXPECT_EQ(info.FixedInfo().dwSignature, 0u);
    EXPECT_EQ(info.Translations(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, VersionBlockTest,
    ::testing::Values(BlockRow{"Complete", BlockShape::Complete, 1, 1},
                      BlockRow{"TwoTranslations", BlockShape::TwoTranslations, 1, 2},
                      BlockRow{"WithoutVarFileInfo", BlockShape::NoVarFileInfo, 0, 0},
                      BlockRow{"WithoutTranslationTable", BlockShape::NoTranslationNode, 0, 0},
                      BlockRow{"WrongSignature", BlockShape::WrongSignature, 0, 0},
                      BlockRow{"Truncated", BlockShape::Truncated, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The block here comes from the structure that programs embed, not from BlockBuilder, so this
// checks that its layout in memory matches what the reader expects.
TEST(VersionBlock, EmbeddedLayoutReadsBackAsBuilt) {
  const EmbeddedVersionBlock block = make_embedded_version_block(3, 4, 5, 6);
  CFileVersionInfo info;
  ASSERT_EQ(info.OpenBlock(&block, sizeof block), 1);
  EXPECT_EQ(info.FixedInfo().dwFileVersionMS, 3u << 16 | 4);
  EXPECT_EQ(info.FixedInfo().dwFileVersionLS, 5u << 16 | 6);
  ASSERT_EQ(info.TranslationCount(), 1u);
  // The table is read byte by byte, low byte first: 0x09 | 0x04 << 8 is 0x0409.
  EXPECT_EQ(info.Translations()[0] | info.Translations()[1] << 8, 0x0409);
}

TEST(VersionFile, ReadsTheBlockTheBuildEmbedded) {
  CFileVersionInfo info;
  ASSERT_EQ(info.Open(CRASH_PROGRAM_PATH), 1);
  char tag[64];
  format_version_tag(true, info.FixedInfo().dwFileVersionMS, info.FixedInfo().dwFileVersionLS, tag,
                     sizeof tag);
  std::string expected = PROJECT_VERSION;
  for (char& c : expected) c = c == '.' ? '_' : c;
  EXPECT_EQ(tag, expected);
}

TEST(VersionFile, FilesWithoutBlockAreUnreadable) {
  CFileVersionInfo info;
  EXPECT_EQ(info.Open("/proc/self/exe"), 0);  // this program has no block
  EXPECT_EQ(info.Open("/nonexistent/program"), 0);
  EXPECT_EQ(info.Open("/proc/self/status"), 0);  // not ELF at all
  // A null path changes nothing, even after a good open.
  ASSERT_EQ(info.Open(CRASH_PROGRAM_PATH), 1);
  EXPECT_EQ(info.Open(nullptr), 0);
  EXPECT_EQ(info.IsValid(), 1);
}

// ---- the error record ------------------------------------------------------------------------

const char kLine87[] =
    "Error 87 occured in source file \"exceptionhandler/sehexceptionhandler.cpp\" on line 77 "
    "Address: 3a0\r\n";

// The values match kLine87, where the address shows as hexadecimal without a prefix. The caller
// owns the record and must delete it.
CKTException* record_87() {
  auto* record = new CKTException();
  record->SetErrorInfo(0x3a0, "exceptionhandler/sehexceptionhandler.cpp", 77, 87);
  return record;
}

// g_errorText lives as long as the process, so these two run in this order and build on it.
TEST(ErrorText, EachCallAppendsTheLineAgain) {
  CKTException* record = record_87();
  const std::string before = g_errorText;
  // Both copies and the terminator must fit, or the text would be cut and the comparison below
  // would fail for the wrong reason.
  ASSERT_LT(before.size() + 2 * strlen(kLine87), kErrorTextSize);
  // This call already appends the line once and the next one appends it again, hence two copies in
  // the expected text.
  EXPECT_EQ(record->GetErrorMessage(), g_errorText);
  EXPECT_EQ(std::string(record->GetErrorMessage()), before + kLine87 + kLine87);
  delete record;
}

TEST(ErrorText, StopsAt2048BytesWithTheTerminator) {
  CKTException* record = record_87();
  // One line is 100 characters, so 40 calls offer 4000, well past the limit even when this test
  // runs alone.
  for (int i = 0; i < 40; ++i) record->GetErrorMessage();
  const std::string text = g_errorText;
  EXPECT_EQ(text.size(), kErrorTextSize - 1);
  std::string repeated;
  while (repeated.size() < text.size()) repeated += kLine87;
  // The 2047 characters kept are 20 whole lines and the first 47 characters of another. This holds
  // only while every line in the buffer is kLine87: a test that ran earlier and called
  // GetErrorMessage on a record with other values would break it.
  EXPECT_EQ(text, repeated.substr(0, text.size()));
  delete record;
}

TEST(ErrorRecord, KeepsAtMost259BytesOfTheSourcePath) {
  CKTException record;
  const std::string long_path(300, 'a');
  record.SetErrorInfo(1, long_path.c_str(), 2, 3);
  EXPECT_EQ(strlen(record.m_sourceFile), kSourceFileSize - 1);
  // A cut never leaves half a character: "é" is two bytes, placed across the limit.
  const std::string accented = std::string(258, 'a') + "\xC3\xA9" + "tail";
  // The two-byte character would take bytes 259 and 260, but only 259 fit. Its first byte alone
  // would have room, yet it must go too, which leaves 258.
  record.SetErrorInfo(1, accented.c_str(), 2, 3);
  EXPECT_EQ(std::string(record.m_sourceFile), std::string(258, 'a'));
  // Intact markers show that neither overlong path was written over them.
  EXPECT_EQ(record.m_headMarker, 0xDEB6DEB6u);
  EXPECT_EQ(record.m_tailMarker, 0xDEB6DEB6u);
}

// The return address of this call, taken the plain way, to compare with.
[[gnu::noinline]] uintptr_t return_address() {
  // An empty asm counts as a side effect, so the compiler cannot merge or drop calls to this
  // function; noinline alone does not prevent that.
  asm volatile("" ::: "memory");
  return reinterpret_cast<uintptr_t>(__builtin_return_address(0));
}

// Two calls one after the other: each answer is the place just after its own call.
[[gnu::noinline]] void two_calls(uintptr_t* current_code_address, uintptr_t* next_return) {
  asm volatile("" ::: "memory");
  *current_code_address = CurrentCodeAddress();
  *next_return = return_address();
  asm volatile("" ::: "memory");
}

TEST(CurrentCodeAddress, IsTheCallersPlaceJustAfterTheCall) {
  uintptr_t address = 0;
  uintptr_t next = 0;
  two_calls(&address, &next);
  // The answer must lie inside two_calls, after its first instruction, and not inside
  // CurrentCodeAddress itself.
  EXPECT_GT(address, reinterpret_cast<uintptr_t>(&two_calls));
  // The second call follows the first within a few instructions.
  EXPECT_LT(address, next);
  // Between the two return addresses lie little more than a store and the second call, so 64 bytes
  // is a generous bound.
  EXPECT_LT(next - address, 64u);
}

// ---- argument-checking routines, good arguments ----------------------------------------------

TEST(CheckedRoutines, CopyAndFormatWhatFits) {
  // Seven characters and the terminator fill the buffer exactly, the longest text that still fits.
  // Both routines return the length without the terminator.
  char buffer[8];
  EXPECT_EQ(checked_copy(buffer, sizeof buffer, "1234567"), 7u);
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_EQ(checked_copy(buffer, sizeof buffer, ""), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(checked_format(buffer, sizeof buffer, "%s.%s", "abc", "wav"), 7);
  EXPECT_STREQ(buffer, "abc.wav");
}

// ---- /proc line reader -----------------------------------------------------------------------

TEST(ProcLineReader, ReadsLinesAndCutsOverlongOnes) {
  const test_support::TempDir folder;
  const std::string path = folder.file("lines");
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  const std::string overlong(10000, 'x');
  const std::string content = "first\n\n" + overlong + "\nafter\nno newline";
  ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  // Writing left the file offset at the end; without going back the reader would find no lines at
  // all.
  lseek(fd, 0, SEEK_SET);

  ProcLineReader reader(fd);
  std::vector<std::string> lines;
  size_t length;
  // Only a null pointer ends the loop. An empty line comes back as a valid pointer with length 0,
  // so it does not stop the reading early.
  while (const char* line = reader.next_line(&length)) {
    EXPECT_EQ(strlen(line), length);
    lines.emplace_back(line, length);
  }
  close(fd);

  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "");
  // The first 4096 characters are kept and the other 5904 are dropped. They must not come back as
  // further lines, which is why the count is 5 and "after" follows directly.
  EXPECT_EQ(lines[2], std::string(4096, 'x'));
  EXPECT_EQ(lines[3], "after");
  EXPECT_EQ(lines[4], "no newline");
}

}  // namespace
