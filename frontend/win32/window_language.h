// The window's texts from the portable code in the user's language: each id is worded from the
// string table the system's resource loader picks for the user (as it picks the dialog
// templates), a counted text by that table's own plural rule.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_batch.h"
#include "portable_wording.h"

// Which form of a counted text a language takes for `count`: 0 the "one" form, 1 the other.
// `rule` is the language's IDS_PLURAL_RULE: "n=1" (one for 1 only), "n<=1" (one for 0 and 1)
// or "none" (a single form).
int plural_form(std::wstring_view rule, size_t count);

// The string id of `id`'s text in the form given (0 or 1; a text without plural forms ignores
// it).
UINT words_string_id(WordId id, int form);

// The string id of the clause that ends the text of WordId::kFilesFailedAndDamaged.
UINT damaged_clause_string_id(int form);

// A string of one language's table by its id; empty when the table has none.
using StringTable = std::function<std::wstring(UINT id)>;

// A text of the portable code from `table`, by that table's own plural rule.
std::wstring window_words(const StringTable& table, const Words& words);

// A text of the portable code in the user's language (the table the resource loader picks).
std::wstring window_words(HINSTANCE instance, const Words& words);

// The failures' details in the user's language: our own lines worded, the paths and messages as
// they are.
std::wstring window_details(HINSTANCE instance, const std::vector<DetailsEntry>& entries);
