#include "platform/ui/ConsoleText.h"

#include <sys/ioctl.h>
#include <unistd.h>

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

std::size_t Columns(char32_t c) {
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

// Appends one line of text broken to the width, every piece indented.
void AppendWrapped(const std::string& line, std::size_t width, std::string& out) {
  const std::size_t room = width > kIndentWidth + 8 ? width - kIndentWidth : 8;
  const std::vector<Glyph> glyphs = Glyphs(line);
  std::size_t start = 0;
  while (true) {
    // The longest piece from start that fits; a break is allowed after a
    // blank and on either side of a wide character.
    std::size_t columns = 0, end = start, lastBreak = start;
    while (end < glyphs.size() && columns + glyphs[end].columns <= room) {
      columns += glyphs[end].columns;
      ++end;
      if (glyphs[end - 1].blank || glyphs[end - 1].columns == 2 ||
          (end < glyphs.size() && glyphs[end].columns == 2)) {
        lastBreak = end;
      }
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

std::size_t TerminalWidth(std::FILE* out) {
  const int fd = out != nullptr ? ::fileno(out) : -1;
  if (fd < 0 || ::isatty(fd) == 0) return 0;
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace platform
