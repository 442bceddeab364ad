// The output file on Windows: written as ".NAME.part" beside the target and moved onto it only
// when the run keeps its output; the input is never replaced.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "output_file.h"
#include "windows_test_support.h"

namespace {

namespace fs = std::filesystem;
using windows_test::TempDir;

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

int entries_in(const fs::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

struct EndCase {
  const char* name;
  bool keep;
  bool leftover;  // a killed run's temporary is there before
};

std::ostream& operator<<(std::ostream& out, const EndCase& row) {
  return out << row.name;
}

class OutputEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(OutputEnd, TargetChangesOnlyWhenKept) {
  const EndCase& c = GetParam();
  TempDir dir;
  const fs::path target = dir.path() / L"\u65e5\u672c out.wav";
  write_bytes(target, "older");
  if (c.leftover) write_bytes(dir.path() / L".\u65e5\u672c out.wav.part", "half");

  bool is_input = true;
  OutputFile* file = output_file_open(utf8(target).c_str(), nullptr, &is_input);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(is_input);
  std::fputs("new\n", output_file_stream(file));
  // Nothing reaches the target while the run goes on.
  EXPECT_EQ(read_bytes(target), "older");
  EXPECT_EQ(output_file_close(file, c.keep), 0);
  EXPECT_EQ(output_file_finish(file, c.keep), 0);
  EXPECT_EQ(read_bytes(target), c.keep ? "new\n" : "older");
  EXPECT_EQ(entries_in(dir.path()), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputEnd,
                         ::testing::Values(EndCase{"kept", true, false},
                                           EndCase{"dropped", false, false},
                                           EndCase{"kept_over_a_leftover", true, true},
                                           EndCase{"dropped_with_a_leftover", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFile, TheFileTheInputReadsIsNotTouched) {
  TempDir dir;
  const fs::path input = dir.path() / L"in.opus";
  write_bytes(input, "recording");
  FILE* reading = _wfopen(input.c_str(), L"rb");
  ASSERT_NE(reading, nullptr);
  bool is_input = false;
  EXPECT_EQ(output_file_open(utf8(input).c_str(), reading, &is_input), nullptr);
  EXPECT_TRUE(is_input);
  std::fclose(reading);
  EXPECT_EQ(read_bytes(input), "recording");
  EXPECT_EQ(entries_in(dir.path()), 1);
}

}  // namespace
