#include "device/HttpStatusLine.h"

std::string StatusLineOf(std::string_view rawAnswer) {
  const std::size_t end = rawAnswer.find_first_of("\r\n");
  return std::string(rawAnswer.substr(0, end));
}

bool IsSuccessStatus(std::string_view statusLine) {
  if (!statusLine.starts_with("HTTP/")) return false;
  const std::size_t blank = statusLine.find(' ');
  if (blank == std::string_view::npos) return false;
  const std::string_view code = statusLine.substr(blank + 1, 3);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (code.size() != 3 || code[0] != '2' || !isDigit(code[1]) || !isDigit(code[2])) return false;
  // The code is a word of its own: "2000" is no status.
  return statusLine.size() == blank + 4 || statusLine[blank + 4] == ' ';
}
