// The language of the user interface: the acronym of a language identifier,
// the user's language before the system's, and the resource library that
// the acronym (or -resourceDll) names beside the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AppLanguage.h"
#include "app/CDownloaderApp.h"
#include "resources/ResourceLibraryAbi.h"
#include "tests/support/platform/FakePlatform.h"
#include "tests/support/platform/library/FakeStringResources.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

TEST(AppLanguageTest, AcronymsOfLanguageIdentifiers) {
  FakePlatform fake;
  CDownloaderApp app(fake.services, {"downloader"});
  app.InitInstance();
  AppLanguage language(app);
  // The low ten bits of an identifier are the language and the bits above them the sublanguage:
  // 0x081A is language 0x1A, sublanguage 2. Both Portuguese identifiers give the same acronym, as
  // do both with language 0x1A. A language without an acronym gives an empty string.
  const std::pair<uint16_t, const char*> cases[] = {
      {0x0407, "deww"}, {0x0409, ""},     {0x0C04, "zhcn"}, {0x0804, "zhtw"}, {0x0404, "zhtw"}, {0x0416, "ptww"},
      {0x0816, "ptww"}, {0x0415, "plww"}, {0x0412, "koww"}, {0x0421, "idww"}, {0x041A, "srww"}, {0x081A, "srww"},
      {0x0401, "arww"}, {0x040D, "heww"}, {0x0411, "jaww"}, {0x043F, "kkww"}, {0x041D, ""},     {0x0000, ""},
  };
  for (const auto& [id, acronym] : cases) EXPECT_EQ(language.languageAcronymLookup(id), acronym) << std::hex << id;
  EXPECT_THAT(fake.LogLines(), Contains("AppLanguage: languageAcronymLookup - LANGID code 0x0C04"));
  EXPECT_THAT(fake.LogLines(), Contains("AppLanguage: languageAcronymLookup - LANGID Trad. Chinese match"));
  EXPECT_THAT(fake.LogLines(), Contains("AppLanguage: languageAcronymLookup - primLang 0x1A, subLang 0x02"));
}

TEST(AppLanguageTest, TheUsersLanguageBeforeTheSystems) {
  struct Case {
    uint16_t user, system;
    const char* acronym;
    bool systemAsked;
  };
  // The system's language is asked only when the user's gives no acronym, as 0x0409 does; when
  // neither has one, the result stays empty.
  const Case cases[] = {
      {0x040C, 0x0407, "frww", false},
      {0x0409, 0x0407, "deww", true},  // an English interface on a German system
      {0x0409, 0x0409, "", true},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.languages.user = c.user;
    fake.languages.system = c.system;
    CDownloaderApp app(fake.services, {"downloader"});
    app.InitInstance();
    AppLanguage language(app);
    EXPECT_EQ(language.getFourLetterLanguageAcronym(), c.acronym);
    const auto lines = fake.LogLines();
    // InitInstance goes through the same lookup as the direct call, so the line appears twice or
    // not at all.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "AppLanguage: getFourLetterLanguageAcronym - GetSystemDefaultLangID"),
              c.systemAsked ? 2 : 0)
        << c.acronym;  // InitInstance asked once already
  }
}

// A resource library's table, as the build generates it.
constexpr DownloaderResourceText kGermanTexts[] = {{248, "Übersetzt"}, {253, "Corvane Druckeraktualisierung"}};
constexpr DownloaderConsoleText kGermanConsole[] = {{"box.press-enter", "(Eingabetaste drücken)"},
                                                    {"select.checking", "Drucker wird geprüft..."}};
constexpr DownloaderResources kGerman = {kDownloaderResourcesAbi, "de", 2, kGermanTexts, "", 115, 0, 2, kGermanConsole};
constexpr DownloaderResourceText kArabicTexts[] = {{253, "تحديث طابعة Corvane"}};
constexpr DownloaderResources kArabic = {kDownloaderResourcesAbi, "ar", 1, kArabicTexts, "", 100, 1, 0, nullptr};
constexpr DownloaderResourceText kUnsorted[] = {{253, "b"}, {248, "a"}};
constexpr DownloaderResources kBroken = {kDownloaderResourcesAbi, "xx", 2, kUnsorted, "", 100, 0, 0, nullptr};
constexpr DownloaderConsoleText kUnsortedConsole[] = {{"select.checking", "b"}, {"box.warning", "a"}};
constexpr DownloaderResources kBrokenConsole = {kDownloaderResourcesAbi, "xx", 1, kArabicTexts, "", 100, 0,
                                                2, kUnsortedConsole};
constexpr DownloaderResources kOtherVersion = {kDownloaderResourcesAbi + 1, "de", 0, nullptr, "", 100, 0, 0, nullptr};
const DownloaderResources* German() { return &kGerman; }
const DownloaderResources* Arabic() { return &kArabic; }
const DownloaderResources* Broken() { return &kBroken; }
const DownloaderResources* BrokenConsole() { return &kBrokenConsole; }
const DownloaderResources* OtherVersion() { return &kOtherVersion; }

