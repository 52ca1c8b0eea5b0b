/*
 * Handles the small text formats of the simulator: key = value lines, comma-separated lists and
 * text escaped to a single line. ParseKeyValueText puts each line through TrimBlanks and
 * NormaliseKey, so keys arrive in one spelling and values without outer blanks. The view that
 * TrimBlanks returns points into the caller's text and must not outlive it, while the other
 * functions return strings of their own.
 */
#include "tools/printer-sim/KeyValueText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace printer_sim {

std::string_view TrimBlanks(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string NormaliseKey(std::string_view key) {
  std::string normalised(TrimBlanks(key));
  // Takes an unsigned char because std::tolower is undefined for the negative values a plain char
  // can have.
  std::transform(normalised.begin(), normalised.end(), normalised.begin(), [](unsigned char c) {
    return c == '-' ? '_' : static_cast<char>(std::tolower(c));
  });
  return normalised;
}

std::optional<std::vector<KeyValueLine>> ParseKeyValueText(std::string_view text, std::string& error) {
  std::vector<KeyValueLine> lines;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before the skip below, so an error names the line's real place in the text.
    ++lineNumber;
    const std::string_view line = TrimBlanks(raw);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const std::size_t equals = line.find('=');
    // Only the first equals sign splits: a=b=c gives key a and value b=c. Without one the key
    // stays empty and meets the same error as a line that starts with the sign.
    const std::string key = equals == std::string_view::npos ? std::string{} : NormaliseKey(line.substr(0, equals));
    if (key.empty()) {
      error = fmt::format("line {}: expected \"key = value\"", lineNumber);
      return std::nullopt;
    }
    lines.push_back({key, std::string(TrimBlanks(line.substr(equals + 1))), lineNumber});
  }
  return lines;
}

std::string EscapeLineBreaks(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // Keeps a backslash followed by n in the text apart from an escaped line feed.
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::vector<std::string> SplitList(std::string_view value) {
  std::vector<std::string> items;
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view item = TrimBlanks(value.substr(0, comma));
    if (!item.empty()) {
      items.emplace_back(item);
    }
    value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
  }
  return items;
}

std::string JoinList(const std::vector<std::string>& items, std::string_view separator) {
  return fmt::format("{}", fmt::join(items, separator));
}

}  // namespace printer_sim
