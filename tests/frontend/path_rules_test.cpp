// The name rules on their own: extension, status-line name and output name, byte by byte.
#include "path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
  const char* label;
  std::string path;
  bool converted;       // extension found and it is "opus"
  // Null in the rows that do not convert, as is output; the test returns before it reads either.
  const char* display;  // status-line text when converted
  const char* output;   // output name when converted
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.label;
}

class PathRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(PathRules, FindsExtensionDisplayNameAndOutputName) {
  const NameCase& c = GetParam();
  const std::optional<size_t> dot = extension_dot(c.path);
  // The left side guards *dot: with no dot the second call is skipped. A missing extension and a
  // wrong one both give false here, so a row cannot tell them apart.
  const bool converted = dot && is_opus_extension(c.path, *dot);
  // An ASSERT, since going on after a mismatch could read an empty dot or a null expected text.
  ASSERT_EQ(converted, c.converted);
  if (!converted) return;
  EXPECT_EQ(display_name(c.path, *dot), c.display);
  std::string buffer = c.path;
  // Works in place, hence the copy of the const row. "song.opus" has its dot at 4 and shrinks from
  // 9 bytes to 8, but buffer.size() stays 9, so the check below compares up to the terminator.
  make_output_name(buffer.data(), *dot);
  EXPECT_STREQ(buffer.c_str(), c.output);
}

// Labels end up in the test names, so they must be unique and hold only letters, digits and
// underscores. The literals break after "\xA9" because a hex escape would swallow the "c" that
// follows.
INSTANTIATE_TEST_SUITE_P(
    Names, PathRules,
    ::testing::Values(
        NameCase{"upper_case", "/Rec/Meeting.OPUS", true, "Meeting.OPUS", "/Rec/Meeting.wav"},
        NameCase{"mixed_case", "/Rec/x.oPuS", true, "x.oPuS", "/Rec/x.wav"},
        NameCase{"two_dots", "/Rec/take.2.opus", true, "take.2.opus", "/Rec/take.2.wav"},
        NameCase{"wav_opus", "/Rec/a.wav.opus", true, "a.wav.opus", "/Rec/a.wav.wav"},
        NameCase{"dot_starts_name", "/Rec/.opus", true, ".opus", "/Rec/.wav"},
        NameCase{"no_folder", "song.opus", true, "song.opus", "song.wav"},
        NameCase{"root_file", "/a.opus", true, "a.opus", "/a.wav"},
        NameCase{"non_ascii",
                 "/R\xC3\xA9"
                 "c/M\xC3\xA4rz \xE4\xBC\x9A.opus",
                 true, "M\xC3\xA4rz \xE4\xBC\x9A.opus",
                 "/R\xC3\xA9"
                 "c/M\xC3\xA4rz \xE4\xBC\x9A.wav"},
        NameCase{"text", "/Rec/notes.txt", false, nullptr, nullptr},
        NameCase{"no_extension", "/Rec/noext", false, nullptr, nullptr},
        NameCase{"dot_in_folder_only", "/Rec.d/noext", false, nullptr, nullptr},
        NameCase{"opus_not_last", "/Rec/x.opus.bak", false, nullptr, nullptr},
        NameCase{"folder_opus_trailing_slash", "/Rec/x.opus/", false, nullptr, nullptr},
        NameCase{"short_extension", "/Rec/x.opu", false, nullptr, nullptr},
        NameCase{"long_extension", "/Rec/x.opuss", false, nullptr, nullptr},
        NameCase{"empty_extension", "/Rec/x.", false, nullptr, nullptr},
        // Position 0 is never looked at: a lone relative ".opus" has no extension.
        NameCase{"dot_at_position_zero", ".opus", false, nullptr, nullptr},
        NameCase{"one_byte", ".", false, nullptr, nullptr},
        NameCase{"empty", "", false, nullptr, nullptr},
        // Only ASCII letters fold: U+0130 and friends never stand in for an ASCII letter.
        NameCase{"non_ascii_letter_in_extension",
                 "/Rec/x.op\xC3\xBC"
                 "s",
                 false, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

TEST(PathRules, TheDotIsTheLastOneAtPositionOneOrLater) {
  EXPECT_EQ(extension_dot("a.b.c"), 3u);
  // A slash does not end the search: the folder's dot is found, and is_opus_extension has to turn
  // such a path down.
  EXPECT_EQ(extension_dot("/a.b/c"), 2u);
  EXPECT_EQ(extension_dot(".a"), std::nullopt);
  EXPECT_EQ(extension_dot("x."), 1u);
}

}  // namespace