// Gives each test a folder that plays the program's own, with the libraries as files in it. A test
// first sets the languages and puts the libraries in place, then calls Start(), because the
// library is chosen and loaded during InitInstance.
class ResourceLibraryTest : public ::testing::Test {
 public:  // the cases' preparations reach the fixture
  ResourceLibraryTest() {
    fs::create_directories(folder);
    // Libraries are looked for beside the executable, so its path has to point into the folder
    // before an app starts. The folder member is already set here, although it is declared further
    // down.
    fake.system.executablePath = (folder / "downloader").string();
  }
  ~ResourceLibraryTest() override { fs::remove_all(folder); }

  // A file beside the program that loads as a library with this table.
  void Library(const std::string& name, DownloaderResourcesFunction table) {
    // Both steps are needed. The file has to exist on disk, or the program reports it as not
    // found; the fake loader then answers for the same full path with the table's function.
    std::ofstream(folder / name) << "library";
    fake.libraries.Provide((folder / name).string(),
                           {{kDownloaderResourcesSymbol, platform::FakeLibraryLoader::FunctionSymbol(table)}});
  }
  void Start(std::vector<std::string> arguments = {"downloader"}) {
    // On a repeated call the new app is built before the old one is destroyed.
    app = std::make_unique<CDownloaderApp>(fake.services, std::move(arguments));
    app->InitInstance();
  }
  // Compares whole lines; part of a line is not enough.
  bool Logged(const std::string& line) const {
    const auto lines = fake.LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // The process number keeps test programs that run at the same time out of each other's folder,
  // which the destructor deletes.
  const fs::path folder = fs::path(::testing::TempDir()) / ("resource-library-" + std::to_string(::getpid()));
  FakePlatform fake;
  std::unique_ptr<CDownloaderApp> app;
};

TEST_F(ResourceLibraryTest, TheUsersLanguageLibraryReplacesEveryTextUntilShutDown) {
  fake.languages.user = 0x0407;
  Library("Downloader_deww.so", German);
  Start();
  EXPECT_TRUE(Logged("Downloader - Four letter language acronym [deww]"));
  EXPECT_TRUE(Logged("Downloader - Resource Dll loaded: [Downloader_deww.so]."));
  EXPECT_EQ(app->LoadText(248), "Übersetzt");
  EXPECT_EQ(app->LoadText(101), "");  // a number the library lacks
  EXPECT_EQ(fake.ui.layout.widthPercent, 115u);
  EXPECT_FALSE(fake.ui.layout.rightToLeft);
  // The console's texts of the library go to the interface with its layout.
  EXPECT_EQ(fake.ui.layout.consoleTexts, (std::map<std::string, std::string>{
                                             {"box.press-enter", "(Eingabetaste drücken)"},
                                             {"select.checking", "Drucker wird geprüft..."}}));
  EXPECT_EQ(fake.libraries.LoadedNow(), 1);
  app->ExitInstance();
  EXPECT_EQ(fake.libraries.LoadedNow(), 0);
  EXPECT_EQ(app->LoadText(101), "&About Downloader...");
}

TEST_F(ResourceLibraryTest, EnglishWhenTheLibraryIsMissingOrUnusable) {
  struct Case {
    const char* name;
    uint16_t user;
    std::vector<std::string> arguments;
    std::function<void(ResourceLibraryTest&)> prepare;
    std::string line;
  };
  const Case cases[] = {
      {"English interface", 0x0409, {"downloader"}, [](ResourceLibraryTest&) {},
       "Downloader - Resource Dll could not be found: [Downloader_.so]. Defaulting to English."},
      {"no library for the language", 0x040C, {"downloader"}, [](ResourceLibraryTest&) {},
       "Downloader - Resource Dll could not be found: [Downloader_frww.so]. Defaulting to English."},
      {"the loader refuses the file", 0x040C, {"downloader"},
       [](ResourceLibraryTest& t) {
         std::ofstream(t.folder / "Downloader_frww.so") << "not a library";
         t.fake.libraries.FailToLoad((t.folder / "Downloader_frww.so").string(), "invalid ELF header");
       },
       "Downloader - Resource Dll could not be loaded: [Downloader_frww.so]. Defaulting to English."},
      {"no table in the library", 0x040C, {"downloader"},
       [](ResourceLibraryTest& t) {
         std::ofstream(t.folder / "Downloader_frww.so") << "library";
         t.fake.libraries.Provide((t.folder / "Downloader_frww.so").string(), {});
       },
       "Downloader - Resource Dll [Downloader_frww.so]: no downloader_resources in the library"},
      {"a table of another version", 0x040C, {"downloader"},
       [](ResourceLibraryTest& t) { t.Library("Downloader_frww.so", OtherVersion); },
       "Downloader - Resource Dll [Downloader_frww.so]: the library's table is of another version"},
      {"texts out of order", 0x040C, {"downloader"},
       [](ResourceLibraryTest& t) { t.Library("Downloader_frww.so", Broken); },
       "Downloader - Resource Dll [Downloader_frww.so]: the library's table of texts is malformed"},
      {"console texts out of order", 0x040C, {"downloader"},
       [](ResourceLibraryTest& t) { t.Library("Downloader_frww.so", BrokenConsole); },
       "Downloader - Resource Dll [Downloader_frww.so]: the library's table of console texts is malformed"},
      {"-resourceDll names a missing file", 0x0407, {"downloader", "-resourceDll", "mine.so"},
       [](ResourceLibraryTest& t) { t.Library("Downloader_deww.so", German); },
       "Downloader - Resource Dll could not be found: [mine.so]. Defaulting to English."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fake.languages.user = c.user;
    c.prepare(*this);
    Start(c.arguments);
    EXPECT_TRUE(Logged(c.line));
    EXPECT_EQ(app->LoadText(101), "&About Downloader...");
    app->ShowMessageBox("text", "caption");
    EXPECT_FALSE(fake.ui.boxes.back().rightToLeft);
    app->ExitInstance();
  }
}

TEST_F(ResourceLibraryTest, AResourceDllBesideTheProgramIsLoadedWhateverTheLanguage) {
  fake.languages.user = 0x0407;
  Library("Downloader_deww.so", German);
  Library("arabic.so", Arabic);
  // The German library would fit the user's language and is in place, so loading the Arabic one
  // shows that the switch comes first.
  Start({"downloader", "-resourceDll", "arabic.so"});
  EXPECT_TRUE(Logged("Downloader - Resource Dll loaded: [arabic.so]."));
  // The loader is asked for the full path beside the program, not for the bare name given on the
  // command line.
  EXPECT_EQ(fake.libraries.LastRequestedName(), (folder / "arabic.so").string());
  EXPECT_EQ(app->LoadText(253), "تحديث طابعة Corvane");
  EXPECT_TRUE(fake.ui.layout.rightToLeft);
  app->ShowMessageBox("text", app->LoadText(253));
  EXPECT_TRUE(fake.ui.boxes.back().rightToLeft);  // the name holds "ar"
}

// Where the system keeps the catalogue in string tables (the Windows
// program), the texts come from the program's table and then from the
// library's; the exported-table loader is never asked.
class StringTableLibraryTest : public ResourceLibraryTest {
 public:
  StringTableLibraryTest() {
    strings.ProvideProgram({{101, "&About Downloader..."}, {253, "Corvane Printer Update"}});
    // Setting this pointer is what makes the app use string tables, so it has to be done before
    // Start().
    fake.services.strings = &strings;
  }

  platform::FakeStringResources strings;
};

TEST_F(StringTableLibraryTest, TheLibrarysTableReplacesTheProgramsUntilShutDown) {
  fake.languages.user = 0x0407;
  std::ofstream(folder / "Downloader_deww.dll") << "resources";
  strings.ProvideLibrary((folder / "Downloader_deww.dll").string(), {{248, "Übersetzt"}});
  // The name is given because the one formed from the acronym ends in ".so" in these tests.
  Start({"downloader", "-resourceDll", "Downloader_deww.dll"});
  EXPECT_TRUE(Logged("Downloader - Resource Dll loaded: [Downloader_deww.dll]."));
  EXPECT_EQ(app->LoadText(248), "Übersetzt");
  EXPECT_EQ(app->LoadText(101), "");  // a number the library lacks
  EXPECT_EQ(strings.OpenNow(), 1);
  // The German texts came from the string table; the other loader holds nothing.
  EXPECT_EQ(fake.libraries.LoadedNow(), 0);
  app->ExitInstance();
  EXPECT_EQ(strings.OpenNow(), 0);
  EXPECT_EQ(app->LoadText(101), "&About Downloader...");
  EXPECT_EQ(app->LoadText(248), "");  // the program's table, not the compiled-in catalogue
}

TEST_F(StringTableLibraryTest, AFileWithoutAStringTableLeavesTheProgramsTexts) {
  fake.languages.user = 0x0407;
  // The file is found on disk, but no string table was provided for its path, so opening it fails.
  std::ofstream(folder / "Downloader_deww.dll") << "not a library";
  Start({"downloader", "-resourceDll", "Downloader_deww.dll"});
  EXPECT_TRUE(Logged("Downloader - Resource Dll could not be loaded: [Downloader_deww.dll]. Defaulting to English."));
  // Two lines are logged: the general one above, and this one with the reason, which repeats the
  // full path.
  EXPECT_TRUE(Logged("Downloader - Resource Dll [Downloader_deww.dll]: " + (folder / "Downloader_deww.dll").string() +
                     ": no string table"));
  EXPECT_EQ(app->LoadText(253), "Corvane Printer Update");
  // A failed attempt leaves nothing open, even before ExitInstance.
  EXPECT_EQ(strings.OpenNow(), 0);
}

}  // namespace
