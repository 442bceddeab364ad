// The window's texts from the portable code in the user's language: each English text is looked
// up by its pattern and reworded from the string table of the user's language (the dialog
// templates and the other strings are chosen by the system's resource loader itself).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The string table's id of an English pattern of the portable code (portable_patterns()); 0 for
// one without a string of its own.
UINT portable_string_id(std::string_view english_pattern);

// A status line or last word from the portable code, in the user's language.
std::wstring translated_portable_text(HINSTANCE instance, std::string_view english);

// The failures' details: our own placeholders translated, the paths and messages as they are.
std::wstring translated_failure_details(HINSTANCE instance, std::string_view english);
