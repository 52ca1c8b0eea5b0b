// downloader-setup's command line.
#include <gtest/gtest.h>

#include "setup/SetupCommandLine.h"

namespace setup {
namespace {

using Action = SetupCommandLine::Action;

// Gives argument lists to SetupCommandLine::Parse and checks the outcome: for an accepted line the
// action and its main value, for a refused one the start of the problem text. Each row of the
// table runs as a separate test.
struct LineCase {
  std::string name;
  std::vector<std::string> arguments;
  bool accepted;
  // Not compared when the line is refused; those rows hold Choose as a filler.
  Action action;
  std::string value;  // the queue, the address or the problem's start
};

class SetupCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SetupCommandLineTest, ReadsTheArguments) {
  std::string problem;
  const std::optional<SetupCommandLine> line = SetupCommandLine::Parse(GetParam().arguments, problem);
  // Stops the test on a mismatch, so the code below never reads a line that was not parsed.
  ASSERT_EQ(line.has_value(), GetParam().accepted) << problem;
  if (!line) {
    // Searching backwards from position 0 can match only at the start, so the rest of the message
    // may change freely.
    EXPECT_EQ(problem.rfind(GetParam().value, 0), 0u) << problem;
    return;
  }
  EXPECT_EQ(line->action, GetParam().action);
  // Only Record and Add have a value to compare; rows with other actions leave it empty.
  if (line->action == Action::Record) {
    EXPECT_EQ(line->queue, GetParam().value);
  }
  if (line->action == Action::Add) {
    EXPECT_EQ(line->address, GetParam().value);
  }
}

// Options may come in either order, as --mac before --queue shows. An equals sign with nothing
// after it counts as a missing value, and of two actions the message names the second.
INSTANTIATE_TEST_SUITE_P(
    Lines, SetupCommandLineTest,
    ::testing::Values(
        LineCase{"Nothing", {}, true, Action::Choose, ""},
        LineCase{"List", {"--list"}, true, Action::List, ""},
        LineCase{"Queue", {"--queue", "Brivora"}, true, Action::Record, "Brivora"},
        LineCase{"QueueWithEquals", {"--queue=Brivora 500"}, true, Action::Record, "Brivora 500"},
        LineCase{"QueueAndMac", {"--mac", "0012A9B3C4D5", "--queue", "B"}, true, Action::Record, "B"},
        LineCase{"Add", {"--add", "192.0.2.7", "--manifest", "m.xml"}, true, Action::Add, "192.0.2.7"},
        LineCase{"Remove", {"--remove"}, true, Action::Remove, ""},
        LineCase{"Help", {"-h"}, true, Action::Help, ""},
        LineCase{"Version", {"--version"}, true, Action::Version, ""},
        LineCase{"TwoActions", {"--list", "--remove"}, false, Action::Choose, "--remove cannot be combined"},
        LineCase{"MissingValue", {"--queue"}, false, Action::Choose, "--queue needs a value"},
        LineCase{"EmptyValue", {"--queue="}, false, Action::Choose, "--queue needs a value"},
        LineCase{"ValueOfAFlag", {"--list=yes"}, false, Action::Choose, "--list takes no value"},
        LineCase{"MacWithAdd", {"--add", "h", "--mac", "0012A9B3C4D5"}, false, Action::Choose, "--mac goes with"},
        LineCase{"Unknown", {"-queue", "B"}, false, Action::Choose, "unknown argument \"-queue\""}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace setup
