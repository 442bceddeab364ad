// The window's language: the catalogues chosen from the locale, and the wording of the texts
// that toolkit-free code hands the window in English.
#pragma once

#include <QString>
#include <string_view>

// Installs the program's catalogue for the user's language (compiled into the program) and Qt's
// own for its standard buttons, where one is found; English needs none. After the application
// object is made and before any window; a later call replaces them (the default locale changed).
void install_window_translations();

// A status line or last word from the portable code, in the user's language.
QString translated_portable_text(std::string_view english);

// The failures' details in the user's language: our own placeholders translated, the paths and
// the converter's messages as they are.
QString translated_failure_details(std::string_view english);
