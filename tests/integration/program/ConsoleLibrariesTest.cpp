// What the built program loads on a console: none of the desktop toolkit.
// The Qt windows are a module beside the program, loaded only on a desktop;
// a console run (or one whose module is missing) maps no Qt library at all.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "Installation.h"
#include "RunProgram.h"
#include "platform/ui/DesktopFrontEnd.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

// The files mapped into the process now (the last field of /proc/PID/maps).
void AddMappedFiles(pid_t pid, std::set<std::string>& files) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash != std::string::npos) files.insert(line.substr(slash));
  }
}

// Runs the program as Run would, and gathers every file it had mapped
// whenever it was looked at (every few milliseconds) until it ended.
std::set<std::string> FilesMappedDuring(ProgramRun run) {
  std::set<std::string> files;
  std::string problem;
  const pid_t pid = StartProgram(run, problem);
  if (pid < 0) {
    ADD_FAILURE() << problem;
    return files;
  }
  const auto deadline = std::chrono::steady_clock::now() + run.deadline;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program did not end";
      break;
    }
    AddMappedFiles(pid, files);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return files;
}

bool AnyMapped(const std::set<std::string>& files, const std::string& prefix) {
  for (const std::string& file : files) {
    if (fs::path(file).filename().string().starts_with(prefix)) return true;
  }
  return false;
}

bool AnyQt(const std::set<std::string>& files) { return AnyMapped(files, "libQt"); }

class ConsoleLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(installation.Problem(), "");
    installation.WriteNetworkPrinter();
    // A firmware update on the console.
    installation.AddDataFile("manifest.xml", "manifests/autofwdl-console.xml");
    installation.AddDataFile("fw.rfu", "printer/firmware-20260101.rfu");
  }

  Installation installation;
};

TEST_F(ConsoleLibrariesTest, TheProgramNamesNoQtLibrary) {
  ProgramRun run;
  run.program = "/usr/bin/ldd";
  run.arguments = {std::string(BUILD_BIN_DIR) + "/downloader"};
  const ProgramResult result = RunProgram(run);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_THAT(result.output, HasSubstr("libcups"));
  EXPECT_THAT(result.output, Not(HasSubstr("libQt")));
}

TEST_F(ConsoleLibrariesTest, AConsoleFirmwareUpdateMapsNoQtLibrary) {
  const std::set<std::string> mapped = FilesMappedDuring(installation.Prepare({}, {}));

  ASSERT_TRUE(installation.WaitForJobs(1));
  EXPECT_THAT(installation.Log(), HasSubstr("AutoFwDl Device eligible for upgrade, indicates Ready, proceeding"));
  // The program was looked at while it ran, and had its libraries mapped.
  EXPECT_THAT(mapped, Contains(HasSubstr("libcups")));
  EXPECT_FALSE(AnyQt(mapped));
  EXPECT_THAT(mapped, Not(Contains(HasSubstr(platform::kDesktopModuleFile))));
}

// The session (sd-bus) and display (xcb) libraries are loaded only when the
// program first talks to logind or tries an X display: the program itself
// does not name them. (libsystemd may still come with the spooler's client
// library.) pugixml is linked in and {fmt} is headers only: neither is a
// library of its own to load at start.
TEST_F(ConsoleLibrariesTest, TheProgramNamesOnlyTheLibrariesItNeedsAtStart) {
  ProgramRun run;
  run.program = "/usr/bin/readelf";
  run.arguments = {"-d", std::string(BUILD_BIN_DIR) + "/downloader"};
  const ProgramResult result = RunProgram(run);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_THAT(result.output, HasSubstr("[libcups"));
  EXPECT_THAT(result.output, Not(HasSubstr("[libsystemd")));
  EXPECT_THAT(result.output, Not(HasSubstr("[libxcb")));
  EXPECT_THAT(result.output, Not(HasSubstr("[libpugixml")));
  EXPECT_THAT(result.output, Not(HasSubstr("[libfmt")));
}

// Without a display to try, no X library is ever mapped.
TEST_F(ConsoleLibrariesTest, AConsoleFirmwareUpdateMapsNoDisplayLibrary) {
  const std::set<std::string> mapped = FilesMappedDuring(installation.Prepare({}, {}));

  ASSERT_TRUE(installation.WaitForJobs(1));
  EXPECT_THAT(mapped, Contains(HasSubstr("libcups")));
  EXPECT_FALSE(AnyMapped(mapped, "libxcb"));
  EXPECT_FALSE(AnyMapped(mapped, "libXau"));
}

// The desktop asked for, but its module is not beside the program: the log
// says so, and the update runs on the console.
TEST_F(ConsoleLibrariesTest, WithoutTheDesktopModuleTheConsoleIsUsed) {
  fs::remove(installation.ProgramFolder() / platform::kDesktopModuleFile);
  ProgramRun run = installation.Prepare({}, {{"DOWNLOADER_UI", "qt"}});
  const std::set<std::string> mapped = FilesMappedDuring(run);

  ASSERT_TRUE(installation.WaitForJobs(1));
  const std::string module = (installation.ProgramFolder() / platform::kDesktopModuleFile).string();
  EXPECT_THAT(installation.Log(),
              HasSubstr("Downloader - the desktop module " + module + " could not be loaded ("));
  EXPECT_THAT(installation.Log(), HasSubstr("): the console is used instead"));
  EXPECT_THAT(installation.Log(), HasSubstr("AutoFwDl - DisplayDialog - Dialog dismissed with Continue Button. (normal)"));
  EXPECT_FALSE(AnyQt(mapped));
}

}  // namespace
