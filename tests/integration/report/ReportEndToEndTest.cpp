// The -report file from end to end: the built program against the printer
// simulator and a private CUPS, each job kind and ending. Every report is
// validated against resources/report.schema.json, and the values checked
// are read from it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Installation.h"
#include "ReportCheck.h"

using ::testing::HasSubstr;
using ::testing::Not;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// The simulator's own loopback address among the tests'.
constexpr char kPrinterAddress[] = "127.0.0.49";
// A printer that does not take the firmware has its datecode read for a
// minute after the progress dialog: the run needs more than the default.
constexpr std::chrono::minutes kDeadline{3};

// The version is the only part that varies. The simulated printer starts at datecode 20240603, so
// 20260101 makes the job send the file, while 20240603 finds the printer current and sends
// nothing. The first raw string ends just after the attribute's opening quote and the second
// begins with the closing one, so the version goes in bare.
std::string AutoFirmware(const std::string& version) {
  return R"(<?xml version="1.0"?>
<PrintJobs>
  <AutoFwDl name="Brivora firmware">
    <NotReadyStates><NotReadyState>processing</NotReadyState></NotReadyStates>
    <DownloadFile version=")" +
         version + R"(" busytime="0.05" models="Corvane Brivora 500 series">firmware/fw.rfu</DownloadFile>
  </AutoFwDl>
</PrintJobs>
)";
}

// Only the date code the manifest claims varies; the file name stays firmware-20260601.rfu. With
// 20260601 the job sends firmware and languages as one bundle; with 20240603, the printer's own
// datecode, there is nothing to send.
std::string FirmwareAndLanguages(const std::string& dateCode) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<PrintJobs>
  <FwLocDl name="Brivora firmware and languages" printerFamily="Corvane Brivora 500"
           driverName="Corvane Brivora 500 PCL" mode="AUTO_ALWAYS_PROMPT" allowDowngrade="false">
    <Download rebootTime="2" calibrationTime="3" models="Corvane Brivora 500 series">
      <Firmware programmingTime="2" dateCode=")" +
         dateCode + R"(" fileName="firmware-20260601.rfu" exitStates="jammed" waitStates="processing"/>
      <Localization programmingTime="2" fileName="loc-es-pt.bin" languages="es,pt" exitStates="jammed"/>
    </Download>
    <LaunchApp cmdLine=""/>
  </FwLocDl>
</PrintJobs>
)";
}

// The exit state matters as much as the page: a simulator set to status=jammed ends this job with
// code 7 instead of printing.
constexpr char kTestPage[] = R"(<?xml version="1.0"?>
<PrintJobs>
  <CustomPrnDl name="Test page">
    <ExitStates><ExitState>jammed</ExitState></ExitStates>
    <DownloadFile language="all" pageSize="Letter">pages/letter.prn</DownloadFile>
  </CustomPrnDl>
</PrintJobs>
)";

// A job kind the program does not know must still appear in the report, without a result code and
// as not succeeded.
constexpr char kUnknownJob[] = R"(<?xml version="1.0"?>
<PrintJobs><FaxSetup name="not ours"/></PrintJobs>
)";

// The value at the JSON pointer, null when the report has none there.
json At(const json& document, const std::string& pointer) {
  // The pointer must be empty or begin with a slash, or its constructor throws. Asking contains
  // first keeps at from throwing for a missing value. A stored null and a missing value look alike
  // to the caller, and the size of either is 0, so a size check on a missing list fails as an
  // ordinary expectation.
  const json::json_pointer where(pointer);
  return document.contains(where) ? document.at(where) : json(nullptr);
}

std::string Example(const std::string& name) { return ReadFileBytes(std::string(EXAMPLES_DIR) + "/" + name); }

