#pragma once
// "--help" and "--version": what the program says about itself when asked,
// before it does anything else (no log, no window, no job).
#include <optional>
#include <string>
#include <vector>

// The text to print for the first "--help" or "--version" among the
// arguments after the program's name; nothing when neither is there.
std::optional<std::string> ProgramInformation(const std::vector<std::string>& arguments);
