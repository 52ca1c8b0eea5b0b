// The print download from end to end: the built program, a registry store,
// the printer simulator on 127.0.0.2 and a private CUPS queue for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>

#include "Installation.h"
#include "platform/mutex/OfdLockMutexes.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// The entries differ in language and page size. The tests expect the matching entries to be sent
// in this order, and the default one only when no other matches. For FRWW on a Letter printer that
// gives fr.prn and letter.prn.
const std::string kManifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<PrintJobs>
  <CustomPrnDl name="Test page">
    <ExitStates><ExitState>jammed</ExitState></ExitStates>
    <WaitStates><WaitState>calibrating</WaitState></WaitStates>
    <DownloadFile language="frww">pages/fr.prn</DownloadFile>
    <DownloadFile language="all" pageSize="A4">pages/a4.prn</DownloadFile>
    <DownloadFile language="ALL" pageSize="Letter">pages/letter.prn</DownloadFile>
    <DownloadFile language="default">pages/default.prn</DownloadFile>
  </CustomPrnDl>
</PrintJobs>
)";

// A test page: PJL around text, with every byte value in it.
std::string Page(const std::string& name) {
  // The name makes each page's bytes distinct, so a test can tell which page arrived.
  std::string page = "\x1B%-12345X@PJL JOB NAME=\"" + name + "\"\r\n";
  // The loop includes the zero byte, so a page must be handled by its length, not as a C string.
  // The counter is an int because an 8-bit one would never reach 256.
  for (int i = 0; i < 256; ++i) page += static_cast<char>(i);
  return page + "\x1B%-12345X";
}

class CustomPrnDlEndToEndTest : public ::testing::Test {
 protected:
  // Tests that need another simulator call Install again, which replaces this installation and its
  // files.
  void SetUp() override { Install(InstallationOptions{}); }

  void Install(const InstallationOptions& options) {
    installation.reset();  // its simulator frees the ports first
    installation = std::make_unique<Installation>(options);
    ASSERT_EQ(installation->Problem(), "");
    installation->WriteNetworkPrinter();
    installation->AddFile("manifest.xml", kManifest);
    // One file for each DownloadFile of the manifest, so a wrong choice arrives as a recognisable
    // page rather than showing up as a missing file.
    for (const char* name : {"fr", "a4", "letter", "default"}) {
      installation->AddFile(std::string("pages/") + name + ".prn", Page(name));
    }
  }

  std::unique_ptr<Installation> installation;
};

TEST_F(CustomPrnDlEndToEndTest, TheMatchingTestPageArrivesByteForByte) {
  const ProgramResult result = installation->Run({});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_THAT(result.errors, HasSubstr("[Corvane Print Test Page]\n  A test page has been sent to your printer."));
  ASSERT_TRUE(installation->WaitForJobs(1));
  // Without -lang only the Letter entry matches: its "ALL" is taken like "all", and a4.prn is for
  // another page size.
  EXPECT_THAT(installation->ReceivedJobs(), ElementsAre(Page("letter")));
  const std::string log = installation->Log();
  EXPECT_THAT(log, HasSubstr("CustomPrnDl -startImpl default pageSize is [Letter]"));
  EXPECT_THAT(log, HasSubstr("CustomPrnDl -startImpl end. SUCCESS."));
}

TEST_F(CustomPrnDlEndToEndTest, LanguageAndDefaultChoices) {
  struct Case {
    std::string lang;
    std::vector<std::string> pages;
  };
  // The argument is upper case and the manifest's frww lower, so the match must ignore case.
  const Case cases[] = {{"FRWW", {Page("fr"), Page("letter")}}};
  for (const Case& c : cases) {
    installation->Run({"-lang", c.lang});
    ASSERT_TRUE(installation->WaitForJobs(static_cast<int>(c.pages.size())));
    EXPECT_EQ(installation->ReceivedJobs(), c.pages);
  }
}

TEST_F(CustomPrnDlEndToEndTest, DefaultPageForAnA4PrinterInAnotherLanguage) {
  InstallationOptions options;
  options.simState = "a4-germany.state";
  Install(options);
  installation->AddFile("manifest.xml", R"(<PrintJobs><CustomPrnDl>
      <DownloadFile language="frww">pages/fr.prn</DownloadFile>
      <DownloadFile language="all" pageSize="Letter">pages/letter.prn</DownloadFile>
      <DownloadFile language="default">pages/default.prn</DownloadFile></CustomPrnDl></PrintJobs>)");
  // Neither the language frww nor the page size Letter fits this run, which leaves the default
  // entry.
  installation->Run({"-lang", "deww"});
  ASSERT_TRUE(installation->WaitForJobs(1));
  EXPECT_THAT(installation->ReceivedJobs(), ElementsAre(Page("default")));
}

