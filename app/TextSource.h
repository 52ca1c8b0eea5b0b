#pragma once
// Where the user texts come from, by number: the program's own English
// catalogue, or a loaded resource library that replaces it as a whole (there
// is no fallback per number).
#include <string>

class TextSource {
 public:
  virtual ~TextSource() = default;
  // The text of the number; empty when the source has none.
  virtual std::string Text(int number) const = 0;
};
