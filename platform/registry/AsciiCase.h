#pragma once
// Comparisons that ignore the case of ASCII letters, as the registry compares
// key and value names.
#include <string_view>

namespace platform {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace platform
