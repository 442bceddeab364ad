// The window's string tables, read from the program's own resources language by language: every
// id of the portable code is worded in every language the window speaks, with its places kept,
// each counted text in the form the language's own rule picks, as written out by hand.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "portable_wording.h"
#include "resource.h"
#include "wide_text.h"
#include "window_language.h"
#include "window_words_table.h"

namespace {

struct Language {
  const char* name;  // as in window_words_table
  LANGID id;
};

constexpr Language kLanguages[] = {
    {"en", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)},
    {"de", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)},
    {"fr", MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)},
    {"es", MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN)},
    {"pt_BR", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN)},
    {"ja", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)},
    {"zh_CN", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)},
};

// The string `id` of `language` as the resources hold it: blocks (type 6, RT_STRING) of 16
// counted strings.
std::wstring string_in(HMODULE program, UINT id, LANGID language) {
  HRSRC block =
      FindResourceExW(program, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(id / 16 + 1), language);
  if (block == nullptr) return {};
  const auto* text = static_cast<const wchar_t*>(LockResource(LoadResource(program, block)));
  if (text == nullptr) return {};
  for (UINT skip = id % 16; skip > 0; --skip) text += 1 + *text;
  return std::wstring(text + 1, *text);
}

class WindowStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = LoadLibraryExW(L"" VELTRANE_EXE_PATH, nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program_, nullptr);
  }
  void TearDown() override {
    if (program_ != nullptr) FreeLibrary(program_);
  }
  StringTable table(LANGID language) const {
    return [this, language](UINT id) { return string_in(program_, id, language); };
  }
  std::string words(LANGID language, const Words& words) const {
    return to_utf8(window_words(table(language), words));
  }

  HMODULE program_ = nullptr;
};

// Every id in every language, both plural forms of a counted one: a string, with its counts and
// names in their places, and in each language but English a text of its own.
TEST_F(WindowStrings, EveryIdInEveryLanguageKeepsItsPlaces) {
  const LANGID english = kLanguages[0].id;
  for (const Language& language : kLanguages) {
    EXPECT_FALSE(string_in(program_, IDS_PLURAL_RULE, language.id).empty()) << language.name;
    for (size_t index = 0; index < kWordIdCount; ++index) {
      const auto id = static_cast<WordId>(index);
      for (int form : {0, 1})
        EXPECT_FALSE(string_in(program_, words_string_id(id, form), language.id).empty())
            << language.name << ", id " << index << ", form " << form;
      // 1 and 7 take each form where a language has two.
      for (size_t count : {size_t{1}, size_t{7}}) {
        Words sample = window_words_table::sample(id);
        sample.numbers[0] = count;
        const std::string text = words(language.id, sample);
        EXPECT_EQ(window_words_table::problems_of(sample, text), "")
            << language.name << ", id " << index << ": " << text;
        if (language.id != english) {
          EXPECT_NE(text, words(english, sample)) << language.name << ", id " << index;
        }
      }
    }
  }
}

// The sentences written out by hand: each counted text in each plural form, and texts with a
// name in them.
TEST_F(WindowStrings, ReadAsWrittenByHandInEveryPluralForm) {
  for (const Language& language : kLanguages) {
    for (const window_words_table::Row& row : window_words_table::rows()) {
      if (std::string_view(row.language) != language.name) continue;
      EXPECT_EQ(words(language.id, row.words), row.text) << language.name;
    }
  }
}

TEST(PluralForm, EachRulePicksItsForm) {
  EXPECT_EQ(plural_form(L"n=1", 1), 0);
  EXPECT_EQ(plural_form(L"n=1", 0), 1);
  EXPECT_EQ(plural_form(L"n=1", 2), 1);
  EXPECT_EQ(plural_form(L"n<=1", 0), 0);
  EXPECT_EQ(plural_form(L"n<=1", 1), 0);
  EXPECT_EQ(plural_form(L"n<=1", 2), 1);
  EXPECT_EQ(plural_form(L"none", 1), 1);
  EXPECT_EQ(plural_form(L"none", 5), 1);
}

}  // namespace
