// Raw jobs: kept byte for byte, told apart, and firmware, localization
// files and bundles that make the printer install them and restart.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/integration/printer_sim/SimTestFixture.h"
#include "tests/support/printer-sim/TestBundle.h"

namespace printer_sim_test {
namespace {

using test_support::Bytes;
using test_support::BytesOf;
using test_support::ReadFileBytes;

// Sends files to the simulator as raw jobs and follows what becomes of them. A test builds its
// bytes from the test data or MakeBundle, passes them to SendJob, and waits for the job line,
// which states number, size, kind and detail. For files that get installed,
// ExpectProgramsAndRestarts then follows the printer through programming, restart and return.
// Rejected and plain jobs must leave firmware and languages as they were. Jobs are numbered in
// order of arrival, so the expected numbers depend on the order of sending.
std::string AsString(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

Bytes FirmwareFile() {
  return ReadFileBytes(PrinterData("firmware-20260101.rfu"));
}

Bytes LocalizationFile() {
  return ReadFileBytes(PrinterData("loc-fr.bin"));
}

// The localization has to come first; the "files swapped" case below shows the other order being
// rejected.
Bytes GoodBundle() {
  return test_support::MakeBundle(LocalizationFile(), FirmwareFile());
}

std::optional<std::string> StatusWord(const PrinterSimProcess& sim) {
  return TextAt(HttpGet(sim.Http(), kStatusPath).body, "//pscat:StatusCategory");
}

// Processing while programming, the document ports refused during the
// restart, then ready with the new firmware date.
void ExpectProgramsAndRestarts(const PrinterSimProcess& sim, const std::string& date) {
  // The steps follow the order in which the phases pass, so this has to be called right after the
  // job is taken. A late call could miss "processing" altogether.
  EXPECT_TRUE(test_support::PollUntil([&] { return StatusWord(sim) == "processing"; }, 5s));
  EXPECT_TRUE(test_support::PollUntil(
      [&] { return SimConnection::IsRefused(sim.Http()) && SimConnection::IsRefused(sim.Usb()); }, 5s))
      << "the ports did not go down for the restart";
  // Must be read while the document ports are down, so it relies on State() not needing them.
  EXPECT_EQ(sim.State()["phase"], "restarting");
  ASSERT_TRUE(sim.WaitForState("phase", "running", 10s)) << sim.Output();
  // The phase alone does not prove that the web port answers again, so the page itself is polled
  // before its contents are compared.
  ASSERT_TRUE(test_support::PollUntil([&] { return HttpGet(sim.Http(), kConfigPath).status == 200; }, 10s));
  EXPECT_EQ(TextAt(HttpGet(sim.Http(), kConfigPath).body, "//prdcfgdyn:ProductInformation/dd:Version/dd:Date"), date);
  EXPECT_EQ(StatusWord(sim), "ready");
}

TEST(JobsTest, FirmwareFileProgramsThePrinterAndRestartsIt) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const Bytes firmware = FirmwareFile();
  ASSERT_TRUE(SendJob(sim->Raw(), AsString(firmware)));
  // The detail is the date code of the firmware, 20260101, which the configuration page later
  // shows as 2026-01-01.
  EXPECT_EQ(sim->WaitForJob(1, 10s), "job-0001 bytes=" + std::to_string(firmware.size()) +
                                         " kind=firmware detail=20260101");
  EXPECT_EQ(ReadFileBytes(sim->SpoolDir() / "job-0001.bin"), firmware);
  ExpectProgramsAndRestarts(*sim, "2026-01-01");
}

TEST(JobsTest, BundleInstallsFirmwareAndLocalizationInOneRestart) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const Bytes bundle = GoodBundle();
  ASSERT_TRUE(SendJob(sim->Raw(), AsString(bundle)));
  // For a bundle the detail joins both parts with a plus sign: the date code, then the languages.
  EXPECT_EQ(sim->WaitForJob(1, 10s), "job-0001 bytes=" + std::to_string(bundle.size()) +
                                         " kind=bundle detail=20260101+fr,de,it");
  ExpectProgramsAndRestarts(*sim, "2026-01-01");
  const auto state = sim->State();
  // The printer starts with en, fr, es and the file brings fr, de, it. French is already there and
  // is not listed twice; de and it go to the end.
  EXPECT_EQ(state.at("available_languages"), "en, fr, es, de, it");
  EXPECT_EQ(state.at("restarts"), "1");
}

enum class Port { kRaw, kUsb };

class LocalizationJobTest : public testing::TestWithParam<Port> {};

TEST_P(LocalizationJobTest, InstallsItsLanguagesAndRestartsWithTheFirmwareKept) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const Bytes localization = LocalizationFile();
  // The USB port takes the same file as the raw port, and the same job line and result are
  // expected from both.
  ASSERT_TRUE(SendJob(GetParam() == Port::kRaw ? sim->Raw() : sim->Usb(), AsString(localization)));
  const std::string line =
      "job-0001 bytes=" + std::to_string(localization.size()) + " kind=localization detail=fr,de,it";
  EXPECT_EQ(sim->WaitForJob(1, 10s), line);
  // This is the date the printer had from the start, so a localization alone must not alter the
  // firmware.
  ExpectProgramsAndRestarts(*sim, "2024-06-03");
  const auto state = sim->State();
  EXPECT_EQ(state.at("available_languages"), "en, fr, es, de, it");
  // Installing languages only makes them available; the one in use does not change.
  EXPECT_EQ(state.at("language"), "en");
  EXPECT_EQ(state.at("restarts"), "1");
  EXPECT_EQ(state.at("job_1"), line);
  EXPECT_EQ(ReadFileBytes(sim->SpoolDir() / "job-0001.bin"), localization);
}

