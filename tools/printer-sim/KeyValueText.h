#pragma once
// "key = value" text, as used by the state file, the control page and the
// state page: one setting a line, blanks around key and value ignored,
// blank lines and lines starting with '#' skipped. Keys are compared in
// lower case with '-' read as '_'. Lists are comma-separated.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace printer_sim {

struct KeyValueLine {
  std::string key;  // normalised
  std::string value;
  int lineNumber = 0;
};

// The settings in order, or nothing with error set for a line without '='
// or with an empty key.
std::optional<std::vector<KeyValueLine>> ParseKeyValueText(std::string_view text, std::string& error);

std::string NormaliseKey(std::string_view key);
std::string_view TrimBlanks(std::string_view text);

// "a, b,,c " -> {"a", "b", "c"}
std::vector<std::string> SplitList(std::string_view value);
std::string JoinList(const std::vector<std::string>& items, std::string_view separator = ", ");

// Text made one line: a backslash doubled, line feed and carriage return
// written as backslash-n and backslash-r; everything else unchanged.
std::string EscapeLineBreaks(std::string_view text);

}  // namespace printer_sim
