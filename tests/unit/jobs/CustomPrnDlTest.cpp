// The custom print download against the platform doubles.
#include "jobs/customprndl/CustomPrnDl.h"

#include <gmock/gmock.h>

#include "tests/support/printer/FileConnection.h"
#include "tests/support/printer/PrinterDocumentTexts.h"

#include "DeliveryFixture.h"
#include "platform/text/TextConversion.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// A complete network entry; the hardware address must be there or the registry read fails before
// the printer is contacted.
const char kRegistry[] =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\corvanep]\r\n\"Port\"=\"IP_10.0.0.5\"\r\n\"PrinterName\"=\"Brivora\"\r\n"
    "\"ConnectionType\"=\"network\"\r\n\"IPAddress\"=\"10.0.0.5\"\r\n\"Hostname\"=\"brivora.local\"\r\n"
    "\"MACAddress\"=\"0012A9B3C4D5\"\r\n";

// The entries cover each kind of match: a language with no page size, any language with a page
// size in two spellings, and a default. "jammed" is listed both as an exit and as a wait state to
// show which list wins. The mode attribute is written only when a mode is given.
std::string Section(const std::string& mode = "") {
  return "<CustomPrnDl name=\"Test page\"" + (mode.empty() ? std::string() : " mode=\"" + mode + "\"") +
         "><ExitStates><ExitState>jammed</ExitState></ExitStates>"
         "<WaitStates><WaitState>calibrating</WaitState><WaitState>jammed</WaitState></WaitStates>"
         "<DownloadFile language=\"frww\">fr.prn</DownloadFile>"
         "<DownloadFile language=\"ALL\" pageSize=\"A4\">a4.prn</DownloadFile>"
         "<DownloadFile language=\"all\" pageSize=\"Letter\">letter.prn</DownloadFile>"
         "<DownloadFile language=\"default\">default.prn</DownloadFile></CustomPrnDl>";
}

// Runs the test page job from start to finish and judges it mostly by the message boxes, because
// each outcome ends in a box. The job reads the paper size, picks the files for language and size,
// reads the printer's state and then sends, refuses or sends with a different message.
class CustomPrnDlTest : public DeliveryFixture {
 protected:
  CustomPrnDlTest() {
    fake.WriteRegistry(kRegistry);
    fake.spooler.SetPrinters({"Brivora"});
    // Each file contains its own name, so the data sent shows which file was chosen.
    for (const char* name : {"fr.prn", "a4.prn", "letter.prn", "default.prn"}) File(name, std::string("PAGE ") + name);
  }

  // Runs the job; returns the texts of the boxes shown.
  std::vector<std::string> Run(const std::string& section, std::vector<std::string> arguments = {"downloader"}) {
    CDownloaderApp job_app(fake.services, std::move(arguments));
    job_app.InitInstance();
    {
      // The inner block destroys the job before ExitInstance is called and before the log is
      // checked for its destructor line.
      CustomPrnDl job(job_app);
      result = job.start(section);
    }
    job_app.ExitInstance();
    std::vector<std::string> texts;
    for (const auto& box : fake.ui.boxes) texts.push_back(box.text);
    return texts;
  }
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent;
    for (const auto& job : fake.spooler.FinishedJobs()) sent.emplace_back(job.data.begin(), job.data.end());
    return sent;
  }
  // The order is fixed: the job asks for the media document first, and the answers are handed out
  // in the order they were queued.
  void Printer(const std::string& media, const std::string& status) {
    fake.http.AnswerOk(MediaDocument(media));
    fake.http.AnswerOk(StatusDocument(status));
  }

  // What start() returned in the latest Run, kept here because Run itself returns the box texts.
  bool result = false;
};

