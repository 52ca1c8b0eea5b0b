// The automatic firmware update against the platform doubles, on the
// virtual clock.
#include "jobs/autofwdl/AutoFwDl.h"

#include <gmock/gmock.h>

#include "tests/support/printer/FileConnection.h"
#include "tests/support/printer/PrinterDocumentTexts.h"

#include "DeliveryFixture.h"
#include "tests/support/platform/system/WatchedFifo.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using platform::Message;
using platform::MessageType;

namespace {

// Builds a manifest section with two firmware entries. The first belongs to another model, and the
// second names the usual test printer only after a comma, so a match has to pass over an entry and
// split the model list. A status of "processing" counts as not ready, and busytime is in minutes.
std::string Section(const std::string& version = "20260101", const std::string& busytime = "2.5") {
  return "<AutoFwDl name=\"fw\"><NotReadyStates><NotReadyState>processing</NotReadyState></NotReadyStates>"
         "<DownloadFile version=\"" + version + "\" busytime=\"" + busytime +
         "\" models=\"Other model\">other.rfu</DownloadFile>"
         "<DownloadFile version=\"" + version + "\" busytime=\"" + busytime +
         "\" models=\"Corvane Brivora 520 series, Corvane Brivora 500 series\">fw.rfu</DownloadFile></AutoFwDl>";
}

// The DATECODE comment equals the default version and is what gets read when the manifest has
// none. The control bytes at the end let the comparison show that the file is sent byte for byte.
const std::string kFirmware = "@PJL COMMENT DATECODE=20260101\r\nfirmware bytes\x01\x02\x03";

// Runs the whole update job against one application and one virtual clock. A run reads the
// configuration document, compares firmware dates, polls the status document until the printer is
// ready, sends the file and shows the dialog, so HTTP answers have to be queued with the
// configuration first and the statuses after it.
class AutoFwDlTest : public DeliveryFixture {
 protected:
  AutoFwDlTest() {
    fake.WriteRegistry(kNetworkPrinterRegistry);
    fake.spooler.SetPrinters({"Brivora"});
    File("fw.rfu", kFirmware);
    // The user closes the dialog whenever it shows.
    fake.loop.CallAt(3'600'000, [this] {
      if (!fake.ui.dialogs.empty()) {
        fake.loop.PostMessage(Message{MessageType::Command, fake.ui.dialogs.back()->window, 1, false});
      }
    });
  }
  // The job lives only for this call, so its destructor has run before a test checks the log or
  // the inhibitors.
  bool Run(const std::string& section) {
    AutoFwDl job(app);
    return job.start(section);
  }
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent;
    // Built from the iterator range, so a zero byte in the data would not cut the string short.
    for (const auto& job : fake.spooler.FinishedJobs()) sent.emplace_back(job.data.begin(), job.data.end());
    return sent;
  }
};

TEST_F(AutoFwDlTest, OlderFirmwareIsReplacedAndTheDialogFollows) {
  // The date loses its dashes before the comparison: 2024-06-03 becomes 20240603, which is older
  // than 20260101.
  fake.http.AnswerOk(ConfigDocument("Corvane Brivora 500 series", "2024-06-03"));
  fake.http.AnswerOk(StatusDocument("ready"));
  EXPECT_FALSE(Run(Section()));  // DisplayDialog always answers false
  EXPECT_THAT(Sent(), ElementsAre(kFirmware));
  EXPECT_EQ(fake.spooler.FinishedJobs()[0].documentName, "Corvane Printer Update");
  ASSERT_EQ(fake.ui.dialogs.size(), 1u);
  const auto lines = fake.LogLines();
  EXPECT_THAT(lines, Contains("AutoFwDl- EvaluateProductInformation - Product info found in manifest: model Corvane "
                              "Brivora 500 series, fw filename fw.rfu, busy time 2.5, and new version 20260101"));
  EXPECT_THAT(lines, Contains("Downloader- GetFWDateCodes - Device FW datecode older than File FW datecode."));
  EXPECT_THAT(lines, Contains("AutoFwDl Device eligible for upgrade, indicates Ready, proceeding"));
  // 2.5 minutes of busy time from the manifest arrive in the dialog as 150 seconds.
  EXPECT_THAT(lines, Contains("AutoFwDlg::setParameters model[Corvane Brivora 500 series] displayMode[1] programming "
                              "time(sec)[150] calibration time(sec) [0]"));
  EXPECT_THAT(lines, Contains("AutoFwDl - DisplayDialog - Dialog dismissed with Continue Button. (normal)"));
  // The machine was kept from shutting down from the sending until the bar completed.
  ASSERT_EQ(fake.session.inhibitRequests.size(), 1u);
  EXPECT_EQ(fake.session.inhibitRequests[0].why, "Printer firmware update in progress");
  EXPECT_EQ(fake.session.InhibitorsHeld(), 0);
}

