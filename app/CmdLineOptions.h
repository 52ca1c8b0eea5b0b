#pragma once
// The switch table of the command line: each switch ("-manifest") with the
// values that follow it. The first occurrence of a switch wins.
#include <map>
#include <string>
#include <vector>

class CmdLineOptions {
 public:
  // Builds the table from the tokens; tokens[0] is the program path and is
  // skipped. Returns the number of distinct switches.
  int parse(const std::vector<std::string>& tokens);
  bool has(const std::string& option) const;
  // Number of values of the switch, or -1 when it is absent.
  int valueCount(const std::string& option) const;
  // The value at the index, or the default when the switch is absent or the
  // index out of range.
  std::string value(const std::string& option, int index, const std::string& defaultValue) const;

  // A token is a switch when it is longer than one character, starts with
  // "-" and its second character is not a digit ("-5" is a value).
  static bool IsSwitch(const std::string& token);

 private:
  std::map<std::string, std::vector<std::string>> options_;
};
