#pragma once
// The characters that end a folder's name in a path of the system the
// program runs on: the slash, and on Windows the backslash as well.
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

}  // namespace platform
