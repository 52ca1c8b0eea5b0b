#pragma once
// Splits a command line held in one string into tokens: blanks separate
// tokens, a double quote opens a section (blanks included) that the next
// double quote closes, text right after a closing quote continues the token,
// an unclosed quote runs to the end, and there is no escape character.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> TokenizeCommandLine(std::string_view line, std::size_t maxTokens);