// Without a -lang argument the language is enww. No entry names it, so the page comes from the
// "all" entry for Letter, and the default is not added.
TEST_F(CustomPrnDlTest, ReadyPrinterGetsTheMatchingPages) {
  Printer("Letter", "ready");
  EXPECT_THAT(Run(Section()), ElementsAre("A test page has been sent to your printer."));
  EXPECT_TRUE(result);
  EXPECT_THAT(Sent(), ElementsAre("PAGE letter.prn"));
  EXPECT_EQ(fake.ui.boxes[0].caption, "Corvane Print Test Page");
  EXPECT_EQ(fake.spooler.FinishedJobs()[0].documentName, "Test Page");
  const auto lines = fake.LogLines();
  EXPECT_THAT(lines, Contains("CustomPrnDl ********  CustomPrnDl startImpl  *******"));
  EXPECT_THAT(lines, Contains("MediaDyn parsing results: MediaSizeName [Letter]"));
  EXPECT_THAT(lines, Contains("CustomPrnDl -startImpl default pageSize is [Letter]"));
  EXPECT_THAT(lines, Contains("CustomPrnDl-DetermineDownloadFiles - language[enww] defaultPaperSize[Letter]"));
  EXPECT_THAT(lines, Contains("CustomPrnDl -startImpl - Device state [ready]"));
  EXPECT_THAT(lines, Contains("CustomPrnDl -startImpl end. SUCCESS."));
  EXPECT_THAT(lines, Contains("CustomPrnDl -showErrorMsg - errorCode 0, mode ."));
  EXPECT_THAT(lines, Contains("CustomPrnDl -Destructor"));
  // The mutex is still listed as held after the job has been destroyed and the application has
  // exited.
  EXPECT_THAT(fake.mutexes.heldHere, Contains("CUSTOMPRN_MUTEX"));
}

// Languages compare without case, and an entry without a page size fits any size, so FRWW with A4
// gets both fr.prn and a4.prn. The default is used only when nothing else matches, as for deww
// with Tabloid.
TEST_F(CustomPrnDlTest, LanguageAndPageSizeChoice) {
  struct Case {
    std::string lang, media;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"enww", "A4", {"a4.prn"}},
      {"FRWW", "A4", {"fr.prn", "a4.prn"}},
      {"frww", "a4", {"fr.prn"}},  // the page size compares with case
      {"deww", "Tabloid", {"default.prn"}},
  };
  for (const Case& c : cases) {
    // Each case needs its own platform and application because the language is passed on the
    // command line as well as to the method.
    FakePlatform local;
    local.system.executablePath = fake.system.executablePath;
    CDownloaderApp localApp(local.services, {"downloader", "-lang", c.lang});
    localApp.InitInstance();
    CustomPrnDl job(localApp);
    ASSERT_TRUE(job.startImpl(Section("UI_TESTING")) == 0);  // loads the section without the printer
    EXPECT_EQ(job.DetermineDownloadFiles(c.lang, c.media), true);
    EXPECT_EQ(job.FilesToSend(), c.files) << c.lang << " " << c.media;
  }
  // Nothing for the language and no default: nothing to send.
  FakePlatform local;
  CDownloaderApp localApp(local.services, {"downloader"});
  localApp.InitInstance();
  CustomPrnDl job(localApp);
  // The only entry is for frww and there is no default, so enww ends with an empty list, which is
  // reported as a failure.
  job.startImpl("<CustomPrnDl mode=\"UI_TESTING\"><DownloadFile language=\"frww\">fr.prn</DownloadFile></CustomPrnDl>");
  EXPECT_FALSE(job.DetermineDownloadFiles("enww", "A4"));
  EXPECT_THAT(local.LogLines(), Contains("CustomPrnDl-DetermineDownloadFiles - List of Download Files is empty."));
}

// An exit state prevents sending. A wait state does not: the file goes out at once and only the
// message differs, telling the user that the page will print later.
TEST_F(CustomPrnDlTest, PrinterStates) {
  struct Case {
    std::string status;
    std::string message;
    std::size_t sent;
  };
  const Case cases[] = {
      {"jammed", "Failure to print. Please turn your \n\rprinter off and then on again.", 0},  // exit wins over wait
      {"calibrating", "The test page will print when \n\ryour device has finished calibration.", 1},
  };
  for (const Case& c : cases) {
    fake.ui.boxes.clear();
    // Finished jobs cannot be told apart by case, so each case counts only those added since this
    // point.
    const std::size_t before = fake.spooler.FinishedJobs().size();
    Printer("Letter", c.status);
    EXPECT_THAT(Run(Section()), ElementsAre(c.message)) << c.status;
    EXPECT_EQ(fake.spooler.FinishedJobs().size() - before, c.sent) << c.status;
  }
}

