// UTF-8 (the engine's, the queue's and the command line's text) to and from UTF-16 (the
// system's), the one conversion every Windows piece uses. Malformed input is not refused: the
// system substitutes it, and the result goes on with the substitute.
#pragma once

#include <string>
#include <string_view>

// Empty for empty text, and when the system cannot convert it.
std::string to_utf8(std::wstring_view text);
std::wstring to_wide(std::string_view text);
