// The program: wires the Linux implementations of the platform services,
// runs the application object, and always exits with status 0.
#include <clocale>
#include <string>
#include <vector>

#include "app/CDownloaderApp.h"
#include "platform/loop/SystemMessageLoop.h"
#include "platform/system/LinuxSystemServices.h"
#include "platform/ui/ConsoleUi.h"

int main(int argc, char** argv) {
  // The user's formats for dates and times, messages and the character set;
  // numbers are always read with "." as the decimal point, so LC_NUMERIC
  // stays "C".
  for (int category : {LC_CTYPE, LC_TIME, LC_MESSAGES, LC_COLLATE}) std::setlocale(category, "");
  platform::LinuxSystemServices system;
  platform::SystemMessageLoop loop;
  platform::ConsoleUi ui;

  platform::Platform services;
  services.system = &system;
  services.loop = &loop;
  services.ui = &ui;

  std::vector<std::string> arguments(argv, argv + argc);
  CDownloaderApp app(services, std::move(arguments));
  app.InitInstance();
  app.ExitInstance();
  return 0;
}
