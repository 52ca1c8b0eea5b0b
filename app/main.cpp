// The program: wires the Linux implementations of the platform services,
// runs the application object, and always exits with status 0.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CDownloaderApp.h"
#include "app/ProgramInformation.h"
#include "platform/discovery/LinkedDiscoveryLibrary.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/instance/AnsweringMutexes.h"
#include "platform/instance/InstanceWindows.h"
#include "platform/instance/InstanceWindowsUi.h"
#include "platform/language/LocaleUiLanguages.h"
#include "platform/library/DlopenLibraryLoader.h"
#include "platform/loop/SystemMessageLoop.h"
#include "platform/mutex/OfdLockMutexes.h"
#include "platform/process/PosixProcessLauncher.h"
#include "platform/registry/FileRegistry.h"
#include "platform/session/LogindSession.h"
#include "platform/spooler/CupsPrintQueues.h"
#include "platform/spooler/CupsSpooler.h"
#include "platform/spooler/SpoolerKeysRegistry.h"
#include "platform/system/LinuxSystemServices.h"
#include "platform/ui/ConsoleUi.h"

#if defined(DOWNLOADER_HAVE_DESKTOP_MODULE)
#include "app/DesktopModule.h"
#include "platform/qt/DisplayChoice.h"
#endif

int main(int argc, char** argv) {
  // A write past the file-size limit (a log grown beyond `ulimit -f`) fails
  // as a write, which the log ignores, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  if (const auto information = ProgramInformation(std::vector<std::string>(argv, argv + argc))) {
    std::fputs(information->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // The user's formats for dates and times, messages and the character set;
  // numbers are always read with "." as the decimal point, so LC_NUMERIC
  // stays "C".
  for (int category : {LC_CTYPE, LC_TIME, LC_MESSAGES, LC_COLLATE}) std::setlocale(category, "");
  platform::LinuxSystemServices system;
  platform::SystemMessageLoop loop;
  platform::ConsoleUi consoleUi;
  platform::Ui* ui = &consoleUi;
  platform::DlopenLibraryLoader libraries;
  // Lines for the log, which is opened by the application later.
  std::vector<std::string> startNotes;
#if defined(DOWNLOADER_HAVE_DESKTOP_MODULE)
  // The desktop when a display can really be reached (or DOWNLOADER_UI=qt),
  // else the console; decided before anything of the toolkit is loaded. The
  // toolkit lives in the desktop module, so that a console run loads none.
  std::unique_ptr<DesktopModule> desktop;
  if (platform::ChooseUi(platform::ProcessDisplayEnvironment()) == platform::UiChoice::Desktop) {
    const std::string path = DesktopModulePath(system.ExecutablePath());
    std::string why;
    desktop = DesktopModule::Load(libraries, path, argc > 0 ? argv[0] : "downloader", loop, why);
    if (desktop) {
      ui = &desktop->FrontEnd().WindowsUi();
    } else {
      startNotes.push_back("Downloader - the desktop module " + path + " could not be loaded (" + why +
                           "): the console is used instead");
    }
  }
#endif
  platform::FileRegistry store(platform::FileRegistry::DefaultPath());
  // The spooler's printer keys come from the CUPS queues.
  platform::CupsPrintQueues queues;
  platform::SpoolerKeysRegistry registry(store, queues);
  // Held until the process ends: the kernel releases them however it ends.
  platform::OfdLockMutexes lockMutexes;
  // The holder of the localization job's name answers other copies that
  // look for its window; a console copy has none to show.
  platform::InstanceWindowEndpoint::RaiseWindow raiseWindow = [](const std::string&) { return false; };
#if defined(DOWNLOADER_HAVE_DESKTOP_MODULE)
  if (desktop) {
    raiseWindow = [&desktop](const std::string& title) {
      return desktop->FrontEnd().RaiseTopLevelWindow(title, std::chrono::seconds(2));
    };
  }
#endif
  platform::InstanceWindows instanceWindows(platform::LockPlaces{}, ::geteuid(), "FWLOC_MUTEX", raiseWindow);
  platform::AnsweringMutexes mutexes(lockMutexes, instanceWindows);
  platform::InstanceWindowsUi windowsUi(*ui, instanceWindows);
  platform::CupsSpooler spooler;
  platform::CurlHttpClient http;
  platform::LinkedDiscoveryLibrary discovery;
  platform::LogindSession session;
  platform::PosixProcessLauncher processes;
  platform::LocaleUiLanguages languages(system);

  platform::Platform services;
  services.system = &system;
  services.loop = &loop;
  services.ui = &windowsUi;
  services.registry = &registry;
  services.mutexes = &mutexes;
  services.spooler = &spooler;
  services.http = &http;
  services.libraries = &libraries;
  services.discovery = &discovery;
  services.session = &session;
  services.processes = &processes;
  services.languages = &languages;

  std::vector<std::string> arguments(argv, argv + argc);
  CDownloaderApp app(services, std::move(arguments));
  app.NoteAtStart(std::move(startNotes));
#if defined(DOWNLOADER_HAVE_DESKTOP_MODULE)
  if (desktop) {
    desktop->FrontEnd().SetLogNote([&app](const std::string& line) {
      if (CDebug* log = app.Log()) log->Write("%s", line);
    });
  }
#endif
  app.InitInstance();
  app.ExitInstance();
  return 0;
}
