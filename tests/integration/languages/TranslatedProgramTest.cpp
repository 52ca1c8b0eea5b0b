// The program in the user's language from end to end: the built resource
// libraries beside the built program, the language from the locale
// variables or -resourceDll, and a message box of the localization job on
// the console (a printer with a password set, in stand-alone mode).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Installation.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The fileName fw.rfu must be the name under which SetUp adds the firmware.
const std::string kManifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<PrintJobs>
  <FwLocDl name="Languages" printerFamily="Corvane Brivora 500" driverName="Corvane Brivora 500 PCL" mode="STANDALONE">
    <Download rebootTime="2" calibrationTime="3" models="Corvane Brivora 500 series">
      <Firmware programmingTime="2" dateCode="20260101" fileName="fw.rfu" exitStates="" waitStates=""/>
    </Download>
  </FwLocDl>
</PrintJobs>
)";

// One message in four languages, compared byte for byte as UTF-8. A change of wording in a
// translation has to be made here as well.
const char kGerman[] = "Ihr Drucker ist kennwortgeschützt. Es werden keine Änderungen vorgenommen.";
const char kJapanese[] = "プリンターはパスワードで保護されています。変更は行われません。";
const char kArabic[] = "الطابعة محمية بكلمة مرور. لن يتم إجراء أي تغييرات.";
const char kEnglish[] = "Your printer is password protected. No changes will be made.";

class TranslatedProgramTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can use the
  // installation without checking it again.
  void SetUp() override {
    InstallationOptions options;
    options.simState = "password.state";
    installation = std::make_unique<Installation>(options);
    ASSERT_EQ(installation->Problem(), "");
    installation->AddFile("manifest.xml", kManifest);
    installation->AddDataFile("fw.rfu", "printer/firmware-20260101.rfu");
  }
  // Adds no French library on purpose: the fr_FR case needs a language whose library is missing.
  void AddLibraries() {
    for (const char* acronym : {"deww", "jaww", "arww"}) {
      const std::string name = std::string("Downloader_") + acronym + ".so";
      installation->AddBuiltFile(name, name);
    }
  }
  // Runs the program once and returns both output streams joined, so the tests do not depend on
  // which one carries the message box.
  std::string Screen(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& locale) {
    // Sets all four locale variables, so the locale of whoever runs the tests cannot choose the
    // language. The caller's values then replace single ones: {"LC_ALL", "ar_EG.UTF-8"} leaves
    // LANG at C.UTF-8.
    std::map<std::string, std::string> environment{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""},
                                                   {"LANG", "C.UTF-8"}};
    for (const auto& [name, value] : locale) environment[name] = value;
    const ProgramResult result = installation->Run(arguments, environment);
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns a string.
    EXPECT_TRUE(result.exited);
    return result.output + result.errors;
  }

  std::unique_ptr<Installation> installation;
};

TEST_F(TranslatedProgramTest, TheMessageInTheUsersLanguage) {
  AddLibraries();
  struct Case {
    std::map<std::string, std::string> locale;
    const char* text;
    const char* acronym;
  };
  // "ja:de" must win over a German LANG and give Japanese, the first language of the list;
  // LANGUAGE alone is enough even with LANG at C.UTF-8. French still yields its acronym frww in
  // the log though the text is English, while for en_US the acronym is empty and the log shows
  // "[]".
  const Case cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, kGerman, "deww"},
      {{{"LANGUAGE", "de"}}, kGerman, "deww"},
      {{{"LANGUAGE", "ja:de"}, {"LANG", "de_DE.UTF-8"}}, kJapanese, "jaww"},
      {{{"LC_ALL", "ar_EG.UTF-8"}}, kArabic, "arww"},
      {{{"LANG", "fr_FR.UTF-8"}}, kEnglish, "frww"},  // no French library here
      {{{"LANG", "en_US.UTF-8"}}, kEnglish, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acronym);
    EXPECT_THAT(Screen({}, c.locale), HasSubstr(c.text));
    const std::string log = installation->Log();
    EXPECT_THAT(log, HasSubstr(std::string("Downloader - Four letter language acronym [") + c.acronym + "]"));
    // The log stays English.
    EXPECT_THAT(log, HasSubstr("FwLocDl -startImpl Password set!"));
  }
  // The line comes from the fr_FR run, and the en_US run followed it, so the log has to keep the
  // lines of earlier runs.
  EXPECT_THAT(installation->Log(),
              HasSubstr("Downloader - Resource Dll could not be found: [Downloader_frww.so]. Defaulting to English."));
}

TEST_F(TranslatedProgramTest, AResourceDllNamedOnTheCommandLine) {
  AddLibraries();
  // LANG asks for German and the German library is there, yet the library named on the command
  // line decides.
  EXPECT_THAT(Screen({"-resourceDll", "Downloader_jaww.so"}, {{"LANG", "de_DE.UTF-8"}}), HasSubstr(kJapanese));
  EXPECT_THAT(installation->Log(), HasSubstr("Downloader - Resource Dll loaded: [Downloader_jaww.so]."));
  // The file exists but cannot be loaded, which has a message different from that of a missing
  // library. The fallback is English, not the German that LANG would have chosen.
  installation->AddFile("broken.so", "not a library");
  EXPECT_THAT(Screen({"-resourceDll", "broken.so"}, {{"LANG", "de_DE.UTF-8"}}), HasSubstr(kEnglish));
  EXPECT_THAT(installation->Log(),
              HasSubstr("Downloader - Resource Dll could not be loaded: [broken.so]. Defaulting to English."));
}

// A translation that leaves texts out shows them in English, never blank:
// the firmware update's progress dialog with the tests' partial Italian
// library (texts 123 untranslated and 108 fuzzy; 253 and 261 translated).
TEST(PartialTranslationTest, ShowsEnglishWhereItHasNoText) {
  // Does not use the fixture above, whose simulator state and manifest belong to the localization
  // job.
  InstallationOptions options;
  options.simAddress = "127.0.0.82";
  Installation update(options);
  ASSERT_EQ(update.Problem(), "");
  update.WriteNetworkPrinter();
  update.AddDataFile("fw.rfu", "printer/firmware-20260101.rfu");
  update.AddDataFile("manifest.xml", "manifests/autofwdl-quick.xml");
  // The partial library comes from the tests' own library folder, not from the product's build,
  // and must be in place before the program starts.
  std::filesystem::copy_file(std::string(TEST_LIBRARY_DIR) + "/Downloader_itww.so",
                             update.ProgramFolder() / "Downloader_itww.so");
  const ProgramResult result = update.Run(
      {}, {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "it_IT.UTF-8"}});
  EXPECT_TRUE(result.exited);
  EXPECT_THAT(update.Log(), HasSubstr("Downloader - Resource Dll loaded: [Downloader_itww.so]."));
  EXPECT_THAT(result.errors, HasSubstr("[Aggiornamento stampante Corvane]"));
  EXPECT_THAT(result.errors, HasSubstr("Il firmware della stampante è in fase di aggiornamento."));
  // The value is filled into the English text just as it would be into a translated one.
  EXPECT_THAT(result.errors, HasSubstr("This operation normally takes about 3 seconds."));
  EXPECT_THAT(result.errors, HasSubstr("Thank you for your patience."));
  // The thank-you text is the fuzzy one: its unconfirmed translation must not appear beside or
  // instead of the English.
  EXPECT_THAT(result.errors, Not(HasSubstr("Grazie")));
}

}  // namespace