INSTANTIATE_TEST_SUITE_P(Ports, LocalizationJobTest, testing::Values(Port::kRaw, Port::kUsb),
                         [](const auto& info) { return info.param == Port::kRaw ? "raw" : "usb"; });

TEST(JobsTest, PreferredLanguageBeforeItsLocalizationIsKeptThroughTheRestart) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const std::string config = HttpGet(sim->Http(), kConfigPath).body;
  // Italian is not among the available languages en, fr, es at this point, yet the setting must be
  // accepted. The later checks show that it survives the restart which installs the language.
  ASSERT_EQ(HttpPut(sim->Http(), kConfigPath,
                    SettingsDocument(config, "PreferredLanguage", "it", "CountryAndRegionNameNoReboot", "italy"))
                .status,
            200);
  ASSERT_TRUE(SendJob(sim->Raw(), AsString(LocalizationFile())));
  ASSERT_TRUE(sim->WaitForJob(1, 10s));
  // Waits for the counter to reach 1, so the state below is the one after the restart.
  ASSERT_TRUE(sim->WaitForState("restarts", "1", 10s)) << sim->Output();
  const auto state = sim->State();
  EXPECT_EQ(state.at("language"), "it");
  EXPECT_EQ(state.at("country"), "italy");
  EXPECT_EQ(state.at("available_languages"), "en, fr, es, de, it");
}

// The bytes come from a function, so they are built only when the job's turn comes. The expected
// text is compared with the end of the job line, which leaves number and size free.
struct BadJobCase {
  const char* name;
  std::function<Bytes()> make;
  const char* expectedLine;  // after "job-000N bytes=N "
};

// Starts from a newly built bundle, so damage done for one case can't reach the next.
Bytes GoodBundleWith(const std::function<void(Bytes&)>& change) {
  Bytes bundle = GoodBundle();
  change(bundle);
  return bundle;
}

