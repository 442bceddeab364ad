// The window's language: the catalogues chosen from the locale, and the wording of the texts that
// toolkit-free code hands the window as ids with their arguments (portable_wording.h).
#pragma once

#include <QString>
#include <vector>

#include "conversion_batch.h"
#include "portable_wording.h"

// Installs the program's catalogue for the user's language (compiled into the program) and Qt's
// own for its standard buttons, where one is found; English needs none. After the application
// object is made and before any window; a later call replaces them (the default locale changed).
void install_window_translations();

// A text of the portable code in the user's language, with its language's plural form.
QString window_words(const Words& words);

// The same text in English, as standard error gives it whatever the language (scripts read it).
QString english_words(const Words& words);

// The failures' details in the user's language: our own lines worded, the paths and the
// converter's messages as they are.
QString window_details(const std::vector<DetailsEntry>& entries);
