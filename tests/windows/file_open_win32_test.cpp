// Files by UTF-8 name on Windows: names outside the ANSI code page reach the wide file interface
// whole, text mode turns "\n" into CR LF and binary mode changes nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "file_open.h"
#include "windows_test_support.h"

namespace {

using windows_test::TempDir;

// u8string() gives UTF-8 whatever the ANSI code page is, where string() would go through that page
// and could lose letters. Its char8_t units are copied one by one into chars, since open_file_utf8
// and is_same_file take plain char pointers.
std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Opened in binary mode, so a CR LF on disk comes back as two bytes. A file that cannot be opened
// reads as an empty string.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The label is separate from the file name because it becomes part of the test's name, where
// GoogleTest takes only ASCII letters, digits and underscores.
struct NameCase {
  const char* name;
  const wchar_t* file_name;
};

std::ostream& operator<<(std::ostream& out, const NameCase& row) {
  return out << row.name;
}

class Utf8Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Utf8Names, CreateTheFileOfThatName) {
  TempDir dir;
  const std::filesystem::path wide = dir.path() / GetParam().file_name;
  FILE* file = open_file_utf8(utf8(wide).c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("x", file);
  std::fclose(file);
  // Found by its UTF-16 name: nothing was lost on the way.
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(read_bytes(wide), "x");
}

// U+1F3B5 needs a surrogate pair in UTF-16 (D83C DFB5) and four bytes in UTF-8 (F0 9F 8E B5), so a
// conversion working on single 16-bit units would fail here. The "%d" must come through as plain
// characters.
INSTANTIATE_TEST_SUITE_P(
    Names, Utf8Names,
    ::testing::Values(NameCase{"cyrillic", L"\u041f\u0440\u0438\u0432\u0435\u0442.wav"},
                      NameCase{"japanese", L"\u65e5\u672c\u8a9e\u306e\u540d\u524d.wav"},
                      NameCase{"accented", L"caf\u00e9 d\u00e9j\u00e0.wav"},
                      NameCase{"beyond_the_basic_plane", L"\U0001F3B5 note.wav"},
                      NameCase{"spaces_percent_hash", L"a b %d #1.wav"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(OpenFileUtf8, EmptyNameConvertsAndTheOpenFails) {
  EXPECT_EQ(open_file_utf8("", "wb"), nullptr);
}

TEST(OpenFileUtf8, TextModeWritesCarriageReturnsAndBinaryModeDoesNot) {
  TempDir dir;
  const std::filesystem::path text = dir.path() / "range.txt";
  const std::filesystem::path binary = dir.path() / "out.wav";
  FILE* text_file = open_file_utf8(utf8(text).c_str(), "w");
  FILE* binary_file = open_file_utf8(utf8(binary).c_str(), "wb");
  ASSERT_NE(text_file, nullptr);
  ASSERT_NE(binary_file, nullptr);
  std::fputs("1\n2\n", text_file);
  std::fputs("1\n2\n", binary_file);
  // Closing flushes the buffered text; read before this, the files could still look empty.
  std::fclose(text_file);
  std::fclose(binary_file);
  // Four characters written become six bytes here, one CR added before each of the two LFs.
  EXPECT_EQ(read_bytes(text), "1\r\n2\r\n");
  EXPECT_EQ(read_bytes(binary), "1\n2\n");
}

TEST(IsSameFile, KnowsAFileByAnyOfItsNames) {
  TempDir dir;
  const std::filesystem::path input = dir.path() / L"\u0432\u0445\u043e\u0434.opus";
  const std::filesystem::path other = dir.path() / "other.wav";
  // Each stream is a temporary that closes at the end of its statement, so both files exist and
  // are closed before the comparisons.
  std::ofstream(input) << "x";
  std::ofstream(other) << "y";
  EXPECT_TRUE(is_same_file(utf8(input).c_str(), utf8(input).c_str()));
  // Another spelling of the same path.
  const std::filesystem::path dotted = dir.path() / "." / input.filename();
  // Joining paths does not drop the ".", so the two strings differ and comparing text alone would
  // fail.
  EXPECT_TRUE(is_same_file(utf8(input).c_str(), utf8(dotted).c_str()));
  EXPECT_FALSE(is_same_file(utf8(input).c_str(), utf8(other).c_str()));
  // A name with no file behind it counts as different.
  EXPECT_FALSE(is_same_file(utf8(input).c_str(), utf8(dir.path() / "absent.wav").c_str()));
}

}  // namespace