// One run and what its report must say of its one job.
struct ReportCase {
  // The cases below use designated initializers, which must follow the order of these fields. A
  // field left out keeps its default: a ready printer, a running CUPS, a job that succeeds and
  // nothing sent.
  const char* name = "";
  std::string manifest = "";
  std::string simState = "ready.state";
  std::vector<std::string> simArguments = {};
  bool printerOn = true;
  // False stops the scheduler before the run, while the simulator stays as printerOn says.
  bool cupsRunning = true;
  std::string kind = "";
  json code = nullptr;  // null: none
  // Kept apart from the code because the two can differ: firmware the printer refuses ends with
  // code 0 and yet has not succeeded.
  bool succeeded = true;
  std::vector<std::string> sentWhat = {};  // the "what" of each item sent
  json before = nullptr;                        // firmware datecode before
  json after = nullptr;                         // after the restart
  // Whether the report must hold a message of the job; its text is not compared.
  bool messageShown = false;
  std::string meaningPart = "";  // words the result's meaning must hold
  bool firmwareRefused = false;  // the printer rejects the firmware file (a datecode that is no number)
};

// GoogleTest finds this by the argument's type and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

// Install takes the place of SetUp, because the simulator's options come from the case. Each test
// calls it first; ReportPath and RunWithReport use the installation it makes.
class ReportEndToEndTest : public ::testing::TestWithParam<ReportCase> {
 protected:
  // Takes the case as an argument rather than from GetParam, so that tests without a parameter can
  // use it too. Files that a manifest does not name are added all the same, which lets one set-up
  // serve all the job kinds.
  void Install(const ReportCase& c) {
    InstallationOptions options;
    options.simState = c.simState;
    options.simArguments = c.simArguments;
    options.startSimulator = c.printerOn;
    options.simAddress = kPrinterAddress;
    installation = std::make_unique<Installation>(options);
    ASSERT_EQ(installation->Problem(), "");
    installation->WriteNetworkPrinter();
    installation->AddDataFile("firmware/fw.rfu", "printer/firmware-20260101.rfu");
    if (c.firmwareRefused) {
      std::string firmware = ReadFileBytes(std::string(TEST_DATA_DIR) + "/printer/firmware-20260101.rfu");
      const std::size_t datecode = firmware.find("DATECODE=20260101");
      // Without this check a changed data file would make the replace below throw, since npos is
      // no valid position.
      ASSERT_NE(datecode, std::string::npos);
      // The 17 characters are the 9 of \"DATECODE=\" and the 8 digits. The new text has the letter
      // O in place of a zero and the same length, so the file keeps its size and the rest of its
      // bytes stay where they were.
      firmware.replace(datecode, 17, "DATECODE=2026O101");
      // This goes to the same path as the intact copy added above, so it has to come after it.
      installation->AddFile("firmware/fw.rfu", firmware);
    }
    installation->AddFile("firmware-20260601.rfu", Example("firmware-20260601.rfu"));
    installation->AddFile("loc-es-pt.bin", Example("loc-es-pt.bin"));
    installation->AddFile("pages/letter.prn", Example("testpage-letter.prn"));
    installation->AddFile("manifest.xml", c.manifest);
    // Stopped last, so that the installation is set up with a running scheduler and only the
    // program's run finds it gone.
    if (!c.cupsRunning) {
      ASSERT_TRUE(installation->Cups().StopScheduler());
    }
  }
  std::string ReportPath() const { return (installation->Folder() / "reports" / "run.json").string(); }
  // Runs the program with -report and returns the checked report.
  json RunWithReport(std::vector<std::string> arguments = {}) {
    // The reports folder is made here because the program does not make it: a report into a
    // missing folder is logged as not written.
    fs::create_directories(fs::path(ReportPath()).parent_path());
    // The option goes after the caller's arguments, so it also ends a list such as \"-manifest
    // manifest.xml missing.xml\".
    arguments.insert(arguments.end(), {"-report", ReportPath()});
    ProgramRun run = installation->Prepare(arguments);
    run.deadline = kDeadline;
    const ProgramResult result = RunProgram(run);
    EXPECT_TRUE(result.exited);
    // The status is 0 even when a job fails; how the job ended is read from the report.
    EXPECT_EQ(result.exitStatus, 0);
    const CheckedReport report = ReadCheckedReport(ReportPath());
    EXPECT_EQ(report.problem, "");
    return report.document;
  }

  std::unique_ptr<Installation> installation;
};

