// The worker's name rules on Windows paths, where a backslash separates folders: which files are
// converted, what the status line shows and where the output goes.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "path_rules.h"

namespace {

struct Row {
  const char* path;
  bool converted;
  const char* display;  // the status line, for a converted path
  const char* output;   // the output path, for a converted path
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.path;
}

class WindowsPathRules : public ::testing::TestWithParam<Row> {};

TEST_P(WindowsPathRules, ConvertsOnlyOpusBesideTheInput) {
  const Row& row = GetParam();
  const std::optional<size_t> dot = extension_dot(row.path);
  const bool converted = dot && is_opus_extension(row.path, *dot);
  ASSERT_EQ(converted, row.converted);
  if (!converted) return;
  EXPECT_EQ(display_name(row.path, *dot), row.display);
  char output[260];
  std::strcpy(output, row.path);
  make_output_name(output, *dot);
  EXPECT_STREQ(output, row.output);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsPathRules,
    ::testing::Values(
        Row{"C:\\Rec\\Meeting.OPUS", true, "Meeting.OPUS", "C:\\Rec\\Meeting.wav"},
        Row{"C:\\Rec\\take.2.opus", true, "take.2.opus", "C:\\Rec\\take.2.wav"},
        Row{"C:\\Rec\\a.wav.opus", true, "a.wav.opus", "C:\\Rec\\a.wav.wav"},
        Row{"C:\\Rec\\.opus", true, ".opus", "C:\\Rec\\.wav"},
        Row{"Z:\\tmp\\Gr\xC3\xBC\xC3\x9F"
            "e.opus",
            true,
            "Gr\xC3\xBC\xC3\x9F"
            "e.opus",
            "Z:\\tmp\\Gr\xC3\xBC\xC3\x9F"
            "e.wav"},
        // A forward slash is no separator here: the name runs to the backslash before it.
        Row{"C:\\Rec\\a/b.opus", true, "a/b.opus", "C:\\Rec\\a/b.wav"},
        Row{"C:\\Rec\\notes.txt", false, "", ""}, Row{"C:\\Rec\\noext", false, "", ""},
        Row{"C:\\Rec.d\\noext", false, "", ""}, Row{"C:\\Rec\\x.opus.bak", false, "", ""}));

}  // namespace
