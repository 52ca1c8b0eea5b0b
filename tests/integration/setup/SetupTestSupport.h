#pragma once
// What the tests of downloader-setup share: the demo's manifest and files
// beside the program, and runs of downloader-setup from the installation.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Installation.h"

namespace setup_test {

// The demo's manifest (firmware update and test page) and the files it
// names, beside the program, with downloader-setup.
inline void InstallDemo(Installation& installation) {
  const std::filesystem::path examples = EXAMPLES_DIR;
  for (const char* name : {"firmware-20260101.rfu", "testpage-a4.prn", "testpage-default.prn", "testpage-fr.prn",
                           "testpage-letter.prn"}) {
    installation.AddFile(name, ReadFileBytes((examples / name).string()));
  }
  installation.AddFile("manifest.xml", ReadFileBytes((examples / "demo-manifest.xml").string()));
  installation.AddBuiltFile("downloader-setup", "downloader-setup");
}

inline ProgramRun SetupRun(const Installation& installation, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment = {}) {
  ProgramRun run = installation.Prepare(arguments, environment);
  run.program = (installation.ProgramFolder() / "downloader-setup").string();
  // No Avahi daemon of the machine resolves anything for the tests.
  run.environment["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + (installation.Folder() / "no-bus").string();
  return run;
}

inline std::string Firmware() { return ReadFileBytes(std::string(EXAMPLES_DIR) + "/firmware-20260101.rfu"); }

}  // namespace setup_test
