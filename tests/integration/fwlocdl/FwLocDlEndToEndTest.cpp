// The localization job from end to end: the built program with the console
// rendering, a private CUPS whose queue has the manifest's driver, and the
// printer simulator behind it. What the printer received (the job's kind as
// the printer's own checks classify it, the settings documents PUT) and what
// it shows afterwards (firmware date, language, country) is read back from
// the simulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "Installation.h"
#include "PtyProgram.h"
#include "tests/support/platform/system/WatchedFifo.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

struct Manifest {
  std::string mode = "AUTO_ALWAYS_PROMPT";
  std::string dateCode = "20260101";  // the firmware file's is 20260101 too
  std::string allowDowngrade = "false";
  std::string models = "Corvane Brivora 500 series";
  std::string cmdLine = "";  // the follow-up program
};

std::string ManifestText(const Manifest& m) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<PrintJobs>
  <FwLocDl name="Language and firmware" printerFamily="Corvane Brivora 500" driverName="Corvane Brivora 500 PCL"
           mode=")" +
         m.mode + R"(" allowDowngrade=")" + m.allowDowngrade + R"(">
    <Download rebootTime="2" calibrationTime="3" models=")" +
         m.models + R"(">
      <Firmware programmingTime="2" dateCode=")" +
         m.dateCode + R"(" fileName="fw/fw.rfu" exitStates="jammed" waitStates="processing"/>
      <Localization programmingTime="2" fileName="loc/loc-fr.bin" languages="fr,de,it" exitStates="doorOpen"/>
      <Localization programmingTime="2" fileName="loc/loc-es.bin" languages="es" exitStates="doorOpen"/>
    </Download>
    <LaunchApp cmdLine=")" +
         m.cmdLine + R"("/>
  </FwLocDl>
</PrintJobs>
)";
}

// A localization file as the printer checks it: magic, version, languages,
// the file's length (little-endian), then the language pack.
std::string LocalizationFile(const std::string& languages, std::size_t packSize) {
  std::string file = std::string("CVLOC\0\x01", 7) + languages + std::string(1, '\0');
  const uint32_t length = static_cast<uint32_t>(file.size() + 4 + packSize);
  for (int i = 0; i < 4; ++i) file += static_cast<char>((length >> (8 * i)) & 0xff);
  for (std::size_t i = 0; i < packSize; ++i) file += static_cast<char>('a' + i % 26);
  return file;
}

// The number the console list gives an entry, as "    *12  German" or
// "     4  French" shows it; 0 when the entry is not listed.
int ListNumber(const std::string& screen, const std::string& entry) {
  // A cell of the list: its number, the entry, then the blanks before the
  // next column or the line's end.
  const std::regex line("[\\s*](\\d+)  " + entry + "(  |\r?\n)");
  std::smatch match;
  return std::regex_search(screen, match, line) ? std::stoi(match[1]) : 0;
}

class FwLocDlEndToEndTest : public ::testing::Test {
 protected:
  void Install(const std::string& state = "ready.state", std::vector<std::string> simArguments = {}) {
    installation.reset();  // its printer and CUPS go before the next start
    InstallationOptions options;
    options.simState = state;
    options.simArguments = std::move(simArguments);
    installation = std::make_unique<Installation>(options);
    ASSERT_EQ(installation->Problem(), "");
    installation->WriteNetworkPrinter();
    installation->AddDataFile("fw/fw.rfu", "printer/firmware-20260101.rfu");
    installation->AddDataFile("loc/loc-fr.bin", "printer/loc-fr.bin");
    installation->AddFile("loc/loc-es.bin", LocalizationFile("es", 900));
  }
  void WriteManifest(const Manifest& manifest) { installation->AddFile("manifest.xml", ManifestText(manifest)); }

