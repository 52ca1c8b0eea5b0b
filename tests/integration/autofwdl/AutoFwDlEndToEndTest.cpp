// The automatic firmware update from end to end: a printer with older
// firmware receives the manifest's firmware file through CUPS, programs it and
// reports the new date; the progress dialog runs on the console.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "Installation.h"
#include "tests/support/platform/system/WatchedFifo.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Both arguments are pasted into the XML unescaped, so they must not hold an ampersand, an angle
// bracket or a quote. The busytime of 0.05 is what the dialog reports as about 3 seconds (0.05 x
// 60), and "processing" is the not-ready state that a later test sets on the printer.
std::string Manifest(const std::string& version, const std::string& models) {
  return R"(<?xml version="1.0"?>
<PrintJobs>
  <AutoFwDl name="Brivora firmware">
    <NotReadyStates><NotReadyState>processing</NotReadyState><NotReadyState>calibrating</NotReadyState></NotReadyStates>
    <DownloadFile ready="true" version=")" +
         version + R"(" busytime="0.05" models=")" + models + R"(">firmware/fw.rfu</DownloadFile>
  </AutoFwDl>
</PrintJobs>
)";
}

// There is no SetUp, so each test calls Install itself; until then installation is a null pointer.
class AutoFwDlEndToEndTest : public ::testing::Test {
 protected:
  // An earlier installation is destroyed before the next is built, so the two do not run side by
  // side. The manifest is left to the test; the firmware file is already in place.
  void Install(const std::string& state = "ready.state") {
    installation.reset();
    InstallationOptions options;
    options.simState = state;
    installation = std::make_unique<Installation>(options);
    ASSERT_EQ(installation->Problem(), "");
    installation->WriteNetworkPrinter();
    installation->AddDataFile("firmware/fw.rfu", "printer/firmware-20260101.rfu");
  }
  // Read from the same data file that Install copies, so a job equal to it arrived unchanged.
  std::string Firmware() const { return ReadFileBytes(std::string(TEST_DATA_DIR) + "/printer/firmware-20260101.rfu"); }

  std::unique_ptr<Installation> installation;
};

TEST_F(AutoFwDlEndToEndTest, OlderFirmwareIsReplaced) {
  Install();
  // The date is later than the printer's own 20240603, which the equal-firmware test uses, and the
  // printer's model is the first of the two listed.
  installation->AddFile("manifest.xml", Manifest("20260101", "Corvane Brivora 500 series, Corvane Brivora 520 series"));
  const ProgramResult result = installation->Run({});
  EXPECT_EQ(result.exitStatus, 0);
  // The job passes through CUPS and can arrive after the program has ended, so the wait must come
  // before the jobs are compared.
  ASSERT_TRUE(installation->WaitForJobs(1));
  EXPECT_THAT(installation->ReceivedJobs(), ElementsAre(Firmware()));
  // The console dialog: its texts, the bar to its end, the closing text.
  EXPECT_THAT(result.errors, HasSubstr("[Corvane Printer Update]"));
  EXPECT_THAT(result.errors, HasSubstr("The firmware in your printer is now being updated."));
  EXPECT_THAT(result.errors, HasSubstr("This operation normally takes about 3 seconds."));
  EXPECT_THAT(result.errors, HasSubstr("] 100%"));
  EXPECT_THAT(result.errors, HasSubstr("Thank you for your patience."));
  const std::string log = installation->Log();
  EXPECT_THAT(log, HasSubstr("Downloader- GetFWDateCodes - Device FW datecode older than File FW datecode."));
  EXPECT_THAT(log, HasSubstr("AutoFwDl Device eligible for upgrade, indicates Ready, proceeding"));
  EXPECT_THAT(log, HasSubstr("AutoFwDl - DisplayDialog - Dialog dismissed with Continue Button. (normal)"));
  // No system bus here: the program says so and goes on.
  EXPECT_THAT(log, HasSubstr("Downloader - shutdown and sleep cannot be held off: "));
  // The printer programs the file and comes back with the new date.
  EXPECT_TRUE(installation->Simulator().WaitForState("firmware_date", "2026-01-01", std::chrono::seconds(20)));
}

TEST_F(AutoFwDlEndToEndTest, OnATerminalEnterClosesTheDialog) {
  Install();
  installation->AddFile("manifest.xml", Manifest("20260101", "Corvane Brivora 500 series"));
  // The newline answers the prompt; AutoFwDlg::OnOK() in the log shows that the key closed the
  // dialog.
  const ProgramResult result = installation->RunOnTerminal({}, {{"(press Enter)", "\n"}});
  EXPECT_TRUE(result.exited);
  // The bar ran out, the closing text came, then the enabled Close button.
  const std::size_t closing = result.output.find("Thank you for your patience.");
  const std::size_t button = result.output.find("  [ Close ] (press Enter)");
  ASSERT_NE(closing, std::string::npos) << result.output;
  ASSERT_NE(button, std::string::npos) << result.output;
  EXPECT_LT(closing, button);
  EXPECT_THAT(result.output, HasSubstr("] 100%"));
  const std::string log = installation->Log();
  EXPECT_THAT(log, HasSubstr("AutoFwDlg::OnOK()"));
  EXPECT_THAT(log, HasSubstr("AutoFwDl - DisplayDialog - Dialog dismissed with Continue Button. (normal)"));
}

