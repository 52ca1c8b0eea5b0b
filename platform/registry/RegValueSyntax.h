#pragma once
// The text forms of value names and value data in a ".reg" store file:
//   "Name"="text"        REG_SZ; inside quotes \\ is a backslash, \" a quote
//   @=...                the key's default value (name "")
//   "Name"=-             a deleted value (absent)
//   "Name"=dword:0000001f
//   "Name"=hex:01,02     REG_BINARY; hex(N): raw bytes of type N (hex number),
//                        e.g. hex(2): REG_EXPAND_SZ, hex(7): REG_MULTI_SZ
// A hex list whose line ends with a backslash goes on in the next line.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegLine.h"
#include "platform/registry/Registry.h"

namespace platform {

struct RegSyntaxError {
  std::size_t lineIndex = 0;  // 0-based index of the faulty line
  std::string what;
};

// Reads the quoted string that starts at text[pos] (a '"'); pos ends up just
// past the closing quote.
bool ReadRegQuotedString(std::string_view text, std::size_t& pos, std::string& out,
                         std::string& what);

struct RegValueData {
  bool deleted = false;
  RegValue value;
  std::size_t lineCount = 1;  // physical lines the data took
};

// Reads the data of the assignment in lines[index], starting at pos (just
// after the '='), and any continuation lines of a hex list.
bool ReadRegValueData(std::span<const RegLine> lines, std::size_t index, std::size_t pos,
                      RegValueData& data, RegSyntaxError& error);

// Value names that an assignment line can carry (no line breaks).
bool IsStorableRegValueName(std::string_view name);

// The lines of a REG_SZ assignment: "Name"="text", or the hex(1) form of the
// same bytes when the text holds characters a quoted line cannot carry.
std::vector<std::string> FormatRegStringValue(std::string_view name, std::string_view text);

}  // namespace platform
