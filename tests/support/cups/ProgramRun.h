#pragma once
// Runs a program to its end, without a shell, and collects what it printed.
#include <string>
#include <vector>

namespace test_support {

struct ProgramResult {
  bool started = false;  // false: the program could not be run at all
  int exitCode = -1;     // -1 when it did not end normally
  std::string output;    // standard output and standard error, interleaved

  bool Succeeded() const { return started && exitCode == 0; }
};

// argv[0] is the program: a path, or a name looked up in PATH.
ProgramResult RunProgram(const std::vector<std::string>& argv);

}  // namespace test_support
