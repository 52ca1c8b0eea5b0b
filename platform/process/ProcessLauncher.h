#pragma once
// Starting another program. PosixProcessLauncher starts it on Linux (no
// shell in between).
#include <string>
#include <vector>

namespace platform {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  // Starts the program that arguments[0] names, with these arguments, the
  // caller's environment and current folder and only the standard input,
  // output and error of the caller, and does not wait for it. A name without
  // "/" is looked up in programFolder first, then in the absolute folders of
  // PATH, never in the current folder; a name with "/" is used as it is.
  // Returns 0, or the system's error code when no process was created.
  virtual int Start(const std::vector<std::string>& arguments, const std::string& programFolder) = 0;
};

}  // namespace platform
