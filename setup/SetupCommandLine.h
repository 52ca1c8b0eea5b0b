#pragma once
// The command line of downloader-setup.
#include <optional>
#include <string>
#include <vector>

namespace setup {

struct SetupCommandLine {
  enum class Action { Choose, List, Record, Add, Remove, Help, Version };
  Action action = Action::Choose;
  std::string queue;        // --queue NAME
  std::string address;      // --add ADDRESS
  std::string manifest;     // --manifest FILE; empty: manifest.xml beside the program
  std::string hardwareAddress;  // --mac MAC, as written

  // The arguments without the program's name; an empty result with the
  // reason in `problem` when they make no sense.
  static std::optional<SetupCommandLine> Parse(const std::vector<std::string>& arguments, std::string& problem);
};

}  // namespace setup