  std::string State(const std::string& key) const {
    const auto state = installation->Simulator().State();
    const auto it = state.find(key);
    return it == state.end() ? "" : it->second;
  }
  // The received.log line of job n, or "" when none came.
  std::string Job(int n, seconds deadline = seconds(20)) const {
    return installation->Simulator().WaitForJob(n, deadline).value_or("");
  }
  void ExpectNoJob() const {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_THAT(installation->ReceivedJobs(), IsEmpty());
  }
  // Runs the program on a terminal, chooses the language and the country
  // by their names in the lists (empty: Enter keeps the printer's), and
  // closes the progress dialog once the printer is back.
  void ChooseAtTheTerminal(const std::string& language, const std::string& country) {
    PtyProgram terminal(installation->Prepare({}));
    ASSERT_EQ(terminal.Problem(), "");
    for (const auto& [prompt, entry] : {std::pair{"Language: [", language}, std::pair{"Location: [", country}}) {
      ASSERT_TRUE(terminal.WaitFor(prompt)) << terminal.Screen();
      const int number = entry.empty() ? 0 : ListNumber(terminal.Screen(), entry);
      ASSERT_TRUE(entry.empty() || number > 0) << entry << " not listed:\n" << terminal.Screen();
      terminal.Type((number > 0 ? std::to_string(number) : "") + "\n");
    }
    ASSERT_TRUE(terminal.WaitFor("(press Enter)", seconds(60))) << terminal.Screen();
    terminal.Type("\n");
    EXPECT_EQ(terminal.WaitForExit(), 0);
  }
  bool Logged(const std::string& line) const { return installation->Log().find(line) != std::string::npos; }

  std::unique_ptr<Installation> installation;
};

// ---- Files sent: the printer's own checks say what it received.

TEST_F(FwLocDlEndToEndTest, OlderFirmwareGoesWithTheLocalizationOfThePrintersLastLanguageAsOneBundle) {
  Install();  // available languages en, fr, es: the last one, es, has a file
  WriteManifest({});
  const ProgramResult result = installation->Run({});
  EXPECT_TRUE(result.exited);
  EXPECT_THAT(Job(1), HasSubstr("kind=bundle detail=20260101+es"));
  EXPECT_TRUE(Logged("FwLocDl -SendPrintJob - download FW and localization bundle"));
  // The unchanged settings went back as preferred ones, since a file follows.
  EXPECT_EQ(State("puts"), "1");
  EXPECT_THAT(State("put_1_document"), HasSubstr("<dd:PreferredLanguage>en</dd:PreferredLanguage>"));
  EXPECT_THAT(State("put_1"), HasSubstr("200 applied"));
  EXPECT_TRUE(installation->Simulator().WaitForState("firmware_date", "2026-01-01", seconds(20)));
  // The progress dialog on the console ran its bar to the end.
  EXPECT_THAT(result.errors, HasSubstr("] 100%"));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 0, mode AUTO_ALWAYS_PROMPT."));
}

TEST_F(FwLocDlEndToEndTest, OlderFirmwareAloneWhenTheLastLanguageHasNoFile) {
  Install("ready.state", {"--set", "available_languages=en,nl"});
  WriteManifest({});
  installation->Run({});
  EXPECT_THAT(Job(1), HasSubstr("kind=firmware detail=20260101"));
  EXPECT_TRUE(Logged("FwLocDl -FindLocalization - No localization file for language [nl] found"));
  EXPECT_TRUE(Logged("FwLocDl -SendPrintJob - download firmware only"));
  // Nothing changed and nothing but firmware follows: no document is written.
  EXPECT_EQ(State("puts"), "0");
  EXPECT_TRUE(installation->Simulator().WaitForState("firmware_date", "2026-01-01", seconds(20)));
}

// Firmware files that carry nothing or are no file: the job ends before the
// wait and the progress dialog, with nothing sent; empty firmware is the
// send's failure (code 8), a FIFO the packing's (code 11), and a FIFO never
// holds the program.
struct NoFirmwareCase {
  const char* name;
  std::vector<std::string> simArguments;
  bool fifo;  // else an empty file
  const char* line;
  int code;
};

const NoFirmwareCase kNoFirmwareCases[] = {
    {"EmptyFirmwareOfABundle", {}, false, "is empty, no bundle", 8},
    {"EmptyFirmwareAlone", {"--set", "available_languages=en,nl"}, false,
     "FwLocDl -SendPrintJob - File [fw/fw.rfu] is empty, nothing to send", 8},
    {"FifoAsFirmwareOfABundle", {}, true, "fw.rfu] is not a regular file (a FIFO, a device or a socket)", 11},
};

class NoFirmwareEndToEndTest : public FwLocDlEndToEndTest, public ::testing::WithParamInterface<NoFirmwareCase> {};