// This mutex is checked before anything else is done: the registry is not read, the printer is not
// contacted and the job's own mutex is not taken.
TEST_F(CustomPrnDlTest, FirmwareDownloadInProgressStopsEverything) {
  fake.mutexes.heldElsewhere.insert("FWLOC_DNLD_MUTEX");
  EXPECT_THAT(Run(Section()), ElementsAre("Please allow the printer update to finish before printing a test page."));
  EXPECT_THAT(fake.LogLines(), Contains("CustomPrnDl -startImpl FWLOC_DNLD_MUTEX mutex exists. Exit."));
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("GetRegistryString"))));
  EXPECT_TRUE(fake.http.Connects().empty());
  EXPECT_THAT(fake.mutexes.heldHere, IsEmpty());
}

// The job's own mutex being held elsewhere is only logged, unlike the firmware one, and the page
// is still sent.
TEST_F(CustomPrnDlTest, AnotherPrintDownloadDoesNotStopThisOne) {
  fake.mutexes.heldElsewhere.insert("CUSTOMPRN_MUTEX");
  Printer("Letter", "ready");
  EXPECT_THAT(Run(Section()), ElementsAre("A test page has been sent to your printer."));
  EXPECT_THAT(fake.LogLines(), Contains("CustomPrnDl -startImpl CUSTOMPRN_MUTEX mutex exists. Continue."));
}

// Here the mode comes from the command line, while other tests set it in the section. All messages
// are shown in a fixed order without opening a mutex, reading the registry or connecting.
TEST_F(CustomPrnDlTest, UiTestingShowsEveryMessageAndTouchesNothing) {
  const auto texts = Run(Section(), {"downloader", "-mode", "UI_TESTING"});
  // An assertion, since the checks below index up to 7 and must not run on a shorter list.
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[0], "Please allow the printer update to finish before printing a test page.");
  EXPECT_EQ(texts[1], "Failure to print. Please turn your \n\rprinter off and then on again.");
  EXPECT_EQ(texts[2], "Unable to communicate with printer.\n\nVerify the printer is turned on\n\rand the USB cable is "
                      "plugged in.");
  EXPECT_EQ(texts[3], "Failure to print. Please try again.\n\nIf this problem persists, please turn your PC off and "
                      "then on again.");
  EXPECT_EQ(texts[4], "Unable to find the printer on the network.\n\nVerify the printer is turned on\n\rand the "
                      "network cable is plugged in.");
  EXPECT_EQ(texts[5], "The test page will print when \n\ryour device has finished calibration.");
  // Two different outcomes share this text, so the box alone does not tell them apart.
  EXPECT_EQ(texts[6], texts[3]);
  EXPECT_EQ(texts[7], "A test page has been sent to your printer.");
  EXPECT_TRUE(fake.http.Connects().empty());
  EXPECT_TRUE(fake.mutexes.openCalls.empty());
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("GetRegistryString"))));
}

