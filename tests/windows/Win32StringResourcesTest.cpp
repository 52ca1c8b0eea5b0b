// The string tables of the program and its resource libraries through the
// system's resource functions: the program's own texts, a library's that
// replace them, the library as the source of the dialog templates while its
// table lives, and the files that are no resource library.
#include "platform/win32/Win32StringResources.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "TestPlaces.h"
#include "platform/Platform.h"
#include "resources/StringTableCatalogue.h"

namespace platform {
namespace {

using windows_test::ProgramFolder;

std::string German() { return ProgramFolder() + "Downloader_deww.dll"; }
std::string French() { return ProgramFolder() + "Downloader_frww.dll"; }

// The width of dialog template 130 in the module, in dialog units.
int LanguageDialogWidth(HMODULE module) {
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(130), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
  if (found == nullptr) return -1;
  const auto* words = static_cast<const WORD*>(::LockResource(::LoadResource(module, found)));
  return words == nullptr ? -1 : static_cast<short>(words[11]);  // DLGTEMPLATEEX: cx after 22 bytes
}

TEST(Win32StringResourcesTest, TheProgramsOwnTable) {
  Win32StringResources resources;
  auto program = resources.Program();
  EXPECT_EQ(program->Text(101), "&About Downloader...");
  EXPECT_EQ(program->Text(277), " ");
  for (int number : {0, 100, 284, -1, 70000}) EXPECT_EQ(program->Text(number), "") << number;
  EXPECT_EQ(resources.ResourceModule(), ::GetModuleHandleW(nullptr));
}

TEST(Win32StringResourcesTest, ALibrarysTableAndTemplatesWhileItLives) {
  Win32StringResources resources;
  const int englishWidth = LanguageDialogWidth(resources.ResourceModule());
  EXPECT_EQ(englishWidth, 318);
  std::string problem = "left over";
  {
    auto german = resources.OpenLibrary(German(), problem);
    ASSERT_NE(german, nullptr) << problem;
    EXPECT_EQ(problem, "");
    EXPECT_EQ(german->Text(101), "&Info über Downloader...");
    EXPECT_NE(resources.ResourceModule(), ::GetModuleHandleW(nullptr));
    EXPECT_EQ(LanguageDialogWidth(resources.ResourceModule()), 366);  // the German templates are wider
    {
      auto french = resources.OpenLibrary(French(), problem);
      ASSERT_NE(french, nullptr) << problem;
      EXPECT_EQ(french->Text(101), "À &propos de Downloader...");
    }
    // Back to the library still open.
    EXPECT_EQ(LanguageDialogWidth(resources.ResourceModule()), 366);
    EXPECT_EQ(german->Text(115), "Spanisch");
  }
  EXPECT_EQ(resources.ResourceModule(), ::GetModuleHandleW(nullptr));
}

TEST(Win32StringResourcesTest, FilesThatAreNoResourceLibrary) {
  const std::string text = ProgramFolder() + "not-a-library.dll";
  std::ofstream(text) << "not a library";
  struct Case {
    std::string path, problem;
  };
  const Case cases[] = {
      {ProgramFolder() + "no-such-library.dll", "(error "},
      {text, "(error "},
      {ProgramFolder() + "planted\\planted-library.dll", ": no string table"},  // code, no texts
  };
  Win32StringResources resources;
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(resources.OpenLibrary(c.path, problem), nullptr) << c.path;
    EXPECT_EQ(problem.rfind(c.path, 0), 0u) << problem;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_EQ(resources.ResourceModule(), ::GetModuleHandleW(nullptr));
  }
  ::DeleteFileW(ToWide(text).c_str());
}

TEST(Win32StringResourcesTest, TheProgramsCatalogueIsItsStringTable) {
  Win32StringResources resources;
  Platform system;
  system.strings = &resources;
  EXPECT_EQ(ProgramCatalogue(system)->Text(253), "Corvane Printer Update");
  EXPECT_EQ(ProgramCatalogue(Platform{})->Text(253), "Corvane Printer Update");  // compiled in
  std::string problem;
  StringTableCatalogue spanish(resources.OpenLibrary(ProgramFolder() + "Downloader_esww.dll", problem));
  EXPECT_EQ(spanish.Text(115), "Español");
}

}  // namespace
}  // namespace platform
