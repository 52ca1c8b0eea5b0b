/*
 * Groups command-line tokens under the switch they follow, in one pass that remembers the last
 * switch seen. The queries then read the finished table, and a new parse replaces it.
 */
#include "app/CmdLineOptions.h"

bool CmdLineOptions::IsSwitch(const std::string& token) {
  return token.size() > 1 && token[0] == '-' && !(token[1] >= '0' && token[1] <= '9');
}

int CmdLineOptions::parse(const std::vector<std::string>& tokens) {
  options_.clear();
  std::string lastSwitch;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (IsSwitch(token)) {
      lastSwitch = token;
      std::string value;
      // A switch without a value stores one empty string, so a present switch has a value count of
      // at least 1. "-s -manifest a b" gives -s one empty value and -manifest the values "a" and
      // "b".
      if (i + 1 < tokens.size() && !IsSwitch(tokens[i + 1])) value = tokens[++i];
      // A repeated switch leaves the table unchanged: its value is dropped.
      options_.try_emplace(token, std::vector<std::string>{value});
      continue;
    }
    // A free token extends the last switch's list, when that switch is known.
    if (auto it = options_.find(lastSwitch); it != options_.end()) it->second.push_back(token);
  }
  return static_cast<int>(options_.size());
}

bool CmdLineOptions::has(const std::string& option) const { return options_.count(option) != 0; }

int CmdLineOptions::valueCount(const std::string& option) const {
  auto it = options_.find(option);
  return it == options_.end() ? -1 : static_cast<int>(it->second.size());
}

std::string CmdLineOptions::value(const std::string& option, int index, const std::string& defaultValue) const {
  auto it = options_.find(option);
  if (it == options_.end() || index < 0 || index >= static_cast<int>(it->second.size())) return defaultValue;
  return it->second[static_cast<std::size_t>(index)];
}