// Several causes end in the same box, and the numbers beside the checks are the error codes behind
// it. Each block clears the boxes and undoes its own setting, so that only one thing is wrong at a
// time.
TEST_F(CustomPrnDlTest, FailuresAndTheirMessages) {
  const std::string tryAgain =
      "Failure to print. Please try again.\n\nIf this problem persists, please turn your PC off and then on again.";
  {
    fake.mutexes.failOpen = true;
    EXPECT_THAT(Run(Section()), ElementsAre(tryAgain));  // 16
    fake.mutexes.failOpen = false;
  }
  {
    fake.ui.boxes.clear();
    fake.WriteRegistry("");
    EXPECT_THAT(Run(Section()), ElementsAre(tryAgain));  // 3
    EXPECT_THAT(fake.LogLines(), Contains("CustomPrnDl -startImpl - ReadRegistryEntries failed"));
    fake.WriteRegistry(kRegistry);
  }
  {
    fake.ui.boxes.clear();
    // The lookup compares with case, so this printer is not the "Brivora" of the registry.
    fake.spooler.SetPrinters({"brivora"});
    EXPECT_THAT(Run(Section()), ElementsAre(tryAgain));  // 4
    EXPECT_THAT(fake.LogLines(), Contains("CustomPrnDl -startImpl - EnumeratePrinters failed"));
    fake.spooler.SetPrinters({"Brivora"});
  }
  {
    fake.ui.boxes.clear();
    EXPECT_THAT(Run("<CustomPrnDl"), ElementsAre(tryAgain));  // 2
  }
  {
    fake.ui.boxes.clear();
    // This block gets as far as the printer and needs its answers. A failure while sending has a
    // different message from the earlier ones, asking to restart the printer and not to try again.
    Printer("Letter", "ready");
    fake.spooler.FailAt(platform::RecordingSpooler::Step::StartDoc);
    EXPECT_THAT(Run(Section()), ElementsAre("Failure to print. Please turn your \n\rprinter off and then on again."));
    EXPECT_THAT(fake.LogLines(), Contains("CustomPrnDl-DownloadFileToPrinter - SendPrintJob failed"));
  }
}

TEST_F(CustomPrnDlTest, APageTheQueueKeepsIsAFailureToPrint) {
  // A paused queue would print the page whenever it is resumed.
  platform::SpoolStatus paused;
  paused.queue = platform::SpoolStatus::Queue::Stopped;
  paused.queueReasons = {"paused"};
  fake.spooler.AnswerStatus({paused});
  Printer("Letter", "ready");
  EXPECT_THAT(Run(Section()), ElementsAre("Failure to print. Please turn your \n\rprinter off and then on again."));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - RawDataToPrinter: the queue takes no job now [queue stopped (paused)]"));
  EXPECT_THAT(fake.LogLines(), Contains("CustomPrnDl-DownloadFileToPrinter - SendPrintJob failed"));
  EXPECT_TRUE(fake.spooler.FinishedJobs().empty());
}

TEST_F(CustomPrnDlTest, StatusNotReadAndPrinterGone) {
  fake.http.AnswerOk(MediaDocument("Letter"));
  // The media document was read, so the printer was reachable a moment before; failing to read its
  // state then gives the message about restarting the printer.
  fake.http.AnswerFailure(platform::HttpResponse::Failure::Send, 7, "refused");
  EXPECT_THAT(Run(Section()), ElementsAre("Failure to print. Please turn your \n\rprinter off and then on again."));
  EXPECT_THAT(fake.LogLines(), Contains("CustomPrnDl -startImpl - ReadXMLFile ProductStatusDyn failed"));

  // Nowhere to be found, not even by hardware address: code 13.
  fake.ui.boxes.clear();
  // The stored address and the host name both fail, and no devices are set up for discovery, so
  // the media read ends with 13. That code is passed on to the message unchanged.
  for (int i = 0; i < 3; ++i) fake.http.AnswerFailure(platform::HttpResponse::Failure::Send, 7, "refused");
  EXPECT_THAT(Run(Section()), ElementsAre(HasSubstr("Failure to print. Please try again.")));
  EXPECT_THAT(fake.LogLines(), Contains("CustomPrnDl -showErrorMsg - errorCode 13, mode ."));
}

// A file connection counts as success and shows the usual message although the spooler receives
// nothing.
TEST_F(CustomPrnDlTest, FileConnectionReadsDocumentsFromTheCurrentFolderAndSendsNothing) {
  fake.WriteRegistry(kFileConnectionRegistry);
  // Declared outside the block so that the checks can run after the current folder has been left.
  std::vector<std::string> texts;
  {
    const ScopedCurrentFolder inFolder(folder);
    File("MediaDyn.xml", MediaDocument("A4"));
    File("ProductStatusDyn.xml", StatusDocument("ready"));
    texts = Run(Section());
  }
  EXPECT_THAT(texts, ElementsAre("A test page has been sent to your printer."));
  EXPECT_TRUE(fake.spooler.FinishedJobs().empty());
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - SendPrintJob - eIoType File. Return"));
}

}  // namespace
