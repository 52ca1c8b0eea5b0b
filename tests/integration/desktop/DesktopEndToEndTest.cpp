// The program's dialogs in real windows on a private X server with a window
// manager: the progress dialog of a firmware update from start to finish,
// the printer selection and the language and location dialog, driven by
// synthetic input through the X server (the XTEST extension, as xdotool
// sends it). Screenshots of the whole screen, frames and all, go to
// <build>/screenshots/desktop-*.png.
#include <gmock/gmock.h>

#include <QScreen>
#include <QWidget>
#include <future>
#include <memory>
#include <thread>

#include "DesktopEnvironment.h"
#include "Installation.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr char kTitle[] = "Corvane Printer Update";

std::string FwLocDlManifest(const std::string& mode, const std::string& dateCode) {
  return R"(<?xml version="1.0"?>
<PrintJobs>
  <FwLocDl name="Language and firmware" printerFamily="Corvane Brivora 500" driverName="Corvane Brivora 500 PCL"
           mode=")" +
         mode + R"(">
    <Download rebootTime="1" calibrationTime="0" models="Corvane Brivora 500 series">
      <Firmware programmingTime="1" dateCode=")" +
         dateCode + R"(" fileName="fw.rfu"/>
    </Download>
  </FwLocDl>
</PrintJobs>
)";
}

std::string AutoFwDlManifest() {
  return R"(<?xml version="1.0"?>
<PrintJobs>
  <AutoFwDl name="Brivora firmware">
    <NotReadyStates><NotReadyState>processing</NotReadyState></NotReadyStates>
    <DownloadFile ready="true" version="20260101" busytime="0.05" models="Corvane Brivora 500 series">fw.rfu</DownloadFile>
  </AutoFwDl>
</PrintJobs>
)";
}

class DesktopEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Desktop().server->Problem().empty())
      GTEST_SKIP() << "no X server for real windows: " << Desktop().server->Problem();
    installation = std::make_unique<Installation>();
    ASSERT_EQ(installation->Problem(), "");
    installation->WriteNetworkPrinter();
    installation->AddDataFile("fw.rfu", "printer/firmware-20260101.rfu");
  }

  test_support::XvfbServer& X() { return *Desktop().server; }

  // The program on the X server, while the test goes on.
  std::future<ProgramResult> Start(const std::vector<std::string>& arguments = {}) {
    return std::async(std::launch::async, [this, arguments] {
      return installation->Run(arguments, {{"DISPLAY", X().Display()}, {"DOWNLOADER_UI", "qt"}});
    });
  }
  // Types keys into the window, as a person at the keyboard would.
  void Type(unsigned long window, const std::string& keys) {
    X().Tool("xdotool", {"windowactivate", "--sync", std::to_string(window)});
    X().Tool("xdotool", {"key", "--clearmodifiers", keys});
  }
  bool WaitForLog(const std::string& line, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (installation->Log().find(line) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

  std::unique_ptr<Installation> installation;
};

TEST_F(DesktopEndToEndTest, FirmwareUpdateInTheProgressWindow) {
  installation->AddFile("manifest.xml", AutoFwDlManifest());
  std::future<ProgramResult> run = Start();
  const unsigned long window = X().WaitForWindow(kTitle);
  ASSERT_NE(window, 0u) << installation->Log();
  Screenshot("progress-running");
  // No close box: the window manager offers no way to close it.
  if (X().HasWindowManager()) {
    const std::string actions = X().Property(window, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_THAT(actions, HasSubstr("_NET_WM_ACTION_MOVE"));
    EXPECT_THAT(actions, Not(HasSubstr("_NET_WM_ACTION_CLOSE")));
  }
  // The bar runs through the programming time; then the printer has the file.
  ASSERT_TRUE(installation->WaitForJobs(1));
  ASSERT_TRUE(WaitForLog("AutoFwDlg::OnTimer(), progressbar complete"));
  Screenshot("progress-complete");
  Type(window, "Return");
  const ProgramResult result = run.get();
  EXPECT_TRUE(result.exited);
  EXPECT_THAT(installation->Log(), HasSubstr("AutoFwDl - DisplayDialog - Dialog dismissed with Continue Button. (normal)"));
  EXPECT_TRUE(installation->Simulator().WaitForState("firmware_date", "2026-01-01", std::chrono::seconds(20)));
}

TEST_F(DesktopEndToEndTest, PrinterSelectionInItsWindow) {
  installation->AddFile("manifest.xml", FwLocDlManifest("STANDALONE", "20240603"));
  std::future<ProgramResult> run = Start();
  const unsigned long window = X().WaitForWindow(kTitle);
  ASSERT_NE(window, 0u) << installation->Log();
  Screenshot("selection");
  Type(window, "Escape");
  EXPECT_TRUE(run.get().exited);
  EXPECT_THAT(installation->Log(),
              HasSubstr("Downloader- GetSelectedPrinterData - the user pressed Cancel on the Select Device dialog."));
}

// The firmware page hides the lists that come first in the tab order: the
// focus starts on Next, the default button, so Space (and Enter) go on to
// the language page, where the focus stays on Next, and then send the
// update.
TEST_F(DesktopEndToEndTest, SpaceOnTheFirmwarePagePressesNext) {
  installation->AddFile("manifest.xml", FwLocDlManifest("STANDALONE", "20260101"));
  std::future<ProgramResult> run = Start();
  // The printer selection first: Space selects the printer in the list,
  // Enter chooses it.
  const unsigned long selection = X().WaitForWindow(kTitle);
  ASSERT_NE(selection, 0u) << installation->Log();
  Type(selection, "space");
  Type(selection, "Return");
  unsigned long window = 0;
  for (int tries = 0; tries < 50 && (window == 0 || window == selection); ++tries) {
    window = X().WaitForWindow(kTitle, std::chrono::milliseconds(100));
  }
  ASSERT_NE(window, selection) << installation->Log();
  ASSERT_TRUE(WaitForLog("FwLocDl -startImpl Open SelectLangLocDlg"));
  Screenshot("firmware-page-focus");
  Type(window, "space");
  Screenshot("firmware-page-space");
  Type(window, "space");
  ASSERT_TRUE(WaitForLog("FwLocDl -startImpl SelectLangLocDlg IDOK")) << installation->Log();
  EXPECT_THAT(installation->Log(), Not(HasSubstr("SelectLangLocDlg IDCANCEL")));
  // The bundle goes; the progress window's Close ends the run.
  ASSERT_TRUE(WaitForLog("AutoFwDlg::OnTimer(), progressbar complete", std::chrono::seconds(60)));
  Type(X().WaitForWindow(kTitle), "Return");
  EXPECT_TRUE(run.get().exited);
}

TEST_F(DesktopEndToEndTest, LanguageDialogComesBackInFrontAndASecondCopyRaisesIt) {
  installation->AddFile("manifest.xml", FwLocDlManifest("AUTO_ALWAYS_PROMPT", "20240603"));
  std::future<ProgramResult> first = Start();
  const unsigned long window = X().WaitForWindow(kTitle);
  ASSERT_NE(window, 0u) << installation->Log();
  Screenshot("language-lists");

  // Another window covers the dialog and takes the focus; the dialog's
  // timer brings it back in front within a second or so.
  QWidget cover;
  cover.setWindowTitle(QStringLiteral("Another window"));
  cover.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(40, 40, -40, -40));
  cover.show();
  const unsigned long coverWindow = X().WaitForWindow("Another window");
  ASSERT_NE(coverWindow, 0u);
  X().Tool("xdotool", {"windowactivate", "--sync", std::to_string(coverWindow)});
  Screenshot("language-covered");
  bool inFront = false;
  for (int tries = 0; tries < 40 && !inFront; ++tries) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    inFront = X().ActiveWindow() == window;
  }
  EXPECT_TRUE(inFront);
  Screenshot("language-back-in-front");

  // A second copy finds the first one's window and ends.
  X().Tool("xdotool", {"windowactivate", "--sync", std::to_string(coverWindow)});
  const ProgramResult second = Start().get();
  EXPECT_TRUE(second.exited);
  EXPECT_THAT(installation->Log(), HasSubstr("FwLocDl -startImpl FWLOC_MUTEX mutex exists."));
  EXPECT_THAT(installation->Log(),
              HasSubstr("FwLocDl -startImpl - window [Corvane Printer Update] of the other instance brought to the "
                        "foreground."));
  Screenshot("language-raised-by-second-copy");
  cover.hide();

  Type(window, "Escape");
  EXPECT_TRUE(first.get().exited);
  EXPECT_THAT(installation->Log(), HasSubstr("FwLocDl -startImpl SelectLangLocDlg IDCANCEL"));
}

}  // namespace
