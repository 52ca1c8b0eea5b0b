#include "platform/ui/ConsoleText.h"

#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace platform {
namespace {

constexpr char kIndent[] = "  ";
constexpr std::size_t kIndentWidth = 2;

// One character of a line: its bytes and the columns it takes.
struct Glyph {
  std::string bytes;
  std::size_t columns;
  bool blank;
};

// What the user's character set says of the character's width, else the
// program's own table of wide and zero-width characters.
std::size_t Columns(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return 1;
  if (const int width = ::wcwidth(static_cast<wchar_t>(c)); width >= 0) return static_cast<std::size_t>(width);
  if (c >= 0x0300 && c <= 0x036F) return 0;  // combining marks
  if (c == 0x200B || c == 0x200E || c == 0x200F) return 0;  // zero width, direction marks
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                    (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

// The line as characters; a byte that starts no valid UTF-8 sequence is a
// character of its own, one column wide.
std::vector<Glyph> Glyphs(const std::string& line) {
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= line.size() || (static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) {
        length = 1;
        c = lead;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    glyphs.push_back(Glyph{line.substr(i, length), Columns(c), lead == ' '});
    i += length;
  }
  return glyphs;
}

// The size of the terminal the stream writes to; nothing when it is none.
winsize TerminalSize(std::FILE* out) {
  winsize size{};
  const int fd = out != nullptr ? ::fileno(out) : -1;
  if (fd < 0 || ::isatty(fd) == 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return winsize{};
  return size;
}

bool IsAlphanumeric(const Glyph& glyph) {
  if (glyph.bytes.size() != 1) return glyph.columns == 1;  // a letter of another script
  const char c = glyph.bytes[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Characters a line may not begin with, and ones it may not end with.
bool IsClosing(const std::string& bytes) {
  static const std::string_view kClosing[] = {"、", "。", "，", "．", "・", "：", "；", "？", "！", "ー", "）", "」",
                                              "』", "】", "〉", "》", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ",
                                              "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ", ")", "]",
                                              ",", ".", ":", ";", "!", "?"};
  for (std::string_view c : kClosing) {
    if (bytes == c) return true;
  }
  return false;
}

bool IsOpening(const std::string& bytes) {
  static const std::string_view kOpening[] = {"（", "「", "『", "【", "〈", "《", "(", "["};
  for (std::string_view c : kOpening) {
    if (bytes == c) return true;
  }
  return false;
}

// Appends one line of text broken to the width, every piece indented.
void AppendWrapped(const std::string& line, std::size_t width, std::string& out) {
  const std::size_t room = width > kIndentWidth + 8 ? width - kIndentWidth : 8;
  const std::vector<Glyph> glyphs = Glyphs(line);
  std::size_t start = 0;
  while (true) {
    // The longest piece from start that fits; a break is allowed after a
    // blank and on either side of a wide character.
    // Japanese rules hold: no line begins with closing punctuation ("。",
    // "」" ...) and none ends with an opening bracket ("「" ...).
    std::size_t columns = 0, end = start, lastBreak = start;
    while (end < glyphs.size() && columns + glyphs[end].columns <= room) {
      columns += glyphs[end].columns;
      ++end;
      // Beside a wide character, a break needs a wide character or a letter
      // or digit on the other side: "キャンセル(C)" stays whole.
      const bool wideBreak =
          end < glyphs.size() && ((glyphs[end - 1].columns == 2 && (glyphs[end].columns == 2 || IsAlphanumeric(glyphs[end]))) ||
                                  (glyphs[end].columns == 2 && IsAlphanumeric(glyphs[end - 1])));
      const bool kept = IsOpening(glyphs[end - 1].bytes) || (end < glyphs.size() && IsClosing(glyphs[end].bytes));
      if (glyphs[end - 1].blank || (wideBreak && !kept)) lastBreak = end;
    }
    if (end < glyphs.size() && !glyphs[end].blank && lastBreak > start) end = lastBreak;
    std::size_t last = end;
    while (last > start && glyphs[last - 1].blank) --last;  // no trailing blanks
    out += kIndent;
    for (std::size_t i = start; i < last; ++i) out += glyphs[i].bytes;
    while (end < glyphs.size() && glyphs[end].blank) ++end;  // nor leading ones
    if (end >= glyphs.size()) return;
    out += '\n';
    start = end;
  }
}

}  // namespace

std::string IndentedConsoleText(const std::string& text, std::size_t width) {
  std::string out;
  std::string line;
  auto flush = [&] {
    if (width == 0) {
      out += kIndent + line;
    } else {
      AppendWrapped(line, width, out);
    }
    line.clear();
  };
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      flush();
      out += '\n';
      continue;
    }
    line += c;
  }
  flush();
  return out;
}

std::string ConsolePrompt(const std::string& text, std::size_t width) {
  // One column is kept for the blank at the end.
  std::string prompt = IndentedConsoleText(text, width > 1 ? width - 1 : width);
  if (!text.empty() && text.back() == ' ' && (prompt.empty() || prompt.back() != ' ')) prompt += ' ';
  return prompt;
}

std::size_t ScreenColumns(std::string_view text) {
  std::size_t columns = 0;
  for (const Glyph& glyph : Glyphs(std::string(text))) columns += glyph.columns;
  return columns;
}

std::string PaddedToColumns(const std::string& text, std::size_t columns) {
  const std::size_t used = ScreenColumns(text);
  return used >= columns ? text : text + std::string(columns - used, ' ');
}

std::vector<std::string> CellsInColumns(const std::vector<std::string>& cells, std::size_t width) {
  std::vector<std::size_t> cellWidths;
  for (const std::string& cell : cells) cellWidths.push_back(ScreenColumns(cell));
  // The most columns that fit: each as wide as its widest cell.
  std::size_t columns = 1;
  for (std::size_t tried = 2; width > 0 && tried <= cells.size(); ++tried) {
    const std::size_t rows = (cells.size() + tried - 1) / tried;
    if ((tried - 1) * rows >= cells.size()) continue;  // the last column would be empty
    std::size_t total = kIndentWidth;
    for (std::size_t column = 0; column < tried; ++column) {
      std::size_t widest = 0;
      for (std::size_t i = column * rows; i < std::min(cells.size(), (column + 1) * rows); ++i) {
        widest = std::max(widest, cellWidths[i]);
      }
      total += widest + (column + 1 < tried ? 2 : 0);
    }
    if (total <= width) columns = tried;
  }
  const std::size_t rows = cells.empty() ? 0 : (cells.size() + columns - 1) / columns;
  std::vector<std::size_t> widest(columns, 0);
  for (std::size_t i = 0; i < cells.size(); ++i) widest[i / rows] = std::max(widest[i / rows], cellWidths[i]);
  std::vector<std::string> lines;
  for (std::size_t row = 0; row < rows; ++row) {
    std::string line = kIndent;
    for (std::size_t column = 0; column < columns; ++column) {
      const std::size_t i = column * rows + row;
      if (i >= cells.size()) break;
      const bool last = column + 1 == columns || i + rows >= cells.size();
      line += last ? cells[i] : PaddedToColumns(cells[i], widest[column]) + "  ";
    }
    lines.push_back(line);
  }
  return lines;
}

std::size_t TerminalRows(std::FILE* out) { return TerminalSize(out).ws_row; }

std::string ShownAsTyped(std::string_view answer) {
  std::string shown;
  for (const char c : answer) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

bool ReadConsoleLine(std::FILE* in, std::string& line) {
  line.clear();
  for (int c = std::fgetc(in); c != '\n'; c = std::fgetc(in)) {
    if (c == EOF) {
      // The stream keeps its end-of-file mark, and every later question
      // would be answered by it; a terminal's Ctrl+D is one key, once.
      if (::isatty(::fileno(in)) == 1) std::clearerr(in);
      return !line.empty();
    }
    if (c != '\r') line += static_cast<char>(c);
  }
  return true;
}

void WaitForConsoleEnter(std::FILE* in) {
  std::string unused;
  ReadConsoleLine(in, unused);
}

void DiscardTypedAhead(std::FILE* in) {
  const int fd = in != nullptr ? ::fileno(in) : -1;
  if (fd < 0 || ::isatty(fd) == 0) return;
  ::__fpurge(in);
  ::tcflush(fd, TCIFLUSH);
}

std::size_t TerminalWidth(std::FILE* out) { return TerminalSize(out).ws_col; }

}  // namespace platform