// Every case ends while the configuration is being judged, so one answer is queued for each and no
// status is needed. Model and date must both be present, the model must be in the manifest, and
// the printer's date must be older; equal is not enough.
TEST_F(AutoFwDlTest, NothingIsSentWhenTheFirmwareIsNotOlder) {
  struct Case {
    std::string model, date, line;
  };
  const Case cases[] = {
      {"Corvane Brivora 500 series", "2026-01-01", "Device FW datecode and File FW datecode equal."},
      {"Corvane Brivora 500 series", "20270101", "Device FW datecode newer than File FW datecode."},
      {"Corvane Brivora 900 series", "2020-01-01",
       "AutoFwDl-EvaluateProductInformation - Model [Corvane Brivora 900 series] not found in manifest."},
      {"", "2020-01-01", "AutoFwDl-EvaluateProductInformation - Null product name, cannot proceed."},
      {"Corvane Brivora 500 series", "", "AutoFwDl-EvaluateProductInformation - Null date, cannot proceed."},
      {"Corvane Brivora 500 series", "2020-1-1", "Either Product datecode or the new datecode is not 8 chars long."},
  };
  for (const Case& c : cases) {
    fake.http.AnswerOk(ConfigDocument(c.model, c.date));
    EXPECT_FALSE(Run(Section()));
    EXPECT_THAT(fake.LogLines(), Contains(HasSubstr(c.line)));
    // The log grows over all cases; checking its last line ties the result to the run just made.
    EXPECT_THAT(fake.LogLines().back(), HasSubstr("AutoFwDl-start - EvaluateProductInformation failed"));
  }
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_TRUE(fake.ui.dialogs.empty());
}

// With no version in the manifest, the date comes from the DATECODE comment in fw.rfu, 20260101,
// and the printer's 2024 firmware is still found to be older.
TEST_F(AutoFwDlTest, AnEmptyVersionIsReadFromTheFirmwareFile) {
  fake.http.AnswerOk(ConfigDocument("Corvane Brivora 500 series", "2024-06-03"));
  fake.http.AnswerOk(StatusDocument("ready"));
  Run(Section(""));
  EXPECT_THAT(Sent(), ElementsAre(kFirmware));
}

// The status is read once at the start and then every 15 seconds, 21 more times: 21 x 15000 =
// 315000 ms. With the configuration that makes 23 requests. Thirty statuses are queued so that the
// limit ends the wait and not a lack of answers.
TEST_F(AutoFwDlTest, APrinterThatStaysBusyIsReadTwentyTwoTimes) {
  fake.http.AnswerOk(ConfigDocument("Corvane Brivora 500 series", "2024-06-03"));
  for (int i = 0; i < 30; ++i) fake.http.AnswerOk(StatusDocument("processing"));
  Run(Section());
  EXPECT_EQ(fake.http.Requests().size(), 1u + 22u);
  EXPECT_EQ(fake.loop.Elapsed(), 315000u);
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDl-message loop : WM_TIMER, nLoops = 20"));
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDl Device eligible for upgrade, but indicates not Ready, no action taken"));
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(AutoFwDlTest, ReadyAtTheThirdReading) {
  fake.http.AnswerOk(ConfigDocument("Corvane Brivora 500 series", "2024-06-03"));
  fake.http.AnswerOk(StatusDocument("processing"));
  fake.http.AnswerOk(StatusDocument("processing"));
  fake.http.AnswerOk(StatusDocument("ready"));
  // The third reading falls at 2 x 15000 = 30000 ms, so one millisecond later the job must be
  // finished. It is registered before Run because the clock only advances inside it.
  fake.loop.CallAt(30001, [this] { EXPECT_EQ(fake.spooler.FinishedJobs().size(), 1u); });
  Run(Section());
  EXPECT_THAT(Sent(), ElementsAre(kFirmware));
}

TEST_F(AutoFwDlTest, TheEndOfTheSessionDuringTheWaitSendsNothing) {
  fake.http.AnswerOk(ConfigDocument("Corvane Brivora 500 series", "2024-06-03"));
  for (int i = 0; i < 5; ++i) fake.http.AnswerOk(StatusDocument("processing"));
  // At 20000 ms the job is waiting between its second reading, at 15000, and its third, at 30000.
  // The remaining answers are never turned into a print job.
  fake.loop.PostAt(20000, Message{MessageType::QueryEndSession, platform::kBroadcastWindow, 0, false});
  Run(Section());
  EXPECT_TRUE(app.rebootRequested);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDl:: WM_QUERYENDSESSION, trying to stall reboot"));
}

// For a file connection a failed printer lookup is logged but does not stop the job, and the
// dialog appears although nothing was spooled.
TEST_F(AutoFwDlTest, FileConnectionGoesOnWithoutASpoolerPrinter) {
  fake.WriteRegistry(kFileConnectionRegistry);
  {
    // The documents are read from the current folder under their own names, so the folder has to
    // stay in force until Run has returned.
    const ScopedCurrentFolder inFolder(folder);
    File("ProductConfigDyn.xml", ConfigDocument("Corvane Brivora 500 series", "2024-06-03"));
    File("ProductStatusDyn.xml", StatusDocument("ready"));
    // A busy time of 0.05 minutes is 3 seconds.
    Run(Section("20260101", "0.05"));
  }
  EXPECT_THAT(fake.LogLines(), Contains("AutoFwDl-start - EnumeratePrinters failed"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - SendPrintJob - eIoType File. Return"));
  EXPECT_EQ(fake.ui.dialogs.size(), 1u);
  EXPECT_THAT(Sent(), IsEmpty());
}

// Each stop is recognised by the last log line, since all of them return false just as a full run
// does.
TEST_F(AutoFwDlTest, EarlyStops) {
  EXPECT_FALSE(Run("<AutoFwDl>"));
  EXPECT_EQ(fake.LogLines().back(), "AutoFwDl-start - Loading of XML buffer failed.");
  // Differs from the registry's "Brivora" only in case, which is enough for the printer not to be
  // found.
  fake.spooler.SetPrinters({"brivora"});
  EXPECT_FALSE(Run(Section()));
  EXPECT_EQ(fake.LogLines().back(), "AutoFwDl-start - EnumeratePrinters failed");
  // The spooler still has the wrong name, so the registry message shows that the registry is read
  // before the printers are looked up.
  fake.WriteRegistry("");
  EXPECT_FALSE(Run(Section()));
  EXPECT_EQ(fake.LogLines().back(), "AutoFwDl-start - ReadRegistryEntries failed");
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("SendPrintJob"))));
}

