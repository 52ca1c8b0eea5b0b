// A run that shows nothing says so on a terminal: the built program on a
// pseudo-terminal, with a manifest it cannot load, with a job whose lock
// another copy holds, and with a job that ends without a message. Without a
// terminal, the same runs write nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Installation.h"
#include "platform/mutex/OfdLockMutexes.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string kFirmwareUpdate = R"(<?xml version="1.0"?>
<PrintJobs>
  <AutoFwDl name="Brivora firmware">
    <DownloadFile ready="true" version="20240603" busytime="0.05" models="Corvane Brivora 500 series">fw.rfu</DownloadFile>
  </AutoFwDl>
</PrintJobs>
)";

struct NoteCase {
  const char* name;
  std::string manifest;                // its text; "" for none beside the program
  std::string dataManifest;            // or a manifest of tests/data
  std::vector<std::string> arguments;  // of the run
  std::string held;                    // a lock another copy holds during the run
  std::string note;                    // what the line says
};

void PrintTo(const NoteCase& c, std::ostream* out) { *out << c.name; }

class TerminalNotesTest : public ::testing::TestWithParam<NoteCase> {
 protected:
  void SetUp() override {
    InstallationOptions options;
    options.simAddress = "127.0.0.81";
    installation = std::make_unique<Installation>(options);
    ASSERT_EQ(installation->Problem(), "");
    installation->WriteNetworkPrinter();
    installation->AddDataFile("fw.rfu", "printer/firmware-20260101.rfu");
    if (!GetParam().manifest.empty()) installation->AddFile("manifest.xml", GetParam().manifest);
    if (!GetParam().dataManifest.empty()) installation->AddDataFile("manifest.xml", GetParam().dataManifest);
  }
  // Another copy of the program, as far as the lock goes: this process, or
  // a copy of the same user that holds it already (the user's locks are
  // shared by all the user's processes).
  std::unique_ptr<platform::OfdLockMutexes> HoldLock() {
    if (GetParam().held.empty()) return nullptr;
    auto mutexes = std::make_unique<platform::OfdLockMutexes>();
    EXPECT_NE(mutexes->Create(GetParam().held), platform::MutexCreateResult::Failed);
    return mutexes;
  }
  std::string LogPath() const { return (installation->Folder() / "tmp" / "downloader.log").string(); }

  std::unique_ptr<Installation> installation;
};

TEST_P(TerminalNotesTest, OneLineOnATerminal) {
  const auto held = HoldLock();
  const ProgramResult result = installation->RunOnTerminal(GetParam().arguments, {});
  EXPECT_TRUE(result.exited);
  EXPECT_THAT(result.output, HasSubstr("downloader: " + GetParam().note)) << result.output;
  EXPECT_THAT(result.output, HasSubstr("; the log is " + LogPath() + ".\r\n")) << result.output;
}

TEST_P(TerminalNotesTest, NothingWithoutATerminal) {
  const auto held = HoldLock();
  const ProgramResult result = installation->Run(GetParam().arguments);
  EXPECT_TRUE(result.exited);
  EXPECT_THAT(result.errors, Not(HasSubstr("downloader: "))) << result.errors;
  EXPECT_THAT(result.output, Not(HasSubstr("downloader: ")));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TerminalNotesTest,
    ::testing::Values(
        NoteCase{"NoManifest", "", "", {}, "",
                 "the manifest manifest.xml could not be loaded ("},
        NoteCase{"BrokenManifest", "<PrintJobs><AutoFwDl>", "", {}, "",
                 "the manifest manifest.xml could not be loaded ("},
        NoteCase{"LocalizationLockHeld", "", "manifests/fwlocdl.xml", {}, "FWLOC_MUTEX",
                 "the job FwLocDl ended without a message: another copy of the program holds its lock FWLOC_MUTEX"},
        NoteCase{"FirmwareAlreadyCurrent", kFirmwareUpdate, "", {}, "",
                 "the job AutoFwDl ended without a message"},
        NoteCase{"ReportNotWritten", kFirmwareUpdate, "", {"-report", "no-such-folder/run.json"}, "",
                 "the report no-such-folder/run.json was not written: cannot create"}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

}  // namespace
