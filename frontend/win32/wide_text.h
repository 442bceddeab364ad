// UTF-8 (the queue's and the engine's text) to and from UTF-16 (the system's).
#pragma once

#include <string>
#include <string_view>

std::string to_utf8(std::wstring_view text);
std::wstring to_wide(std::string_view text);
