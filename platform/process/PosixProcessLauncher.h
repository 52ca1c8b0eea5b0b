#pragma once
// Starts programs with posix_spawn: the argument vector goes to the program
// as it is, no shell reads it. The child keeps no descriptor of the program
// beyond standard input, output and error, starts with the default signal
// handling and an empty signal mask, and is reaped by a thread of its own as
// soon as it ends, so that no zombie stays behind while the program runs.
#include <string>
#include <vector>

#include "platform/process/ProcessLauncher.h"

namespace platform {

class PosixProcessLauncher : public ProcessLauncher {
 public:
  int Start(const std::vector<std::string>& arguments, const std::string& programFolder) override;

  // The file that would be started for the name, or the error code (ENOENT,
  // EACCES) in code when there is none.
  static std::string FindProgram(const std::string& name, const std::string& programFolder, int& code);
};

}  // namespace platform
