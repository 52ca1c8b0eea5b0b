#pragma once
// How the console writes the texts of a window and reads the user's answers.
#include <cstdio>
#include <string>

namespace platform {

// The text indented by two blanks on every line, carriage returns dropped.
inline std::string IndentedConsoleText(const std::string& text) {
  std::string out = "  ";
  for (char c : text) {
    if (c == '\r') continue;
    out += c;
    if (c == '\n') out += "  ";
  }
  return out;
}

// One line of input without its line end; false at the end of the input.
inline bool ReadConsoleLine(std::FILE* in, std::string& line) {
  line.clear();
  for (int c = std::fgetc(in); c != '\n'; c = std::fgetc(in)) {
    if (c == EOF) return !line.empty();
    if (c != '\r') line += static_cast<char>(c);
  }
  return true;
}

}  // namespace platform
