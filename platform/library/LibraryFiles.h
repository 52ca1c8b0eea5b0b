#pragma once
// How the system names the files of libraries loaded at run time.
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr std::string_view kLibraryFileSuffix = ".dll";
#else
inline constexpr std::string_view kLibraryFileSuffix = ".so";
#endif

}  // namespace platform
