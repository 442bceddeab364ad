// Text from a file (vendor strings, comments, picture descriptions) made safe for a terminal.
#pragma once

#include <string>

// `text` with every control character (C0, DEL, and the C1 range in UTF-8) and every byte that
// is not part of valid UTF-8 shown as \xNN; other UTF-8 is kept as it is.
std::string visible_text(const char* text);
