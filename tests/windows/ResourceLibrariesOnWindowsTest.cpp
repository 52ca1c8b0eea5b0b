// The program's own resources and the resource-only libraries of the
// translations (Downloader_<acronym>.dll beside the program), as the
// system's loader sees them: every text of the English catalogue under its
// number, in each library the translator's text from its PO file, the
// dialog templates in dialog units, the icon, the banner and the version.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PoFileTexts.h"
#include "TestPlaces.h"
#include "platform/win32/WideText.h"
#include "resources/EnglishCatalogue.h"

namespace {

using platform::FromWide;
using platform::ToWide;

constexpr int kLastNumber = 300;  // above every number of the catalogue

// A library loaded as data only: nothing of it runs.
struct DataModuleFree {
  // HMODULE is itself a pointer, so the unique_ptr below is declared on what it points to. A null
  // module, from a failed load, never reaches this call.
  void operator()(HMODULE module) const { ::FreeLibrary(module); }
};
using DataModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, DataModuleFree>;

DataModule LoadAsData(const std::string& path) {
  return DataModule(::LoadLibraryExW(ToWide(path).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// The string table's text, UTF-8; empty when the module has none.
std::string TableText(HMODULE module, int number) {
  // With a buffer size of 0, LoadStringW copies nothing: it stores a pointer to the text inside
  // the module and returns its length. That text need not end in a null character, so the length
  // has to bound it, and the pointer is good only while the module stays loaded. FromWide is
  // therefore called here, before the caller can let the library go.
  const wchar_t* text = nullptr;
  const int length = ::LoadStringW(module, static_cast<UINT>(number), reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? FromWide(std::wstring_view(text, static_cast<std::size_t>(length))) : std::string();
}

// The fixed part of an extended dialog template.
#pragma pack(push, 1)
struct DialogHeader {
  // Packed, the fields take 26 bytes as they do in the resource. Default alignment would round the
  // struct up to 28, and the size check and the copy in ReadDialog would then ask for two bytes
  // too many.
  WORD version, signature;
  DWORD helpId, extendedStyle, style;
  WORD controls;
  short x, y, width, height;
};
#pragma pack(pop)

// Fills header and returns true only for an extended template; a missing or too short resource
// returns false with header untouched.
bool ReadDialog(HMODULE module, int id, DialogHeader& header) {
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
  if (found == nullptr || ::SizeofResource(module, found) < sizeof header) return false;
  const void* data = ::LockResource(::LoadResource(module, found));
  if (data == nullptr) return false;
  std::memcpy(&header, data, sizeof header);
  // Version 1 with signature 0xFFFF marks the extended form. A plain template begins with its
  // style instead, so its sizes and control count would be read from the wrong places.
  return header.version == 1 && header.signature == 0xFFFF;
}

// Width and height are those at 100 percent; the translations' widths are worked out from them.
struct DialogCase {
  int id, width, height, controls;
};
// The templates of the dialogs, in the English dialog units.
constexpr DialogCase kDialogs[] = {
    {100, 235, 55, 4},    // About
    {102, 320, 262, 9},   // firmware progress
    {130, 318, 181, 11},  // language and location
    {235, 384, 242, 6},   // printer selection
};

// The ASSERT lines end only this helper, not the test that called it, so a caller goes on to its
// next library after a failure here.
void ExpectPictures(HMODULE module, const std::string& name) {
  EXPECT_NE(::FindResourceW(module, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr)
      << name;
  EXPECT_NE(::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16) /* RT_VERSION */), nullptr) << name;
  // A bitmap resource has no file header in front; it starts with the BITMAPINFOHEADER, which is
  // why the copy below begins at its first byte.
  HRSRC banner = ::FindResourceW(module, MAKEINTRESOURCEW(133), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
  ASSERT_NE(banner, nullptr) << name;
  BITMAPINFOHEADER info{};
  ASSERT_GE(::SizeofResource(module, banner), sizeof info);
  std::memcpy(&info, ::LockResource(::LoadResource(module, banner)), sizeof info);
  EXPECT_EQ(info.biWidth, 705) << name;
  EXPECT_EQ(info.biHeight, 63) << name;
}

// The translations the build made libraries of.
std::vector<std::string> Acronyms() {
  // The stem of each PO file is the acronym: "deww.po" gives "deww". The order is whatever the
  // folder iteration yields, so no test may depend on it.
  std::vector<std::string> acronyms;
  for (const auto& entry : std::filesystem::directory_iterator(TRANSLATIONS_DIR)) {
    if (entry.path().extension() == ".po") acronyms.push_back(entry.path().stem().string());
  }
  return acronyms;
}

// ProgramFolder ends in a backslash, so "deww" gives Downloader_deww.dll in the test program's own
// folder.
std::string LibraryPath(const std::string& acronym) {
  return windows_test::ProgramFolder() + "Downloader_" + acronym + ".dll";
}

TEST(ProgramResourcesTest, CarryTheEnglishCatalogueUnderItsNumbers) {
  const EnglishCatalogue english;
  HMODULE program = ::GetModuleHandleW(nullptr);
  int texts = 0;
  // Numbers without an English text are compared too: both sides must then be empty, so a stray
  // string in the table fails.
  for (int number = 0; number <= kLastNumber; ++number) {
    EXPECT_EQ(TableText(program, number), english.Text(number)) << number;
    texts += english.Text(number).empty() ? 0 : 1;
  }
  // Without this count, a catalogue and a string table that were both empty would agree and pass.
  EXPECT_EQ(texts, 183);
}

TEST(ProgramResourcesTest, CarryTheDialogTemplatesInDialogUnits) {
  HMODULE program = ::GetModuleHandleW(nullptr);
  for (const DialogCase& dialog : kDialogs) {
    DialogHeader header{};
    ASSERT_TRUE(ReadDialog(program, dialog.id, header)) << dialog.id;
    EXPECT_EQ(header.width, dialog.width) << dialog.id;
    EXPECT_EQ(header.height, dialog.height) << dialog.id;
    EXPECT_EQ(header.controls, dialog.controls) << dialog.id;
    EXPECT_EQ(header.extendedStyle & WS_EX_LAYOUTRTL, 0u) << dialog.id;
  }
  ExpectPictures(program, "the program");
}

TEST(ResourceLibrariesTest, EveryTranslationHasItsLibrary) {
  const std::vector<std::string> acronyms = Acronyms();
  // Guards the loops over Acronyms: with no PO files found they would check nothing and still
  // succeed.
  EXPECT_GE(acronyms.size(), 5u);
  for (const std::string& acronym : acronyms) {
    EXPECT_TRUE(std::filesystem::is_regular_file(ToWide(LibraryPath(acronym)))) << LibraryPath(acronym);
  }
}

TEST(ResourceLibrariesTest, CarryEveryTextOfTheCatalogueAsTheTranslatorsWroteIt) {
  const EnglishCatalogue english;
  for (const std::string& acronym : Acronyms()) {
    SCOPED_TRACE(acronym);
    const windows_test::PoFileTexts po = windows_test::ReadPoFile(TRANSLATIONS_DIR "/" + acronym + ".po");
    // An ASSERT in this loop ends the whole test, so the translations after the failing one are
    // not looked at.
    ASSERT_TRUE(po.read);
    DataModule library = LoadAsData(LibraryPath(acronym));
    ASSERT_NE(library, nullptr) << LibraryPath(acronym) << ": error " << ::GetLastError();
    for (int number = 0; number <= kLastNumber; ++number) {
      const std::string text = TableText(library.get(), number);
      if (english.Text(number).empty()) {
        EXPECT_EQ(text, "") << number << " is no number of the catalogue";
        continue;
      }
      EXPECT_NE(text, "") << number;
      // The translator's text is looked up by catalogue number. The ASSERT must come before the
      // comparison, which would otherwise read through the end iterator when the PO file has no
      // usable entry.
      const auto translated = po.texts.find(number);
      ASSERT_NE(translated, po.texts.end()) << number;
      EXPECT_EQ(text, translated->second) << number;
    }
  }
}

struct TextCase {
  const char* acronym;
  int number;
  const char* text;  // UTF-8
};
// Texts outside ASCII, written here as they must come out of the libraries.
constexpr TextCase kTexts[] = {
    {"deww", 101, "&Info über Downloader..."},
    {"deww", 108, "Vielen Dank für Ihre Geduld.\nViel Freude mit Ihrem neuen Drucker Corvane Brivora!"},
    {"frww", 101, "À &propos de Downloader..."},
    {"esww", 115, "Español"},
    {"esww", 206, "España"},
    {"jaww", 101, "Downloader のバージョン情報(&A)..."},
    {"arww", 101, "حول Downloader(&A)..."},
};

TEST(ResourceLibrariesTest, KeepTextsOutsideAscii) {
  // These expectations do not pass through ReadPoFile, so a mistake shared by the PO file's
  // reading and the library's building would still show. The comparison is made on the wide
  // characters themselves rather than after a conversion back to UTF-8.
  for (const TextCase& expected : kTexts) {
    DataModule library = LoadAsData(LibraryPath(expected.acronym));
    ASSERT_NE(library, nullptr) << expected.acronym;
    const wchar_t* text = nullptr;
    const int length =
        ::LoadStringW(library.get(), static_cast<UINT>(expected.number), reinterpret_cast<LPWSTR>(&text), 0);
    EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(length > 0 ? length : 0)), ToWide(expected.text))
        << expected.acronym << " " << expected.number;
  }
}

TEST(ResourceLibrariesTest, CarryTheDialogTemplatesInTheTranslationsWidths) {
  for (const std::string& acronym : Acronyms()) {
    SCOPED_TRACE(acronym);
    const windows_test::PoFileTexts po = windows_test::ReadPoFile(TRANSLATIONS_DIR "/" + acronym + ".po");
    const std::string widthField = windows_test::PoHeaderField(po.header, "X-Dialog-Width-Percent");
    // A PO file without the field keeps the English widths.
    const int percent = widthField.empty() ? 100 : std::stoi(widthField);
    const std::string language = windows_test::PoHeaderField(po.header, "Language");
    // The codes must match exactly; the layout flag is expected for these two languages and must
    // be absent for others.
    const bool rightToLeft = language == "ar" || language == "he";
    DataModule library = LoadAsData(LibraryPath(acronym));
    ASSERT_NE(library, nullptr);
    for (const DialogCase& dialog : kDialogs) {
      DialogHeader header{};
      ASSERT_TRUE(ReadDialog(library.get(), dialog.id, header)) << dialog.id;
      // Adding 50 before dividing rounds to the nearest unit: width 235 at 110 percent is 25850,
      // plus 50 is 25900, giving 259 where plain division would give 258. Heights are not scaled.
      EXPECT_EQ(header.width, (dialog.width * percent + 50) / 100) << dialog.id;
      EXPECT_EQ(header.height, dialog.height) << dialog.id;
      EXPECT_EQ(header.controls, dialog.controls) << dialog.id;
      EXPECT_EQ((header.extendedStyle & WS_EX_LAYOUTRTL) != 0, rightToLeft) << dialog.id;
    }
    ExpectPictures(library.get(), acronym);
  }
}

}  // namespace
