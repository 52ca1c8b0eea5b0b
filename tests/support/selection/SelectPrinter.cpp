// select-printer DRIVER: the printer selection as the program runs it, on
// its own: the local CUPS queues of the driver (with what the registry store
// records for their ports) in the selection dialog, on the console or the
// desktop as the program would choose, and the check of the chosen printer
// over the network, the USB channel library beside this program, or files.
// Prints the result and the chosen printer on standard output; the log is
// select-printer.log in the temporary folder. For trying the dialog by hand
// and for the end-to-end tests of its console rendering.
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "app/CDownloaderApp.h"
#include "platform/discovery/LinkedDiscoveryLibrary.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/library/DlopenLibraryLoader.h"
#include "platform/loop/SystemMessageLoop.h"
#include "platform/registry/FileRegistry.h"
#include "platform/spooler/CupsPrintQueues.h"
#include "platform/spooler/CupsSpooler.h"
#include "platform/spooler/SpoolerKeysRegistry.h"
#include "platform/system/LinuxSystemServices.h"
#include "platform/ui/ConsoleUi.h"

#if defined(DOWNLOADER_HAVE_QT)
#include "platform/qt/DesktopUi.h"
#include "platform/qt/DisplayChoice.h"
#endif

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: select-printer DRIVER\n");
    return 2;
  }
  for (int category : {LC_CTYPE, LC_MESSAGES, LC_COLLATE}) std::setlocale(category, "");
  platform::LinuxSystemServices system;
  platform::SystemMessageLoop loop;
  platform::ConsoleUi console;
  platform::Platform services;
  services.ui = &console;
#if defined(DOWNLOADER_HAVE_QT)
  std::unique_ptr<platform::QtUi> desktop;
  if (platform::ChooseUi(platform::ProcessDisplayEnvironment()) == platform::UiChoice::Desktop) {
    desktop = platform::MakeDesktopUi(argv[0], loop);
    services.ui = desktop.get();
  }
#endif
  platform::FileRegistry store(platform::FileRegistry::DefaultPath());
  platform::CupsPrintQueues queues;
  platform::SpoolerKeysRegistry spoolerKeys(store, queues);
  platform::CupsSpooler spooler;
  platform::CurlHttpClient http;
  platform::DlopenLibraryLoader libraries;
  platform::LinkedDiscoveryLibrary discovery;
  services.system = &system;
  services.loop = &loop;
  services.registry = &spoolerKeys;
  services.spooler = &spooler;
  services.http = &http;
  services.libraries = &libraries;
  services.discovery = &discovery;

  // No manifest: the application object only opens its log.
  CDownloaderApp app(services, {argv[0], "-manifest"});
  app.InitInstance();
  PrinterConnection printer;
  const int result = app.GetSelectedPrinterData(argv[1], printer);
  std::printf("result %d\nprinterName [%s]\nport [%s]\nioType %d\nipAddress [%s]\nmacAddress [%s]\nhostName [%s]\n"
              "printerRediscovered %d\n",
              result, printer.printerName.c_str(), printer.port.c_str(), static_cast<int>(printer.ioType),
              printer.ipAddress.c_str(), printer.macAddress.c_str(), printer.hostName.c_str(),
              app.printerRediscovered ? 1 : 0);
  app.ExitInstance();
  return 0;
}
