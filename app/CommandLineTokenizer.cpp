/*
 * Scans the line once from left to right, building one token per pass, and leaves the rest unread
 * once maxTokens is reached.
 */
#include "app/CommandLineTokenizer.h"

std::vector<std::string> TokenizeCommandLine(std::string_view line, std::size_t maxTokens) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (tokens.size() < maxTokens) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::string token;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ' ' && !quoted) {
        break;
      } else {
        token += c;
      }
    }
    // Pushed even when empty, so a lone pair of quotes yields an empty token.
    tokens.push_back(std::move(token));
  }
  return tokens;
}