TEST_P(NoFirmwareEndToEndTest, SendsNothingAndEndsWithItsCode) {
  const NoFirmwareCase& c = GetParam();
  Install("ready.state", c.simArguments);
  WriteManifest({});
  const fs::path firmware = installation->ProgramFolder() / "fw" / "fw.rfu";
  fs::remove(firmware);
  std::unique_ptr<WatchedFifo> fifo;
  if (c.fifo) {
    fifo = std::make_unique<WatchedFifo>(firmware);
    ASSERT_TRUE(fifo->Made());
  } else {
    installation->AddFile("fw/fw.rfu", "");
  }
  const ProgramResult result = installation->Run({});
  EXPECT_TRUE(result.exited);
  EXPECT_TRUE(Logged(c.line)) << installation->Log();
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode " + std::to_string(c.code) + ", mode AUTO_ALWAYS_PROMPT."));
  EXPECT_THAT(result.errors, Not(HasSubstr("] 100%")));
  if (fifo) {
    EXPECT_FALSE(fifo->Released()) << "the program waited for a writer of the FIFO";
  }
  ExpectNoJob();
}

INSTANTIATE_TEST_SUITE_P(Files, NoFirmwareEndToEndTest, ::testing::ValuesIn(kNoFirmwareCases),
                         [](const ::testing::TestParamInfo<NoFirmwareCase>& info) { return info.param.name; });

TEST_F(FwLocDlEndToEndTest, ANewLanguageChosenAtTheTerminalSendsItsLocalization) {
  Install();
  WriteManifest({.dateCode = "20240603"});  // the printer's own firmware
  ChooseAtTheTerminal("German", "");

  EXPECT_THAT(Job(1), HasSubstr("kind=localization detail=fr,de,it"));
  EXPECT_TRUE(Logged("FwLocDl -SetLanguageAndCountrySelected - user changed language from [en] to [de]."));
  EXPECT_TRUE(Logged("FwLocDl -SendPrintJob - download localization only"));
  EXPECT_THAT(State("put_1_document"), HasSubstr("<dd:PreferredLanguage>de</dd:PreferredLanguage>"));
  EXPECT_EQ(State("language"), "de");
  EXPECT_TRUE(installation->Simulator().WaitForState("available_languages", "en, fr, es, de, it", seconds(20)))
      << State("available_languages");
}

TEST_F(FwLocDlEndToEndTest, ACountryChosenAtTheTerminalOnlyRestartsThePrinter) {
  Install();
  WriteManifest({.dateCode = "20240603"});
  ChooseAtTheTerminal("", "Germany");

  // A cold-reset document: the printer takes the country over at its restart.
  EXPECT_THAT(State("put_1_document"),
              HasSubstr("<prdcfgdyn:CountryAndRegionNameReboot>germany</prdcfgdyn:CountryAndRegionNameReboot>"));
  EXPECT_TRUE(Logged("FwLocDl -SendPrintJob - language or country changed. Reboot necessary."));
  EXPECT_TRUE(Logged("FwLocDl -download - Exit"));
  EXPECT_TRUE(installation->Simulator().WaitForState("country", "germany", seconds(20)));
  ExpectNoJob();
}

// ---- Endings with a message in "STANDALONE" (no terminal: the one printer
// of the driver is chosen and every page takes its default button).

