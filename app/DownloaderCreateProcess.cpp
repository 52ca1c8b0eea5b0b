// The follow-up program that a job starts when it ends.
#include <limits>

#include "app/CDownloaderApp.h"
#include "app/CommandLineTokenizer.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/system/PathSeparators.h"
#include "platform/system/SystemServices.h"

bool CDownloaderApp::DownloaderCreateProcess(std::string commandLine) {
  // The first token names the program, the others are its arguments; no
  // shell ever reads the line.
  const std::vector<std::string> arguments =
      TokenizeCommandLine(commandLine, std::numeric_limits<std::size_t>::max());
  const std::string executable = platform_.system->ExecutablePath();
  const std::size_t slash = executable.find_last_of(platform::kPathSeparators);
  const std::string programFolder = slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
  const int error = platform_.processes != nullptr ? platform_.processes->Start(arguments, programFolder) : -1;
  if (error != 0) {
    log_->Write("DownloaderCreateProcess %s failed (%d)\n", commandLine, error);
    return false;
  }
  return true;
}
