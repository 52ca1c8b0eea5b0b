#pragma once
// How the console writes the texts of a window and reads the user's answers.
#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// The text indented by two blanks on every line, carriage returns dropped.
// With a width (the terminal's columns), each line is broken at word
// boundaries, or between two wide (East Asian) characters, so that no line
// is wider; a word longer than a line is broken where it must be. Width 0
// keeps every line whole.
std::string IndentedConsoleText(const std::string& text, std::size_t width = 0);

// The columns of the terminal the stream writes to; 0 when it is not a
// terminal (a pipe or a file keeps texts unbroken).
std::size_t TerminalWidth(std::FILE* out);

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
