/*
 * Turns the program's arguments into one action with its operands, or gives a reason why they make
 * no sense. A single pass splits options from their values, and the first option that names an
 * action bars a second. Whether --mac suits the action is checked after the pass, so the two may
 * come in either order. With no action option the default, Choose, stays.
 */
#include "setup/SetupCommandLine.h"

namespace setup {

std::optional<SetupCommandLine> SetupCommandLine::Parse(const std::vector<std::string>& arguments,
                                                        std::string& problem) {
  SetupCommandLine line;
  bool actionGiven = false;
  // A second action is refused even when it repeats the first, so "--list --list" fails as well.
  auto setAction = [&](Action action, const std::string& option) {
    if (actionGiven) {
      problem = option + " cannot be combined with another of --list, --queue, --add, --remove, --help, --version";
      return false;
    }
    actionGiven = true;
    line.action = action;
    return true;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // An option's value: the next argument, or after "=".
    std::optional<std::string> value;
    std::string name = option;
    // Splits at the first '=', so "--manifest=a=b.xml" gives the name "--manifest" and the value
    // "a=b.xml".
    if (const std::size_t equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
      name = option.substr(0, equals);
      value = option.substr(equals + 1);
    }
    auto takeValue = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 >= arguments.size()) {
        problem = name + " needs a value";
        return std::nullopt;
      }
      // Moves the loop's own index on, so that the value is not read again as an option. It is
      // taken as it stands, even when it starts with "--".
      return arguments[++i];
    };
    const bool takesValue = name == "--queue" || name == "--add" || name == "--manifest" || name == "--mac";
    if (!takesValue && value) {
      problem = name + " takes no value";
      return std::nullopt;
    }
    if (name == "--list") {
      if (!setAction(Action::List, name)) return std::nullopt;
    } else if (name == "--remove") {
      if (!setAction(Action::Remove, name)) return std::nullopt;
    } else if (name == "--help" || name == "-h") {
      if (!setAction(Action::Help, name)) return std::nullopt;
    } else if (name == "--version") {
      if (!setAction(Action::Version, name)) return std::nullopt;
    } else if (takesValue) {
      const std::optional<std::string> text = takeValue();
      if (!text) return std::nullopt;
      // Catches "--queue=" as well as an empty argument. An empty manifest or hardware address
      // later counts as an option that was not given.
      if (text->empty()) {
        problem = name + " needs a value";
        return std::nullopt;
      }
      if (name == "--queue") {
        if (!setAction(Action::Record, name)) return std::nullopt;
        line.queue = *text;
      } else if (name == "--add") {
        if (!setAction(Action::Add, name)) return std::nullopt;
        line.address = *text;
      } else if (name == "--manifest") {
        line.manifest = *text;
      } else {
        line.hardwareAddress = *text;
      }
    } else {
      problem = "unknown argument \"" + option + "\"";
      return std::nullopt;
    }
  }
  if (!line.hardwareAddress.empty() && line.action != Action::Record && line.action != Action::Choose) {
    problem = "--mac goes with --queue (or the choice on the terminal)";
    return std::nullopt;
  }
  return line;
}

}  // namespace setup
