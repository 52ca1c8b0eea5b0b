#pragma once
// Comparisons of display texts (UTF-8) that ignore the case of letters, in
// every script that has one, as the system compares the texts of a list.
#include <string_view>

namespace platform {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

}  // namespace platform
