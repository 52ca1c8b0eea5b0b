#include <cstdio>
#include <new>

#include "app/CDownloaderApp.h"
#include "app/CmdLineOptions.h"

bool CDownloaderApp::ParseCmdLine() {
  std::string commandLine;
  try {
    for (const std::string& argument : arguments_) {
      if (!commandLine.empty()) commandLine += ' ';
      commandLine += argument;
    }
    argumentTable_.clear();
    argumentTable_.reserve(kMaxCommandLineTokens);
  } catch (const std::bad_alloc&) {
    std::fputs("-ParseCmdLine - Insufficient memory in WinMain()\n", stderr);
    log_->Write("Downloader - ParseCmdLine - Insufficient memory in WinMain()");
    return false;
  }
  log_->Write("Downloader - ParseCmdLine - Command line: %s", commandLine);

  // The shell has split the line already; the arguments are taken as they
  // are, bytes unchanged, at most kMaxCommandLineTokens of them.
  for (std::size_t i = 0; i < arguments_.size() && i < kMaxCommandLineTokens; ++i) {
    argumentTable_.push_back(arguments_[i]);
  }

  CmdLineOptions options;
  if (options.parse(argumentTable_) == 0) log_->Write("Downloader - ParseCmdLine - No switches found. Using defaults.");

  if (options.has("-s")) {
    settings_.silent = true;
    log_->Write("Downloader - ParseCmdLine - Silent switch set.");
  }

  if (!options.has("-manifest")) {
    settings_.manifestPaths[0] = "manifest.xml";
    settings_.manifestCount = 1;
  } else {
    const int count = options.valueCount("-manifest");
    settings_.manifestCount = std::min(count, CmdLineSettings::kMaxManifests);
    for (int i = 0; i < count; ++i) {
      const std::string path = options.value("-manifest", i, "");
      if (i < CmdLineSettings::kMaxManifests) {
        settings_.manifestPaths[static_cast<std::size_t>(i)] = path;
      } else {
        log_->Write("Downloader - ParseCmdLine - Only %d manifest files are read, ignoring [%s]",
                    CmdLineSettings::kMaxManifests, path);
      }
    }
  }

  settings_.connect = options.value("-connect", 0, "network");
  settings_.lang = options.value("-lang", 0, "enww");
  settings_.model = options.value("-model", 0, "Quorin");
  settings_.resourceDll = options.value("-resourceDll", 0, "");
  settings_.mode = options.value("-mode", 0, "");
  settings_.reportPath = options.value("-report", 0, "");
  if (!settings_.reportPath.empty()) log_->Write("Downloader - ParseCmdLine - Report file [%s]", settings_.reportPath);
  return true;
}