TEST_F(AutoFwDlEndToEndTest, NothingIsSentForEqualFirmwareOrAnUnlistedModel) {
  Install();
  // First the printer's own date, then a newer file for a model it is not: each condition alone
  // must stop the update.
  installation->AddFile("manifest.xml", Manifest("20240603", "Corvane Brivora 500 series"));
  installation->Run({});
  EXPECT_THAT(installation->Log(), HasSubstr("Device FW datecode and File FW datecode equal."));
  installation->AddFile("manifest.xml", Manifest("20260101", "Corvane Brivora 300 series"));
  installation->Run({});
  EXPECT_THAT(installation->Log(), HasSubstr("Model [Corvane Brivora 500 series] not found in manifest."));
  // No event marks a job that is not sent, so half a second is allowed for a stray one to arrive
  // before the list is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_THAT(installation->ReceivedJobs(), IsEmpty());
  EXPECT_THAT(installation->Log(), Not(HasSubstr("SendPrintJob")));
}

TEST_F(AutoFwDlEndToEndTest, ANotReadyStateThatClearsAtTheThirdReading) {
  Install();
  // The first two readings say processing, which the manifest lists as not ready, and the third
  // says ready. The two waits between them must add up to at least 30 seconds.
  ASSERT_TRUE(installation->Simulator().Control("status=processing,processing,ready"));
  installation->AddFile("manifest.xml", Manifest("20260101", "Corvane Brivora 500 series"));
  const auto before = std::chrono::steady_clock::now();
  installation->Run({});
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
  const std::string log = installation->Log();
  EXPECT_THAT(log, HasSubstr("AutoFwDl-message loop : WM_TIMER, nLoops = 1"));
  EXPECT_THAT(log, HasSubstr("AutoFwDl Device eligible for upgrade, indicates Ready, proceeding"));
  ASSERT_TRUE(installation->WaitForJobs(1));
  EXPECT_THAT(installation->ReceivedJobs(), ElementsAre(Firmware()));
}

// Firmware files that carry nothing: an empty file, a FIFO, a device. The
// job ends as for a failed send: nothing reaches the printer, no progress
// dialog tells of an update, and a FIFO does not hold the program.
struct NoFirmwareCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* what;  // "@empty", "@fifo" or a device's path
  const char* line;
};

const NoFirmwareCase kNoFirmwareCases[] = {
    {"Empty", "@empty", "is empty: nothing to send to the printer, exiting."},
    {"Fifo", "@fifo", "fw.rfu] is not a regular file (a FIFO, a device or a socket)"},
    {"Device", "/dev/zero", "fw.rfu] is not a regular file (a FIFO, a device or a socket)"},
};

class NoFirmwareEndToEndTest : public AutoFwDlEndToEndTest, public ::testing::WithParamInterface<NoFirmwareCase> {};

TEST_P(NoFirmwareEndToEndTest, IsAFailedSend) {
  const NoFirmwareCase& c = GetParam();
  Install();
  installation->AddFile("manifest.xml", Manifest("20260101", "Corvane Brivora 500 series"));
  const std::filesystem::path firmware = installation->ProgramFolder() / "firmware" / "fw.rfu";
  // Install has put a real firmware file here; a FIFO or a link cannot be made at a path that
  // exists.
  std::filesystem::remove(firmware);
  // Lives until the test ends, so that it can be asked after the run whether the program waited on
  // it; null in the other cases.
  std::unique_ptr<WatchedFifo> fifo;
  const std::string what = c.what;
  if (what == "@empty") {
    installation->AddFile("firmware/fw.rfu", "");
  } else if (what == "@fifo") {
    fifo = std::make_unique<WatchedFifo>(firmware);
    ASSERT_TRUE(fifo->Made());
  } else {
    // A link puts the device at the manifest's path without the rights that making a device node
    // takes.
    std::filesystem::create_symlink(what, firmware);
  }
  const ProgramResult result = installation->Run({});
  EXPECT_TRUE(result.exited);
  // A failed send does not show in the exit status; the log and the missing dialog texts tell it.
  EXPECT_EQ(result.exitStatus, 0);
  const std::string log = installation->Log();
  EXPECT_THAT(log, HasSubstr(c.line));
  EXPECT_THAT(log, HasSubstr("AutoFwDl-start - SendPrintJob failed"));
  EXPECT_THAT(log, Not(HasSubstr("apparently successful")));
  EXPECT_THAT(result.errors, Not(HasSubstr("Thank you for your patience.")));
  EXPECT_THAT(result.errors, Not(HasSubstr("The firmware in your printer is now being updated.")));
  if (fifo) {
    EXPECT_FALSE(fifo->Released()) << "the program waited for a writer of the FIFO";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_THAT(installation->ReceivedJobs(), IsEmpty());
}

// The lambda names the tests after the case, as in
// Files/NoFirmwareEndToEndTest.IsAFailedSend/Fifo, instead of by index.
INSTANTIATE_TEST_SUITE_P(Files, NoFirmwareEndToEndTest, ::testing::ValuesIn(kNoFirmwareCases),
                         [](const ::testing::TestParamInfo<NoFirmwareCase>& info) { return info.param.name; });

}  // namespace