// Checks the report twice over: against the values of the case, and against what the simulator
// says it received.
TEST_P(ReportEndToEndTest, TheReportSaysWhatTheJobDid) {
  const ReportCase& c = GetParam();
  Install(c);
  const json report = RunWithReport();
  EXPECT_EQ(At(report, "/program/name"), "downloader");
  // The sizes are asserted, not just expected, because the lines below read element 0.
  ASSERT_EQ(At(report, "/manifests").size(), 1u);
  EXPECT_EQ(At(report, "/manifests/0/loaded"), true);
  ASSERT_EQ(At(report, "/manifests/0/jobs").size(), 1u) << report.dump(2);
  const json job = At(report, "/manifests/0/jobs/0");
  EXPECT_EQ(job["kind"], c.kind);
  // For an unknown job both sides are null, which compare as equal.
  EXPECT_EQ(job["result"]["code"], c.code) << job.dump(2);
  EXPECT_EQ(job["result"]["succeeded"], c.succeeded) << job.dump(2);
  EXPECT_THAT(job["result"]["meaning"].get<std::string>(), HasSubstr(c.meaningPart));
  std::vector<std::string> sentWhat;
  for (const json& item : job["sent"]) sentWhat.push_back(item["what"]);
  EXPECT_EQ(sentWhat, c.sentWhat) << job.dump(2);
  // The flag must agree with the list of sent items, so both are derived from the same field of
  // the case.
  EXPECT_EQ(job["nothing_sent"], c.sentWhat.empty());
  EXPECT_EQ(job["firmware"]["before"], c.before) << job.dump(2);
  EXPECT_EQ(job["firmware"]["after"], c.after) << job.dump(2);
  EXPECT_EQ(!job["message"].is_null(), c.messageShown) << job.dump(2);
  // The unknown job is left out here, as no printer details are required of its report.
  if (c.kind != "FaxSetup") {
    EXPECT_EQ(job["printer"]["queue"], "Brivora");
    EXPECT_EQ(job["printer"]["connection"], "network");
    EXPECT_EQ(job["printer"]["address"], kPrinterAddress);
  }
  // What the printer received is what the report says was sent.
  if (c.printerOn) {
    // A job passes through CUPS and may reach the simulator after the program has ended, so its
    // arrival is awaited before the jobs are read. When nothing was sent there is nothing to wait
    // for, and the list must be empty.
    if (!job["sent"].empty()) {
      EXPECT_TRUE(installation->WaitForJobs(static_cast<int>(job["sent"].size())));
    }
    const std::vector<std::string> received = installation->ReceivedJobs();
    // Equal sizes are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(received.size(), job["sent"].size());
    for (std::size_t i = 0; i < received.size(); ++i) EXPECT_EQ(job["sent"][i]["bytes"], received[i].size());
  }
}