TEST(JobsTest, FaultyBundlesAndFirmwareAreRejectedOrPrintedAndTheFirmwareStays) {
  // A case damages a single thing, so the detail names the check that caught it. For the padding,
  // 3250 + 2 = 3252 is a multiple of four; the erase removes those two bytes and keeps the last
  // four of the file. The date code case has the letter O where zeros belong.
  const std::vector<BadJobCase> cases{
      {"checksum", [] { return GoodBundleWith([](Bytes& b) { b[200] ^= 0x40; }); }, "kind=rejected detail=checksum"},
      {"word count", [] { return GoodBundleWith([](Bytes& b) { test_support::PutWord(b, 95, 1); }); },
       "kind=rejected detail=word-count"},
      // The two files make 3250 bytes: two bytes of padding, taken out here.
      {"padding", [] { return GoodBundleWith([](Bytes& b) { b.erase(b.end() - 6, b.end() - 4); }); },
       "kind=rejected detail=padding"},
      {"service mode", [] { return test_support::MakeBundle(LocalizationFile(), FirmwareFile(), "QUALMIREX"); },
       "kind=rejected detail=service-mode-value"},
      {"header", [] {
         Bytes bundle = GoodBundle();
         // One additional blank in the header is enough for the file to be kept as plain data
         // instead of being rejected as a bundle.
         bundle.insert(bundle.begin() + 69, ' ');  // "FLASHSYS = ONBOARDFLASHSYS"
         return bundle;
       },
       "kind=data detail=bundle-header:flashsys-line"},
      {"datecode", [] { return BytesOf("@PJL COMMENT DATECODE=2026O1O1\nfirmware"); },
       "kind=rejected detail=datecode-not-a-number"},
      {"files swapped", [] { return test_support::MakeBundle(FirmwareFile(), LocalizationFile()); },
       "kind=rejected detail=localization-after-firmware"},
      {"bundle without localization", [] { return test_support::MakeBundle(BytesOf("LOC"), FirmwareFile()); },
       "kind=rejected detail=no-localization"},
      {"localization cut short", [] {
         Bytes localization = LocalizationFile();
         // A single missing byte must be noticed as a wrong length.
         localization.pop_back();
         return localization;
       },
       "kind=rejected detail=localization-length"},
      {"localization of another version", [] {
         Bytes localization = test_support::MakeLocalization("fr");
         // The signature "CVLOC" and its NUL fill bytes 0 to 5, so byte 6 is the first one after
         // them.
         localization[6] = 2;
         return localization;
       },
       "kind=rejected detail=localization-version"},
  };
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  int number = 0;
  for (const BadJobCase& c : cases) {
    ASSERT_TRUE(SendJob(sim->Raw(), AsString(c.make()))) << c.name;
    // Rejected jobs use up a number as well, so the counter goes up by one for each case. It is
    // raised before the wait because numbering starts at 1.
    const auto line = sim->WaitForJob(++number, 10s);
    ASSERT_TRUE(line) << c.name;
    EXPECT_TRUE(line->ends_with(c.expectedLine)) << c.name << ": " << *line;
  }
  // A restart asked for now runs after anything the jobs had queued: had
  // one of them been taken, the firmware date or the languages would have
  // changed by then.
  ASSERT_TRUE(sim->Control("restart = now"));
  ASSERT_TRUE(sim->WaitForState("restarts", "1", 10s)) << sim->Output();
  EXPECT_EQ(sim->State()["firmware_date"], "2024-06-03");
  EXPECT_EQ(sim->State()["available_languages"], "en, fr, es");
}

TEST(JobsTest, PrintFilesAreKeptAsData) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  // The literal is split before "E" because E is a hexadecimal digit, and "\x1bE" would be read as
  // one escape.
  const std::string print = "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\n\x1b" "E test page\f\x1b%-12345X";
  // Begins like a localization file, but without the NUL after the signature.
  const std::string text = "CVLOC is the name of the form on this page";
  ASSERT_TRUE(SendJob(sim->Raw(), print));
  ASSERT_TRUE(SendJob(sim->Raw(), text));
  EXPECT_EQ(sim->WaitForJob(1, 10s), "job-0001 bytes=" + std::to_string(print.size()) + " kind=data detail=-");
  EXPECT_EQ(sim->WaitForJob(2, 10s), "job-0002 bytes=" + std::to_string(text.size()) + " kind=data detail=-");
  EXPECT_EQ(AsString(ReadFileBytes(sim->SpoolDir() / "job-0001.bin")), print);
  const auto state = sim->State();
  EXPECT_EQ(state.at("jobs"), "2");
  // Both jobs have been waited for already, so no time is allowed here.
  EXPECT_EQ(state.at("job_2"), *sim->WaitForJob(2, 0s));
  EXPECT_EQ(state.at("restarts"), "0");
}

TEST(JobsTest, NumberingGoesOnAfterTheJobsAlreadyInTheSpool) {
  const std::filesystem::path spool = std::filesystem::temp_directory_path() / "printer-sim-spool-numbering";
  // Files left by an earlier run would change the number that the new job gets.
  std::filesystem::remove_all(spool);
  std::filesystem::create_directories(spool);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // simulator starts.
  std::ofstream(spool / "job-0007.bin") << "old";
  {
    // The inner block ends the simulator before its spool folder is removed.
    const auto sim = StartSim("ready", {"--spool-dir", spool.string()});
    ASSERT_TRUE(sim->Ready()) << sim->Error();
    ASSERT_TRUE(SendJob(sim->Raw(), "new job"));
    // Numbering continues from the number in the file name, 7 + 1 = 8, and not from the count of
    // files, which would give 2.
    EXPECT_TRUE(sim->WaitForJob(8, 10s));
  }
  std::filesystem::remove_all(spool);
}

}  // namespace
}  // namespace printer_sim_test