TEST_F(FwLocDlEndToEndTest, StandaloneEndingsShowTheirMessageAndSendNothing) {
  struct Case {
    const char* name;
    const char* state;
    std::vector<std::string> simArguments;
    std::string dateCode;
    std::string message;
    std::string logLine;
  };
  const Case cases[] = {
      {"equal firmware", "ready.state", {}, "20240603", "No updates were applied to your device.",
       "errorCode 0, mode STANDALONE."},
      {"newer firmware on the printer", "ready.state", {"--set", "firmware_date=2027-01-01"}, "20260101",
       "The firmware on the printer is newer than the firmware", "errorCode 0, mode STANDALONE."},
      {"password", "password.state", {}, "20260101", "Your printer is password protected. No changes will be made.",
       "errorCode 98, mode STANDALONE."},
      {"unknown model", "ready.state", {"--set", "make_and_model=Corvane Brivora 300 series"}, "20260101",
       "You must select an Corvane Brivora 500 printer.", "errorCode 21, mode STANDALONE."},
      {"calibrating", "calibrating.state", {}, "20260101", "The printer is currently calibrating.",
       "errorCode 94, mode STANDALONE."},
      {"write-back refused", "generic-prompt.state", {"--fault", "refuse-put"}, "20240603",
       "An error occurred during the printer update process.", "errorCode 10, mode STANDALONE."},
      {"printer restarting while the write-back is sent", "generic-prompt.state", {"--fault", "restart-put"},
       "20240603", "An error occurred during the printer update process.", "errorCode 10, mode STANDALONE."},
      {"write-back answered 400", "generic-prompt.state", {"--fault", "put-400"}, "20240603",
       "An error occurred during the printer update process.", "errorCode 10, mode STANDALONE."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install(c.state, c.simArguments);
    WriteManifest({.mode = "STANDALONE", .dateCode = c.dateCode, .cmdLine = "mark"});  // never started here
    const ProgramResult result = installation->Run({});
    EXPECT_TRUE(result.exited);
    EXPECT_THAT(result.output + result.errors, HasSubstr(c.message));
    EXPECT_TRUE(Logged("FwLocDl -startImpl - GetSelectedPrinterData returned printerName[Brivora]"))
        << installation->Log();
    EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - " + c.logLine)) << installation->Log();
    EXPECT_FALSE(Logged("DownloaderCreateProcess"));
    ExpectNoJob();
  }
}

// A printer that answers the settings write with 400 changed nothing and
// will not restart: no progress dialog, no thanks.
TEST_F(FwLocDlEndToEndTest, APrinterThatRefusesTheSettingsIsNotThanked) {
  Install("generic-prompt.state", {"--fault", "put-400"});
  WriteManifest({.mode = "STANDALONE", .dateCode = "20240603"});
  const ProgramResult result = installation->Run({});
  EXPECT_TRUE(result.exited);
  const std::string shown = result.output + result.errors;
  EXPECT_THAT(shown, HasSubstr("An error occurred during the printer update process."));
  EXPECT_THAT(shown, Not(HasSubstr("Enjoy your new")));
  EXPECT_TRUE(Logged("DeviceInfo: SendHttpViaNetwork PUT refused by the printer [HTTP/1.1 400 Bad Request]"))
      << installation->Log();
  EXPECT_TRUE(Logged("FwLocDl -SetLanguageAndCountrySelected - WriteXMLFile failed"));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 10, mode STANDALONE."));
  EXPECT_FALSE(Logged("FwLocDl -SendPrintJob"));
  EXPECT_EQ(State("put_1"), "400 refused: put-400");
  EXPECT_EQ(State("restarts"), "0");
  ExpectNoJob();
}

// The write-back of a printer whose documents are ISO-8859-1, declare dd on
// their children, carry control characters and "%" in a namespace name: the
// printer takes the settings as they were meant.
TEST_F(FwLocDlEndToEndTest, AnOddlyWrittenPrinterDocumentGoesBackAsThePrinterMeantIt) {
  Install("generic-prompt.state",
          {"--fault", "latin1", "--fault", "child-namespaces", "--fault", "control-characters", "--fault",
           "percent-namespace", "--set", "make_and_model=Corvane Brivora 500 s\xC3\xA9rie", "--set",
           "enabled_features=genericLanguagePrompt, genericCountryPrompt, wirelessDirect, 100%"});
  WriteManifest({.dateCode = "20240603", .models = "Corvane Brivora 500 s\xC3\xA9rie"});
  const ProgramResult result = installation->Run({});
  EXPECT_TRUE(result.exited);
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 0, mode AUTO_ALWAYS_PROMPT.")) << installation->Log();
  EXPECT_THAT(State("put_1"), HasSubstr("200 applied")) << State("put_1_document");
  EXPECT_THAT(State("put_1"), HasSubstr("100%"));
  EXPECT_THAT(State("put_1_document"), HasSubstr("<dd:ProductFeatures>a&#9;b&#10;c&#13;d</dd:ProductFeatures>"));
  EXPECT_THAT(State("put_1_document"), HasSubstr("/dd%20v2\""));
  EXPECT_TRUE(installation->Simulator().WaitForState("status", "ready", seconds(20))) << State("status");
}

// A language change re-reads the configuration before the write: with "%" in
// a namespace name of the printer's, both the re-read and the write-back
// keep it as the printer wrote it.
TEST_F(FwLocDlEndToEndTest, APercentSignInANamespaceNameSurvivesALanguageChange) {
  Install("ready.state", {"--fault", "percent-namespace"});
  WriteManifest({.dateCode = "20240603"});
  ChooseAtTheTerminal("German", "");
  EXPECT_TRUE(Logged("FwLocDl -SetLanguageAndCountrySelected - user changed language from [en] to [de]."));
  EXPECT_FALSE(Logged("FwLocDl -SetLanguageAndCountrySelected - ReadXMLFile failed"));
  EXPECT_THAT(State("put_1"), HasSubstr("200 applied: language [de] now"));
  EXPECT_THAT(State("put_1_document"), HasSubstr("/dd%20v2\""));
  EXPECT_EQ(State("language"), "de");
}

// ---- One job at a time, and the follow-up program.

TEST_F(FwLocDlEndToEndTest, ASecondInstanceEndsWhileTheFirstWaitsForItsUser) {
  Install();
  WriteManifest({.mode = "STANDALONE"});
  PtyProgram first(installation->Prepare({}));
  ASSERT_EQ(first.Problem(), "");
  ASSERT_TRUE(first.WaitFor("Printer number and Enter for")) << first.Screen();

  const ProgramResult second = installation->Run({"-mode", "auto_always_prompt"});
  EXPECT_TRUE(second.exited);
  EXPECT_TRUE(Logged("FwLocDl -startImpl FWLOC_MUTEX mutex exists."));
  // The first copy runs on the terminal: it has no window to bring forward.
  EXPECT_TRUE(Logged(
      "FwLocDl -startImpl - window [Corvane Printer Update] of the other instance not found or not brought to the "
      "foreground."));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 96, mode AUTO_ALWAYS_PROMPT."));

  first.Type("c\n");
  EXPECT_EQ(first.WaitForExit(), 0);
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 0, mode STANDALONE."));
  ExpectNoJob();
}

TEST_F(FwLocDlEndToEndTest, KeysTypedWhileThePrinterIsCheckedDoNotAnswerTheFirmwarePage) {
  Install();
  WriteManifest({.mode = "STANDALONE"});
  PtyProgram terminal(installation->Prepare({}));
  ASSERT_EQ(terminal.Problem(), "");
  ASSERT_TRUE(terminal.WaitFor("Printer number and Enter for")) << terminal.Screen();
  // The printer, and an Enter typed before the firmware page is there: it
  // is no Next to an update the user has not read about.
  terminal.Type("1\n\n");
  ASSERT_TRUE(terminal.WaitFor("[Enter = Next >, c = Cancel] ", seconds(60))) << terminal.Screen();
  EXPECT_FALSE(terminal.WaitFor("Language: [", seconds(2))) << terminal.Screen();
  terminal.Type("c\n");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_TRUE(Logged("FwLocDl -startImpl SelectLangLocDlg IDCANCEL in stand alone. Application exit."));
  ExpectNoJob();
}

TEST_F(FwLocDlEndToEndTest, TwoCopiesStartedInTheSameSecondSendOneBundle) {
  Install();
  WriteManifest({});
  ProgramResult other;
  std::thread second([&] { other = installation->Run({}); });
  const ProgramResult first = installation->Run({});
  second.join();
  EXPECT_TRUE(first.exited);
  EXPECT_TRUE(other.exited);
  EXPECT_THAT(Job(1), HasSubstr("kind=bundle detail=20260101+es"));
  EXPECT_TRUE(Logged("FwLocDl -startImpl FWLOC_MUTEX mutex exists."));
  EXPECT_TRUE(Logged("errorCode 96, mode AUTO_ALWAYS_PROMPT."));
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 0, mode AUTO_ALWAYS_PROMPT."));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(installation->ReceivedJobs().size(), 1u);
}

TEST_F(FwLocDlEndToEndTest, FirewallModeOpensThePortAndStartsTheFollowUpProgram) {
  Install();
  WriteManifest({.mode = "FIREWALL", .cmdLine = "mark &quot;two words&quot; -done"});
  const fs::path mark = installation->ProgramFolder() / "mark.out";
  installation->AddFile("mark", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/mark.tmp\"\n"
                                "mv \"$(dirname \"$0\")/mark.tmp\" \"$(dirname \"$0\")/mark.out\"\n");
  fs::permissions(installation->ProgramFolder() / "mark", fs::perms::owner_all);
  const ProgramResult result = installation->Run({});
  EXPECT_TRUE(result.exited);
  for (int i = 0; i < 200 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(ReadFileBytes(mark.string()), "two words\n-done\n");
  EXPECT_TRUE(Logged("FwLocDl -showErrorMsg - errorCode 0, mode FIREWALL."));
  EXPECT_EQ(State("puts"), "0");
  ExpectNoJob();
}

}  // namespace
