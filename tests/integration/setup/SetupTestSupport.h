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

// A shell script that runs "$0" with its arguments in a mount namespace
// whose /run/user is a folder of its own.
inline constexpr const char* kOwnLocksScript =
    "mount -t tmpfs -o mode=755 locks /run/user && mkdir -m 700 \"/run/user/$(id -u)\" && exec \"$0\" \"$@\"";

// The program from the installation, with the locks that keep its jobs apart
// from other copies of the same user in a folder of its own (a private
// mount of /run/user): copies that other tests run meanwhile do not hold it
// up.
inline ProgramResult RunWithOwnLocks(const ProgramRun& program) {
  ProgramRun run = program;
  run.program = "/usr/bin/unshare";
  run.arguments = {"--mount", "sh", "-c", kOwnLocksScript, program.program};
  run.arguments.insert(run.arguments.end(), program.arguments.begin(), program.arguments.end());
  return RunProgram(run);
}

inline ProgramResult RunDownloader(const Installation& installation,
                                   const std::map<std::string, std::string>& environment = {}) {
  return RunWithOwnLocks(installation.Prepare({}, environment));
}

inline std::string Firmware() { return ReadFileBytes(std::string(EXAMPLES_DIR) + "/firmware-20260101.rfu"); }

}  // namespace setup_test
