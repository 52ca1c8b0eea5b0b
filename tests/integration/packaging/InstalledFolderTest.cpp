// The installed folder from the outside: `cmake --install` of the build into
// a temporary prefix, the folder moved elsewhere, its programs and libraries
// read with readelf and ldd, and the demo's manifest run from the moved copy
// against the printer simulator of the folder's own tools, through a private
// CUPS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "Installation.h"

namespace {

namespace fs = std::filesystem;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

bool IsElfFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, sizeof magic);
  return in.gcount() == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

ProgramResult RunTool(std::vector<std::string> argv) {
  ProgramRun run;
  run.program = argv.front();
  run.arguments.assign(argv.begin() + 1, argv.end());
  run.environment = {{"LC_ALL", "C"}};
  run.deadline = std::chrono::seconds(120);
  return RunProgram(run);
}

// The run path entries (RPATH and RUNPATH) of an ELF file, as readelf shows them.
std::string RunPath(const fs::path& file) {
  const ProgramResult result = RunTool({"/usr/bin/readelf", "-d", file.string()});
  std::string paths;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t open = line.find("path: [");
    if (open == std::string::npos) continue;
    if (!paths.empty()) paths += ";";
    paths += line.substr(open + 7, line.rfind(']') - open - 7);
  }
  return paths;
}

class InstalledFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("installed-folder-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "elsewhere");
    // The backends of the private CUPS run as another user and must reach
    // nothing here, but the simulator's state is read from the folder.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const ProgramResult install =
        RunTool({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", (root / "prefix").string()});
    ASSERT_TRUE(install.exited && install.exitStatus == 0) << install.output << install.errors;
    folder = root / "elsewhere" / "moved";
    fs::rename(root / "prefix", folder);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
  fs::path folder;
};

TEST_F(InstalledFolderTest, ProgramsAndLibrariesFindWhatTheyNeedInTheMovedFolder) {
  struct Case {
    const char* file;
    const char* runPath;
  };
  const Case cases[] = {
      {"downloader", "$ORIGIN"},
      {"downloader-setup", "$ORIGIN"},
      {"libraredavurir01.so", ""},
      {"libcorvanepccompio.so", ""},
      {"Downloader_arww.so", ""},
      {"Downloader_deww.so", ""},
      {"Downloader_esww.so", ""},
      {"Downloader_frww.so", ""},
      {"Downloader_jaww.so", ""},
      {"tools/printer-sim", ""},
      {"tools/rfu-bundle", ""},
  };
  std::set<std::string> listed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    listed.insert(c.file);
    const fs::path file = folder / c.file;
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(RunPath(file), c.runPath);
    const ProgramResult ldd = RunTool({"/usr/bin/ldd", file.string()});
    EXPECT_THAT(ldd.output, Not(HasSubstr("not found")));
    EXPECT_THAT(ldd.output, Not(HasSubstr(BUILD_DIR)));
    EXPECT_THAT(ldd.output, Not(HasSubstr((root / "prefix").string())));
  }
  // The program links the discovery library beside it.
  const ProgramResult ldd = RunTool({"/usr/bin/ldd", (folder / "downloader").string()});
  EXPECT_THAT(ldd.output, HasSubstr("libraredavurir01.so => " + (folder / "libraredavurir01.so").string()));
  // Every program and library of the folder is in the table above.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || !IsElfFile(entry.path())) continue;
    EXPECT_EQ(listed.count(fs::relative(entry.path(), folder).string()), 1u) << entry.path();
  }
}

TEST_F(InstalledFolderTest, EveryFileTheManifestsNameIsInTheFolder) {
  // Files are named by fileName attributes (FwLocDl) and by the text of
  // DownloadFile elements (AutoFwDl, CustomPrnDl).
  const std::regex named(R"re(fileName="([^"]+)"|<DownloadFile[^>]*>([^<]+)</DownloadFile>)re");
  for (const char* manifest : {"manifest.xml", "demo-localization.xml"}) {
    SCOPED_TRACE(manifest);
    const std::string text = ReadFileBytes((folder / manifest).string());
    int count = 0;
    for (std::sregex_iterator match(text.begin(), text.end(), named), end; match != end; ++match, ++count) {
      const std::string file = (*match)[1].matched ? (*match)[1].str() : (*match)[2].str();
      EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
    }
    EXPECT_GT(count, 0);
  }
}

TEST_F(InstalledFolderTest, TheDemoManifestRunsFromTheMovedFolder) {
  InstallationOptions options;
  options.simExecutable = folder / "tools" / "printer-sim";
  options.simState = (folder / "tools" / "ready.state").string();
  Installation installation(options);
  ASSERT_EQ(installation.Problem(), "");
  installation.WriteNetworkPrinter();

  // Started in the folder without -manifest: its manifest.xml, the firmware
  // update and then the test page; the dialogs in German from the folder's
  // resource library.
  ProgramRun run = installation.Prepare(
      {}, {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
  run.program = (folder / "downloader").string();
  run.workingDirectory = folder.string();
  const ProgramResult result = RunProgram(run);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitStatus, 0);

  ASSERT_TRUE(installation.WaitForJobs(2));
  EXPECT_THAT(installation.ReceivedJobs(), ElementsAre(ReadFileBytes((folder / "firmware-20260101.rfu").string()),
                                                       ReadFileBytes((folder / "testpage-letter.prn").string())));
  const std::string log = installation.Log();
  EXPECT_THAT(log, HasSubstr("Downloader - Manifest file [manifest.xml] successfully loaded"));
  EXPECT_THAT(log, HasSubstr("Downloader - Resource Dll loaded: [Downloader_deww.so]."));
  EXPECT_THAT(log, HasSubstr("AutoFwDl Device eligible for upgrade, indicates Ready, proceeding"));
  EXPECT_THAT(result.errors, HasSubstr("Vielen Dank"));
  EXPECT_TRUE(installation.Simulator().WaitForState("firmware_date", "2026-01-01", std::chrono::seconds(20)));
}

TEST_F(InstalledFolderTest, TheUsbLibraryLoadsFromTheMovedFolder) {
  InstallationOptions options;
  options.startSimulator = false;
  Installation installation(options);
  ASSERT_EQ(installation.Problem(), "");
  // A printer on the first USB port; there is none on this machine, but the
  // channel library is loaded before the port is opened.
  installation.WriteProgramKey({{"Port", "USB001"}, {"PrinterName", "Brivora"}, {"ConnectionType", "direct"}});
  // One job: the printer's documents are read once (ten tries to open the
  // port, two seconds apart).
  const fs::path manifest = root / "firmware-only.xml";
  std::ofstream(manifest) << R"(<?xml version="1.0"?>
<PrintJobs>
  <AutoFwDl name="Brivora firmware update">
    <DownloadFile ready="true" version="20260101" busytime="0.25" models="Corvane Brivora 500 series">firmware-20260101.rfu</DownloadFile>
  </AutoFwDl>
</PrintJobs>
)";
  ProgramRun run = installation.Prepare({"-manifest", manifest.string()});
  run.program = (folder / "downloader").string();
  run.workingDirectory = folder.string();
  const ProgramResult result = RunProgram(run);
  EXPECT_TRUE(result.exited);
  const std::string log = installation.Log();
  EXPECT_THAT(log, HasSubstr("DeviceInfo: Initialize - successful"));
  EXPECT_THAT(log, Not(HasSubstr("Load library failed")));
}

}  // namespace
