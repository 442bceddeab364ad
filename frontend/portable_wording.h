// The English texts that toolkit-free code gives the windows (the status line's place in the
// batch, the batch's last word, the details' placeholder), and their rewording into the user's
// language. The portable code words its texts in English only; a window looks each text up here
// and has its own catalogue translate the matching pattern, so no toolkit reaches portable code
// and a text missing from a catalogue still shows, in English.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Gives a pattern ("%1 of %2 files could not be converted.") in the user's language, with the
// same placeholders; the English pattern itself when the catalogue has none.
using PatternTranslator = std::function<std::string(std::string_view english_pattern)>;

// A text of one line (status line, last word): when it has the shape of one of the known
// patterns, that pattern translated with the same arguments put in; otherwise the text as it is.
std::string reword_portable_text(std::string_view text, const PatternTranslator& translate);

// The failures' details: the paths and the engine's messages stay as they are; only an indented
// line that is a known text of our own is reworded.
std::string reword_failure_details(std::string_view details, const PatternTranslator& translate);

// Every English pattern above, once each: what each window's catalogue must translate.
std::vector<std::string_view> portable_patterns();

// Puts the arguments in a pattern's placeholders %1..%9.
std::string fill_pattern(std::string_view pattern, const std::vector<std::string>& arguments);
