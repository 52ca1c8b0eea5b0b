// downloader-setup: wires the Linux services and runs the setup program.
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CDownloaderApp.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/library/DlopenLibraryLoader.h"
#include "platform/loop/SystemMessageLoop.h"
#include "platform/registry/FileRegistry.h"
#include "platform/spooler/CupsPrintQueues.h"
#include "platform/system/LinuxSystemServices.h"
#include "platform/ui/ConsoleUi.h"
#include "setup/SetupProgram.h"

int main(int argc, char** argv) {
  // LC_NUMERIC is left out, so the C library keeps reading and writing decimal numbers with a
  // point whatever the user's locale.
  for (int category : {LC_CTYPE, LC_MESSAGES, LC_COLLATE}) std::setlocale(category, "");
  platform::LinuxSystemServices system;
  platform::SystemMessageLoop loop;
  platform::ConsoleUi ui;
  platform::FileRegistry store(platform::FileRegistry::DefaultPath());
  platform::CurlHttpClient http;
  platform::DlopenLibraryLoader libraries;
  platform::CupsPrintQueues queues;

  // Platform and the setup services are given the addresses of these locals. They are declared
  // before app and program, so they are destroyed after them.
  platform::Platform services;
  services.system = &system;
  services.loop = &loop;
  services.ui = &ui;
  services.registry = &store;
  services.http = &http;
  services.libraries = &libraries;
  CDownloaderApp app(services, {argc > 0 ? argv[0] : "downloader-setup"});

  std::error_code error;
  // Linux resolves this link to the running executable, so the folder is found however the program
  // was started; on failure the current folder is used.
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
  setup::SetupProgram::Services setupServices;
  setupServices.queues = &queues;
  setupServices.app = &app;
  setupServices.storePath = store.Path();
  setupServices.programFolder = error ? std::string(".") : self.parent_path().string();
  setupServices.onTerminal = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
  // The program's name is skipped; with argc 0 nothing is, and the range is empty.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The printers' exchanges go to downloader-setup.log in the temporary folder.
  bool logNeeded = true;
  // Either option, at any position, turns the log off for the whole run.
  for (const std::string& argument : arguments) logNeeded = logNeeded && argument != "--help" && argument != "--version";
  if (logNeeded) app.OpenLog();
  setup::SetupProgram program(setupServices);
  return program.Run(arguments);
}