// The inhibitor is taken before sending and normally held until the progress bar completes. A
// failed write never gets to the dialog, so it has to be released on this path separately.
TEST_F(AutoFwDlTest, ASendingThatFailsReleasesTheInhibitor) {
  fake.http.AnswerOk(ConfigDocument("Corvane Brivora 500 series", "2024-06-03"));
  fake.http.AnswerOk(StatusDocument("ready"));
  fake.spooler.FailAt(platform::RecordingSpooler::Step::Write);
  EXPECT_FALSE(Run(Section()));
  EXPECT_EQ(fake.LogLines().back(), "AutoFwDl-start - SendPrintJob failed");
  EXPECT_EQ(fake.session.InhibitorsHeld(), 0);
  EXPECT_TRUE(fake.ui.dialogs.empty());
}

// Firmware files that carry nothing to send: the job fails as for a failed
// send, with no progress dialog telling of an update, and the machine may
// shut down again. A FIFO is refused without waiting for a writer.
struct NoFirmwareCase {
  const char* name;
  const char* what;  // the file's bytes, "@fifo" or "@folder"
  const char* line;
};

const NoFirmwareCase kNoFirmwareCases[] = {
    {"Empty", "", "is empty: nothing to send to the printer, exiting."},
    {"Fifo", "@fifo", "] is not a regular file (a FIFO, a device or a socket)"},
    {"Folder", "@folder", "] is a folder, not a file"},
};

class NoFirmwareTest : public AutoFwDlTest, public ::testing::WithParamInterface<NoFirmwareCase> {};

TEST_P(NoFirmwareTest, IsAFailedSendWithoutTheDialog) {
  const NoFirmwareCase& c = GetParam();
  if (std::string(c.what) == "@fifo" && !WatchedFifo::kAvailable) GTEST_SKIP() << "no FIFOs on this system";
  std::filesystem::remove(folder / "fw.rfu");
  std::unique_ptr<WatchedFifo> fifo;
  if (std::string(c.what) == "@fifo") {
    fifo = std::make_unique<WatchedFifo>(folder / "fw.rfu");
    ASSERT_TRUE(fifo->Made());
  } else if (std::string(c.what) == "@folder") {
    std::filesystem::create_directory(folder / "fw.rfu");
  } else {
    File("fw.rfu", c.what);
  }
  fake.http.AnswerOk(ConfigDocument("Corvane Brivora 500 series", "2024-06-03"));
  fake.http.AnswerOk(StatusDocument("ready"));
  EXPECT_FALSE(Run(Section()));
  EXPECT_THAT(fake.LogLines(), Contains(HasSubstr(c.line)));
  EXPECT_EQ(fake.LogLines().back(), "AutoFwDl-start - SendPrintJob failed");
  EXPECT_TRUE(fake.spooler.FinishedJobs().empty());
  EXPECT_THAT(fake.LogLines(), Not(Contains("Downloader: RawDataToPrinter()")));
  EXPECT_TRUE(fake.ui.dialogs.empty());
  EXPECT_EQ(fake.session.InhibitorsHeld(), 0);
  if (fifo) {
    EXPECT_FALSE(fifo->Released()) << "the job waited for a writer of the FIFO";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, NoFirmwareTest, ::testing::ValuesIn(kNoFirmwareCases),
                         [](const ::testing::TestParamInfo<NoFirmwareCase>& info) { return info.param.name; });

}  // namespace
