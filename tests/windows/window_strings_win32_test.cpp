// The window's string tables, read from the program's own resources: every text of the portable
// code has a string in every language the window speaks, the English one is the pattern itself,
// and no translation loses a placeholder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "portable_wording.h"
#include "wide_text.h"
#include "window_language.h"

namespace {

struct Language {
  const char* name;
  LANGID id;
};

constexpr Language kEnglish{"en_US", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)};
constexpr Language kLanguages[] = {
    kEnglish,
    {"de_DE", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)},
    {"fr_FR", MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)},
    {"es_ES", MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN)},
    {"pt_BR", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN)},
    {"ja_JP", MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)},
    {"zh_CN", MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)},
};

// The string `id` of `language` as the resources hold it: blocks (type 6, RT_STRING) of 16
// counted strings.
std::string string_in(HMODULE program, UINT id, LANGID language) {
  HRSRC block =
      FindResourceExW(program, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(id / 16 + 1), language);
  if (block == nullptr) return {};
  const auto* text = static_cast<const wchar_t*>(LockResource(LoadResource(program, block)));
  if (text == nullptr) return {};
  for (UINT skip = id % 16; skip > 0; --skip) text += 1 + *text;
  return to_utf8(std::wstring_view(text + 1, *text));
}

TEST(WindowStrings, EveryPortableTextInEveryLanguageWithItsPlaceholders) {
  HMODULE program = LoadLibraryExW(L"" VELTRANE_EXE_PATH, nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr);
  for (std::string_view pattern : portable_patterns()) {
    const UINT id = portable_string_id(pattern);
    ASSERT_NE(id, 0u) << pattern;
    EXPECT_EQ(string_in(program, id, kEnglish.id), pattern);
    for (const Language& language : kLanguages) {
      const std::string text = string_in(program, id, language.id);
      EXPECT_FALSE(text.empty()) << language.name << ": " << pattern;
      for (const char* slot : {"%1", "%2", "%3"}) {
        EXPECT_EQ(pattern.find(slot) == std::string_view::npos,
                  text.find(slot) == std::string::npos)
            << language.name << ": " << pattern << " -> " << text;
      }
    }
  }
  FreeLibrary(program);
}

}  // namespace
