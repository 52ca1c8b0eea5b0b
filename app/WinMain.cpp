// The Windows program: wires the Windows implementations of the platform
// services, runs the application object, and always exits with status 0.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CDownloaderApp.h"
#include "app/CommandLineTokenizer.h"
#include "app/ProgramInformation.h"
#include "platform/Platform.h"
// Before any header that brings <windows.h>, whose CreateDialog macro would
// rename the interface it implements.
#include "platform/win32/Win32Ui.h"
#include "platform/discovery/LinkedDiscoveryLibrary.h"
#include "platform/win32/Win32LibraryLoader.h"
#include "platform/win32/Win32MessageLoop.h"
#include "platform/win32/Win32NamedMutexes.h"
#include "platform/win32/Win32ProcessLauncher.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32SessionServices.h"
#include "platform/win32/Win32Spooler.h"
#include "platform/win32/Win32StringResources.h"
#include "platform/win32/Win32SystemServices.h"
#include "platform/win32/Win32UiLanguages.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WinInetHttpClient.h"

#include <windows.h>

namespace {

// The process command line, program path included, split as the program's
// own tokenizer splits a command line.
std::vector<std::string> ProcessArguments() {
  const wchar_t* line = ::GetCommandLineW();
  return TokenizeCommandLine(platform::FromWide(line != nullptr ? line : L""), static_cast<std::size_t>(-1));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  std::vector<std::string> arguments = ProcessArguments();
  if (const auto information = ProgramInformation(arguments)) {
    // A program without a console writes where its caller redirected it.
    std::fputs(information->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  platform::Win32SystemServices system;
  platform::Win32MessageLoop loop;
  platform::Win32StringResources strings;
  // The dialogs come from the resource library of the user's language once
  // it is loaded, as the texts do.
  platform::Win32Ui ui(instance, loop, [&strings]() -> void* { return strings.ResourceModule(); });
  platform::Win32Registry registry;
  platform::Win32NamedMutexes mutexes;
  platform::Win32Spooler spooler;
  platform::WinInetHttpClient http;
  platform::Win32LibraryLoader libraries;
  platform::LinkedDiscoveryLibrary discovery;
  platform::Win32SessionServices session(loop.SessionWindow());
  platform::Win32ProcessLauncher processes;
  platform::Win32UiLanguages languages;

  const platform::Platform services{.system = &system,
                                    .loop = &loop,
                                    .ui = &ui,
                                    .registry = &registry,
                                    .mutexes = &mutexes,
                                    .spooler = &spooler,
                                    .http = &http,
                                    .libraries = &libraries,
                                    .discovery = &discovery,
                                    .session = &session,
                                    .processes = &processes,
                                    .languages = &languages,
                                    .strings = &strings};

  CDownloaderApp app(services, std::move(arguments));
  ui.SetLogNote([&app](const std::string& line) {
    if (CDebug* log = app.Log()) log->Write("%s", line);
  });
  app.InitInstance();
  app.ExitInstance();
  return 0;
}
