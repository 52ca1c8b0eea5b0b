#pragma once
// One physical line of a ".reg" store file, kept as written so that a rewrite
// gives back every untouched line byte for byte.
#include <string>

namespace platform {

struct RegLine {
  std::string text;    // without its line ending
  std::string ending;  // "\r\n", "\n", or empty for a last line without one
};

}  // namespace platform