// In the first case the printer goes from 20240603 to 20260101 after one firmware item. In the
// refused one the same item is sent and the code is again 0, but the datecode read afterwards is
// still 20240603, so the job has not succeeded. A null \"after\" goes with cases that send no
// firmware. The names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    JobsAndEndings, ReportEndToEndTest,
    ::testing::Values(
        ReportCase{.name = "automatic_firmware_sent", .manifest = AutoFirmware("20260101"), .kind = "AutoFwDl",
                   .code = 0, .sentWhat = {"firmware"}, .before = "20240603", .after = "20260101"},
        ReportCase{.name = "automatic_firmware_refused_by_the_printer", .manifest = AutoFirmware("20260101"),
                   .kind = "AutoFwDl", .code = 0, .succeeded = false, .sentWhat = {"firmware"}, .before = "20240603",
                   .after = "20240603", .firmwareRefused = true},
        ReportCase{.name = "automatic_firmware_current", .manifest = AutoFirmware("20240603"), .kind = "AutoFwDl",
                   .code = 97, .before = "20240603", .after = nullptr},
        ReportCase{.name = "automatic_firmware_printer_off", .manifest = AutoFirmware("20260101"),
                   .printerOn = false, .kind = "AutoFwDl", .code = 9, .succeeded = false, .before = nullptr,
                   .after = nullptr},
        ReportCase{.name = "automatic_firmware_cups_stopped", .manifest = AutoFirmware("20260101"),
                   .cupsRunning = false, .kind = "AutoFwDl", .code = 4, .succeeded = false, .before = nullptr,
                   .after = nullptr, .meaningPart = "or the spooler could not be asked"},
        ReportCase{.name = "bundle_sent", .manifest = FirmwareAndLanguages("20260601"), .kind = "FwLocDl",
                   .code = 0, .sentWhat = {"bundle"}, .before = "20240603", .after = "20260601"},
        ReportCase{.name = "bundle_current", .manifest = FirmwareAndLanguages("20240603"), .kind = "FwLocDl",
                   .code = 0, .before = "20240603", .after = nullptr},
        ReportCase{.name = "settings_refused", .manifest = FirmwareAndLanguages("20240603"),
                   .simState = "generic-prompt.state", .simArguments = {"--fault", "put-400"}, .kind = "FwLocDl",
                   .code = 10, .succeeded = false, .before = "20240603", .after = nullptr},
        ReportCase{.name = "languages_printer_off", .manifest = FirmwareAndLanguages("20260601"), .printerOn = false,
                   .kind = "FwLocDl", .code = 13, .succeeded = false, .before = nullptr, .after = nullptr},
        ReportCase{.name = "test_page_sent", .manifest = kTestPage, .kind = "CustomPrnDl", .code = 0,
                   .sentWhat = {"print-file"}, .before = nullptr, .after = nullptr, .messageShown = true},
        ReportCase{.name = "test_page_printer_jammed", .manifest = kTestPage, .simArguments = {"--set", "status=jammed"},
                   .kind = "CustomPrnDl", .code = 7, .succeeded = false, .before = nullptr, .after = nullptr,
                   .messageShown = true},
        ReportCase{.name = "unknown_job", .manifest = kUnknownJob, .kind = "FaxSetup", .code = nullptr,
                   .succeeded = false, .before = nullptr, .after = nullptr}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// Borrows the fixture's helpers under a suite name of its own. These tests pass Install a case
// written in place and must not call GetParam, which has no value in a TEST_F.
class ProgramReportFileTest : public ReportEndToEndTest {};

// Two ways to fail in one run: a file whose elements are never closed, and a file that does not
// exist. Both must be listed in the order given, and the first must not keep the second from being
// tried.
TEST_F(ProgramReportFileTest, AManifestThatCannotBeLoadedIsReported) {
  Install({.manifest = "<PrintJobs><AutoFwDl>"});
  const json report = RunWithReport({"-manifest", "manifest.xml", "missing.xml"});
  ASSERT_EQ(At(report, "/manifests").size(), 2u);
  // At returns a copy, which the range-for keeps alive until the loop ends.
  for (const json& manifest : At(report, "/manifests")) {
    EXPECT_FALSE(manifest["loaded"]);
    EXPECT_TRUE(manifest["load_error"].is_string());
    EXPECT_TRUE(manifest["jobs"].empty());
  }
  EXPECT_EQ(At(report, "/manifests/1/path"), "missing.xml");
}

TEST_F(ProgramReportFileTest, OnATerminalTheWaitForTheFirmwareAfterTheRestartIsSaid) {
  // The printer refuses the firmware: its datecode never changes, and the
  // program reads it for a minute after the progress dialog closed.
  Install({.manifest = AutoFirmware("20260101"), .firmwareRefused = true});
  // RunWithReport is not used because this run needs a terminal and a scripted reply, so the
  // folder is made here.
  fs::create_directories(fs::path(ReportPath()).parent_path());
  ProgramRun run = installation->Prepare({"-report", ReportPath()});
  run.onTerminal = true;
  // On a terminal the program waits at its message; without this reply it would sit there until
  // the deadline.
  run.replies = {{"(press Enter)", "\n"}};
  run.deadline = kDeadline;
  const ProgramResult result = RunProgram(run);
  EXPECT_TRUE(result.exited);
  EXPECT_THAT(result.output, HasSubstr("downloader: reading the printer's firmware datecode after its restart"));
  const CheckedReport report = ReadCheckedReport(ReportPath());
  // The datecode from before the job shows that the readings ran to their end without seeing a
  // change.
  EXPECT_EQ(At(report.document, "/manifests/0/jobs/0/firmware/after"), "20240603") << report.document.dump(2);
}

TEST_F(ProgramReportFileTest, APrinterThatHoldsItsAnswersAfterItsRestartEndsTheReadingsAfterAMinute) {
  // Once the firmware is in, the printer takes connections and never
  // answers: each reading waits for the HTTP time-out, and the readings
  // stop at their limit rather than twelve time-outs later.
  Install({.manifest = AutoFirmware("20260101")});
  // The run below blocks this thread, so a second one has to change the printer's behaviour in the
  // middle of it. It waits for the firmware to arrive first: a printer silent from the start would
  // fail the job before anything was sent.
  std::thread silence([&] {
    if (installation->WaitForJobs(1, std::chrono::seconds(60))) installation->Simulator().Control("fault=silent");
  });
  const json report = RunWithReport();
  // Joined before the expectations, because a thread object that is still joinable when destroyed
  // ends the whole test program.
  silence.join();
  EXPECT_EQ(At(report, "/manifests/0/jobs/0/firmware/after"), nullptr) << report.dump(2);
  // Since At gives null for a missing value as well, the stated problem is what shows that the
  // reading was tried and failed.
  EXPECT_EQ(At(report, "/manifests/0/jobs/0/firmware/after_problem"), "the printer did not answer after its restart");
}

TEST_F(ProgramReportFileTest, TheServiceModeValueNeverReachesTheReport) {
  // The simulator and the store get the same value, so the job can do its work with it.
  Install({.manifest = FirmwareAndLanguages("20260601"), .simArguments = {"--service-mode-value", "QUIBTERMA"}});
  installation->WriteProgramKey({{"Port", std::string("IP_") + kPrinterAddress},
                                 {"PrinterName", "Brivora"},
                                 {"ConnectionType", "network"},
                                 {"IPAddress", kPrinterAddress},
                                 {"Hostname", ""},
                                 {"MACAddress", "0012A9B3C4D5"},
                                 {"ServiceModeValue", "QUIBTERMA"}});
  const json report = RunWithReport();
  // Shows that the job really sent its bundle; otherwise the absence of the value below would
  // prove little.
  EXPECT_EQ(At(report, "/manifests/0/jobs/0/sent/0/what"), "bundle") << report.dump(2);
  // Searches the raw text of the file, so no field, name or message of the report can hide the
  // value.
  EXPECT_THAT(ReadFileBytes(ReportPath()), Not(HasSubstr("QUIBTERMA")));
}

TEST_F(ProgramReportFileTest, TheReportReplacesAnOldOneWhole) {
  Install({.manifest = AutoFirmware("20240603")});
  fs::create_directories(fs::path(ReportPath()).parent_path());
  {
    // The inner block closes the stream, so the old content is on disk before the program starts.
    std::ofstream old(ReportPath());
    old << "old";
  }
  const json report = RunWithReport();
  // Manifest and printer both have 20240603, so the job ends as current with code 97, which can
  // only come from the new report.
  EXPECT_EQ(At(report, "/manifests/0/jobs/0/result/code"), 97) << report.dump(2);
  // Nothing else is left in the folder: no temporary file.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(ReportPath()).parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"run.json"});
}

TEST_F(ProgramReportFileTest, AReportThatCannotBeWrittenIsLoggedAndTheRunGoesOn) {
  Install({.manifest = AutoFirmware("20240603")});
  const std::string path = (installation->Folder() / "no-such-folder" / "run.json").string();
  // Run is called directly, since RunWithReport would make its own folder and expect a report
  // there. The default deadline is enough because this manifest sends nothing.
  const ProgramResult result = installation->Run({"-report", path});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_THAT(installation->Log(), HasSubstr("Downloader - Report [" + path + "] not written: cannot create"));
}

}  // namespace
