/*
 * Reads the data part of a value assignment into typed bytes and formats string assignments as
 * lines. ReadRegValueData picks the form from the first characters after the equals sign; quoted
 * text and dwords are converted to the bytes the registry holds, while both hex forms share one
 * list reader that may run over several lines. Reading stops at the first fault with a reason, and
 * the output may then be partly filled. FormatRegStringValue turns to the hex form when a quoted
 * line cannot hold the text.
 */
#include "platform/registry/RegValueSyntax.h"

#include <charconv>
#include <cstdint>

#include "platform/registry/AsciiCase.h"
#include "platform/text/TextConversion.h"

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";
// Lines of hex bytes are wrapped before this many characters.
constexpr std::size_t kHexLineWidth = 77;

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Parses 1 to maxDigits hex digits making up all of text.
bool ParseHexNumber(std::string_view text, std::size_t maxDigits, uint32_t& value) {
  if (text.empty() || text.size() > maxDigits) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be consumed: "1g" parses as 1 but stops at the g, so it is refused.
  return ec == std::errc() && end == text.data() + text.size();
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Only blanks may follow the data.
bool OnlyBlanksAfter(std::string_view text, std::size_t pos, std::size_t lineIndex,
                     RegSyntaxError& error) {
  if (TrimBlanks(text.substr(pos)).empty()) return true;
  error = {lineIndex, "unexpected text after the value: " + Quoted(TrimBlanks(text.substr(pos)))};
  return false;
}

// The two zero bytes are one UTF-16 NUL, so "A" gives 41 00 00 00 and an empty string still gives
// 00 00.
std::vector<uint8_t> Utf16LeWithNul(std::string_view utf8) {
  const std::string bytes = Utf8ToUtf16LeBytes(utf8);
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  data.push_back(0);
  data.push_back(0);
  return data;
}

// Reads a hex byte list beginning at lines[index].text[pos].
bool ReadHexList(std::span<const RegLine> lines, std::size_t index, std::size_t pos,
                 RegValueData& data, RegSyntaxError& error) {
  for (std::size_t i = index;; ++i) {
    // Only a continued line leads past the end, so i - 1 is that last line, the one with the
    // dangling backslash.
    if (i >= lines.size()) {
      error = {i - 1, "the hex list goes on past the end of the file"};
      return false;
    }
    // Only the first line has a name and a type before its bytes; later lines are read from their
    // start. Trimming first lets blanks follow the backslash.
    std::string_view rest =
        TrimBlanks(std::string_view(lines[i].text).substr(i == index ? pos : 0));
    const bool continued = rest.ends_with('\\');
    if (continued) rest.remove_suffix(1);
    std::size_t start = 0;
    // The bound includes rest.size() so that the tail after a final comma is visited too: "01,02,"
    // gives 01, 02 and an empty last item at offset 6, then start becomes 7 and the loop ends.
    while (start <= rest.size()) {
      std::size_t comma = rest.find(',', start);
      if (comma == std::string_view::npos) comma = rest.size();
      const std::string_view item = TrimBlanks(rest.substr(start, comma - start));
      const bool lastItem = comma == rest.size();
      if (item.empty()) {
        // Nothing between two commas is a fault; an empty list, or an empty
        // tail after a final comma, is not.
        if (!lastItem) {
          error = {i, "empty item in the hex list"};
          return false;
        }
      } else {
        uint32_t byte = 0;
        if (item.size() > 2) {
          error = {i, "hex byte " + Quoted(item) + " has more than two digits"};
          return false;
        }
        if (!ParseHexNumber(item, 2, byte)) {
          error = {i, "bad hex digit in " + Quoted(item)};
          return false;
        }
        data.value.data.push_back(static_cast<uint8_t>(byte));
      }
      start = comma + 1;
    }
    if (!continued) {
      // A list that starts at index 5 and ends at index 7 took 3 lines.
      data.lineCount = i - index + 1;
      return true;
    }
  }
}

}  // namespace

// Moves pos only on success; after a failure, out may hold the part read so far.
bool ReadRegQuotedString(std::string_view text, std::size_t& pos, std::string& out,
                         std::string& what) {
  out.clear();
  for (std::size_t i = pos + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      pos = i + 1;
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= text.size()) break;
      // Stepping over the escaped character here keeps an escaped quote from ending the string.
      const char next = text[++i];
      if (next != '\\' && next != '"') {
        what = std::string("unknown escape \"\\") + next +
               "\" in a string (write a backslash as \\\\ and a quote as \\\")";
        return false;
      }
      out += next;
    } else {
      out += c;
    }
  }
  what = "unterminated string";
  return false;
}

