#pragma once
// Starts programs with CreateProcessW, no command interpreter in between: the
// argument vector becomes a command line that the program's C runtime splits
// back into the same arguments. The child inherits only standard input,
// output and error, and is not waited for.
#include <string>
#include <vector>

#include "platform/process/ProcessLauncher.h"

namespace platform {

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  // 0, or the system's error code (ERROR_FILE_NOT_FOUND when there is no such
  // program).
  int Start(const std::vector<std::string>& arguments, const std::string& programFolder) override;

  // The file that would be started for the name: a name with a backslash or
  // slash as it is; otherwise in programFolder, then in the absolute folders
  // of PATH, never in the current folder, each time also with ".exe" when
  // the name has no extension. Empty when there is none.
  static std::string FindProgram(const std::string& name, const std::string& programFolder);

  // The command line of the arguments, quoted so that the usual splitting
  // (CommandLineToArgvW, the C runtime's) gives them back unchanged.
  static std::wstring CommandLine(const std::vector<std::string>& arguments);
};

}  // namespace platform
