#pragma once
// How the console writes the texts of a window and reads the user's answers.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The text indented by two blanks on every line, carriage returns dropped.
// With a width (the terminal's columns), each line is broken at word
// boundaries, or between two wide (East Asian) characters, so that no line
// is wider; a word longer than a line is broken where it must be. Width 0
// keeps every line whole.
std::string IndentedConsoleText(const std::string& text, std::size_t width = 0);

// A question as the terminal shows it: indented and broken at word
// boundaries to the width like a text, with the blank it ends with kept, so
// the answer is typed after it.
std::string ConsolePrompt(const std::string& text, std::size_t width);

// The columns of the terminal the stream writes to; 0 when it is not a
// terminal (a pipe or a file keeps texts unbroken).
std::size_t TerminalWidth(std::FILE* out);

// The columns the text takes on the terminal: wcwidth of each character in
// the user's character set (two for the wide East Asian ones, none for
// combining marks), one for a byte that is no UTF-8 character.
std::size_t ScreenColumns(std::string_view text);

// The text with blanks after it up to the columns.
std::string PaddedToColumns(const std::string& text, std::size_t columns);

// The lines of the terminal the stream writes to; 0 when it is not one.
std::size_t TerminalRows(std::FILE* out);

// The cells laid out in columns across the width, as ls does: down the
// first column, then the next; every column as wide as its widest cell, two
// blanks between them, each line indented by two blanks. Width 0 (no
// terminal) gives one cell a line.
std::vector<std::string> CellsInColumns(const std::vector<std::string>& cells, std::size_t width);

// An answer as the terminal echoed it, to be written back in a text: a
// control character (Escape, a Ctrl key) in caret notation ("^["), so that
// it never acts on the terminal.
std::string ShownAsTyped(std::string_view answer);

// Forgets what was typed on the terminal and not read yet (keys pressed
// while a bar ran), so that the next answer is typed after its question.
void DiscardTypedAhead(std::FILE* in);

// One line of input without its line end; false at the end of the input.
// On a terminal the end of the input (Ctrl+D) answers this one question:
// the next question waits for keys again.
bool ReadConsoleLine(std::FILE* in, std::string& line);

// Waits for Enter (or the end of the input) and forgets the rest of the line.
void WaitForConsoleEnter(std::FILE* in);

}  // namespace platform