TEST_F(CustomPrnDlEndToEndTest, ExitStateSendsNothing) {
  // The manifest lists jammed as an exit state, so the run must end with the failure text and send
  // no page.
  ASSERT_TRUE(installation->Simulator().Control("status=jammed"));
  const ProgramResult result = installation->Run({});
  EXPECT_THAT(result.errors, HasSubstr("Failure to print. Please turn your \n  printer off and then on again."));
  EXPECT_THAT(installation->Log(), HasSubstr("CustomPrnDl -startImpl - ExitState encountered"));
  EXPECT_THAT(installation->ReceivedJobs(), IsEmpty());
}

TEST_F(CustomPrnDlEndToEndTest, AnEmptyTestPageIsAFailureToPrintNotASentPage) {
  // The printer would get no byte of it: the user must not read that a page went out.
  installation->AddFile("pages/letter.prn", "");
  const ProgramResult result = installation->Run({});
  EXPECT_THAT(result.errors, HasSubstr("Failure to print."));
  EXPECT_THAT(result.errors, Not(HasSubstr("A test page has been sent to your printer.")));
  EXPECT_THAT(installation->Log(), HasSubstr("pages/letter.prn] is empty: nothing to send to the printer"));
  EXPECT_THAT(installation->ReceivedJobs(), IsEmpty());
}

TEST_F(CustomPrnDlEndToEndTest, WaitStateSendsAndSaysSo) {
  // Calibrating is a wait state: the page is sent all the same, and only the message differs.
  ASSERT_TRUE(installation->Simulator().Control("status=calibrating"));
  const ProgramResult result = installation->Run({});
  EXPECT_THAT(result.errors, HasSubstr("The test page will print when \n  your device has finished calibration."));
  ASSERT_TRUE(installation->WaitForJobs(1));
  EXPECT_THAT(installation->ReceivedJobs(), ElementsAre(Page("letter")));
}

TEST_F(CustomPrnDlEndToEndTest, AStaleAddressIsReachedThroughTheHostName) {
  // Nothing answers at 127.0.0.3; "localhost" reaches the simulator on 127.0.0.1.
  InstallationOptions options;
  options.simAddress = "127.0.0.1";
  Install(options);
  installation->WriteNetworkPrinter("127.0.0.3", "localhost");
  const ProgramResult result = installation->Run({});
  EXPECT_THAT(result.errors, HasSubstr("A test page has been sent to your printer."));
  EXPECT_THAT(installation->Log(),
              HasSubstr("Downloader- TryToCommunicateWithDevice - ReadXMLFile successful with hostname."));
  ASSERT_TRUE(installation->WaitForJobs(1));
}

TEST_F(CustomPrnDlEndToEndTest, AFirmwareDownloadOfAnotherProcessStopsIt) {
  // Another process of the user holds the firmware download mutex.
  int report[2];
  // The child reports through the pipe once it has tried to take the mutex; starting the program
  // earlier would be a race.
  ASSERT_EQ(::pipe(report), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  // The child must not return from here, or it would go on running the tests as a second copy. It
  // pauses with the mutex object alive until it is killed.
  if (holder == 0) {
    platform::OfdLockMutexes mutexes;
    const char created = mutexes.Create("FWLOC_DNLD_MUTEX") == platform::MutexCreateResult::Created ? 'y' : 'n';
    (void)!::write(report[1], &created, 1);
    for (;;) ::pause();
  }
  ::close(report[1]);
  // With this process's write end closed, read returns 0 if the child dies silently; created then
  // stays 0 and the program is not run.
  char created = 0;
  EXPECT_EQ(::read(report[0], &created, 1), 1);
  ::close(report[0]);
  const ProgramResult result = created == 'y' ? installation->Run({}) : ProgramResult{};
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // Asserted only after the child has been killed and reaped, because a failing ASSERT returns at
  // once and would leave it running.
  ASSERT_EQ(created, 'y');
  EXPECT_THAT(result.errors, HasSubstr("Please allow the printer update to finish before printing a test page."));
  const std::string log = installation->Log();
  EXPECT_THAT(log, HasSubstr("CustomPrnDl -startImpl FWLOC_DNLD_MUTEX mutex exists. Exit."));
  EXPECT_THAT(log, Not(HasSubstr("GetRegistryString")));
  EXPECT_THAT(installation->ReceivedJobs(), IsEmpty());
}

TEST_F(CustomPrnDlEndToEndTest, UiTestingShowsTheSevenMessagesAndTheSuccessOnly) {
  const ProgramResult result = installation->Run({"-mode", "UI_TESTING"});
  std::size_t boxes = 0;
  // The search goes on one character past the last title found, so each box counts once: seven
  // messages and the success make 8.
  for (std::size_t at = result.errors.find("[Corvane Print Test Page]"); at != std::string::npos;
       at = result.errors.find("[Corvane Print Test Page]", at + 1)) {
    ++boxes;
  }
  EXPECT_EQ(boxes, 8u);
  // The log, the job count and the simulator's own output must agree that the printer was not
  // contacted.
  EXPECT_THAT(installation->Log(), Not(HasSubstr("ReadXMLFile")));
  EXPECT_EQ(installation->Simulator().State()["jobs"], "0");
  EXPECT_THAT(installation->Simulator().Output(), Not(HasSubstr("GET /DevMgmt")));
}

}  // namespace