bool ReadRegValueData(std::span<const RegLine> lines, std::size_t index, std::size_t pos,
                      RegValueData& data, RegSyntaxError& error) {
  const std::string_view text = lines[index].text;
  data = RegValueData{};
  pos = text.find_first_not_of(kBlanks, pos);
  if (pos == std::string_view::npos) {
    error = {index, "missing value after \"=\""};
    return false;
  }
  const std::string_view rest = text.substr(pos);
  if (rest[0] == '"') {
    std::string value;
    if (!ReadRegQuotedString(text, pos, value, error.what)) {
      error.lineIndex = index;
      return false;
    }
    data.value = {RegType::Sz, Utf16LeWithNul(value)};
    return OnlyBlanksAfter(text, pos, index, error);
  }
  // A deleted value keeps type None and no bytes; callers must look at the flag.
  if (rest[0] == '-') {
    data.deleted = true;
    return OnlyBlanksAfter(text, pos + 1, index, error);
  }
  if (StartsWithIgnoringAsciiCase(rest, "dword:")) {
    // The digits run to the end of the line, so text after the number fails the hex check and
    // needs no separate test. For "dword:1f" the loop below stores 1f 00 00 00.
    const std::string_view digits = TrimBlanks(rest.substr(6));
    uint32_t number = 0;
    if (!ParseHexNumber(digits, 8, number)) {
      error = {index, "a dword value needs 1 to 8 hex digits, not " + Quoted(digits)};
      return false;
    }
    data.value.type = RegType::Dword;
    for (int shift = 0; shift < 32; shift += 8) {
      data.value.data.push_back(static_cast<uint8_t>(number >> shift));
    }
    return true;
  }
  if (StartsWithIgnoringAsciiCase(rest, "hex:")) {
    data.value.type = RegType::Binary;
    return ReadHexList(lines, index, pos + 4, data, error);
  }
  if (StartsWithIgnoringAsciiCase(rest, "hex(")) {
    const std::size_t close = rest.find("):");
    uint32_t type = 0;
    // In "hex(2):" close is 5, so the number is the one character at offset 4 and the bytes start
    // at offset 7. "hex():" fails because the number is empty.
    if (close == std::string_view::npos || !ParseHexNumber(rest.substr(4, close - 4), 8, type)) {
      error = {index, "a hex(N): value needs a hex type number N"};
      return false;
    }
    // Type numbers without a RegType name are kept as they are.
    data.value.type = static_cast<RegType>(type);
    return ReadHexList(lines, index, pos + close + 2, data, error);
  }
  error = {index, "unknown kind of value " + Quoted(TrimBlanks(rest))};
  return false;
}

bool IsStorableRegValueName(std::string_view name) {
  return name.find_first_of("\r\n") == std::string_view::npos;
}

// The name is escaped but not checked for line breaks, so it must already satisfy
// IsStorableRegValueName.
std::vector<std::string> FormatRegStringValue(std::string_view name, std::string_view text) {
  const auto escaped = [](std::string_view raw) {
    std::string out = "\"";
    for (const char c : raw) {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    return out + "\"";
  };
  std::string line = name.empty() ? std::string("@") : escaped(name);
  line += '=';
  // The explicit length 3 keeps the NUL in the search set; without it the view would end before
  // the NUL.
  if (text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos) {
    return {line + escaped(text)};
  }
  std::vector<std::string> lines;
  line += "hex(1):";
  const std::vector<uint8_t> bytes = Utf16LeWithNul(text);
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string item{kDigits[bytes[i] >> 4], kDigits[bytes[i] & 0xF]};
    if (i + 1 < bytes.size()) item += ',';
    // The backslash is not counted in the width. A continuation line holds 25 bytes: 2 blanks and
    // 25 items of 3 characters make 77. After a very long name the first line may carry no bytes
    // at all, which ReadHexList accepts as an empty list.
    if (line.size() + item.size() > kHexLineWidth) {
      lines.push_back(line + "\\");
      line = "  ";
    }
    line += item;
  }
  lines.push_back(line);
  return lines;
}

}  // namespace platform
