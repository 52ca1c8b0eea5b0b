// The build's translator from the outside: a translation that loses or adds
// a placeholder, an access key or a line break, or that is of old English
// texts, is refused with the text's number; a good one becomes a library
// source; the template must list every text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RunProgram.h"

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// The header entry of a PO file, an empty msgid whose msgstr holds the metadata. The doubled
// backslashes leave a literal \n inside the quoted PO strings, while the plain ones end the lines;
// the blank line at the end lets entries be appended directly.
const std::string kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// The texts go in verbatim, so callers pass them already escaped for PO: "\\n" in a C++ literal
// reaches the file as backslash and n, one line break of the text. The closing blank line
// separates entries, so calls can be chained with +, and a "#, fuzzy\n" put in front of one
// belongs to that entry alone.
std::string Entry(int number, const std::string& english, const std::string& translation) {
  return "msgctxt \"" + std::to_string(number) + "\"\nmsgid \"" + english + "\"\nmsgstr \"" + translation + "\"\n\n";
}

// The folder is shared by the tests of one process, so an out.cpp of an earlier run may still be
// there. A test that expects no output must remove the file before it runs the translator.
class PoCatalogueTest : public ::testing::Test {
 protected:
  // Writes de.po on every call, also when the caller's own arguments do not mention it. An empty
  // argument list stands for the usual call, de.po in and out.cpp out; a list that is not empty
  // replaces both paths.
  ProgramResult Translate(const std::string& po, const std::vector<std::string>& arguments = {}) {
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the program starts.
    std::ofstream(folder / "de.po", std::ios::binary) << po;
    ProgramRun run;
    run.program = std::string(BUILD_BIN_DIR) + "/po-catalogue";
    run.arguments = arguments.empty() ? std::vector<std::string>{(folder / "de.po").string(), Output()} : arguments;
    return RunProgram(run);
  }
  std::string Output() const { return (folder / "out.cpp").string(); }

  // Runs for each fixture object; create_directories accepts a folder that already exists. The
  // process id keeps test processes that run at the same time out of each other's files.
  const fs::path folder = [] {
    const fs::path path = fs::path(::testing::TempDir()) / ("po-catalogue-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
};

TEST_F(PoCatalogueTest, RefusesWhatATranslatorLost) {
  struct Case {
    std::string entry;
    std::string message;
  };
  // Each entry breaks one rule and keeps the others, so the message shows which check refused it.
  // "&Continue on" and "&Fortfahren" both have one access key, for example, which leaves the
  // outdated msgid as the only reason; the escaped \n of text 108 counts as 1 line break against 0
  // in "Danke.".
  const Case cases[] = {
      {Entry(107, "This operation normally takes about [#s] minute(s).", "Dies dauert einige Minuten."),
       "text 107: \"[#s]\": 1 in the original, 0 in the translation"},
      {Entry(109, "&Continue", "Fortfahren"), "text 109: access keys \"&\": 1 in the original, 0 in the translation"},
      {Entry(108, "Thank you for your patience.\\nEnjoy your new Corvane Brivora printer!", "Danke."),
       "text 108: line breaks: 1 in the original, 0 in the translation"},
      {Entry(109, "&Continue on", "&Fortfahren"), "text 109: msgid is not the current English text"},
      {Entry(99999, "&Continue", "&Fortfahren"), "is no number of the catalogue"},
  };
  for (const Case& c : cases) {
    // Without this, a file left by an earlier run would make the check for a missing output fail.
    // Removing a file that is not there is no error.
    fs::remove(Output());
    const ProgramResult result = Translate(kHeader + c.entry);
    EXPECT_EQ(result.exitStatus, 1) << c.message;
    EXPECT_THAT(result.errors, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(Output())) << c.message;
  }
}

TEST_F(PoCatalogueTest, AGoodTranslationBecomesTheLibrarysTable) {
  const ProgramResult result = Translate(kHeader + Entry(109, "&Continue", "&Fortfahren") +
                                         Entry(107, "This operation normally takes about [#s] minute(s).",
                                               "Dies dauert etwa [#s] Minute(n)."));
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  const std::string source = ReadFileBytes(Output());
  // The closing "},\n" pins the end of the row, so text added after the translation would fail
  // too. The entries are given as 109, then 107; each row is searched for by itself, so the order
  // in the table is not checked.
  EXPECT_THAT(source, HasSubstr("{107, \"Dies dauert etwa [#s] Minute(n).\"},\n"));
  EXPECT_THAT(source, HasSubstr("{109, \"&Fortfahren\"},\n"));
  EXPECT_THAT(source, HasSubstr("downloader_resources"));
}

// As gettext does: a text without a translation, with a fuzzy one, or not
// in the file at all, is the English text in the library.
TEST_F(PoCatalogueTest, WhatIsNotTranslatedIsEnglishInTheLibrary) {
  // Three entries for three states: 109 is translated, 256 has an empty msgstr, and 221 has a
  // translation under a fuzzy mark. Texts 105 and 283 are left out of the file altogether.
  const ProgramResult result =
      Translate(kHeader + Entry(109, "&Continue", "&Fortfahren") + Entry(256, "&Close", "") + "#, fuzzy\n" +
                Entry(221, "&Cancel", "&Abbrechen"));
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  const std::string source = ReadFileBytes(Output());
  EXPECT_THAT(source, HasSubstr("{109, \"&Fortfahren\"},\n"));
  EXPECT_THAT(source, HasSubstr("{256, \"&Close\"},\n"));
  // The file offers "&Abbrechen" for this text, but the fuzzy mark makes the row fall back to the
  // msgid.
  EXPECT_THAT(source, HasSubstr("{221, \"&Cancel\"},\n"));
  EXPECT_THAT(source, HasSubstr("{105, \"While the printer is being updated, please do not touch the printer"));
  EXPECT_THAT(source, HasSubstr("{283, "));
  EXPECT_THAT(result.errors, HasSubstr("1 of the catalogue's"));
}

// The console's texts come in the same file under "console:" contexts:
// checked against their English texts and values, English where the file
// has none, in a table of their own.
TEST_F(PoCatalogueTest, TheConsoleTextsHaveATableOfTheirOwn) {
  // The translation names {2} before {1}: values may change places as long as each is still there.
  // The escaped quotes are part of the text and must come out escaped again in the C++ row.
  const std::string console =
      "msgctxt \"console:select.not-listed\"\nmsgid \"\\\"{1}\\\" is not a printer of the list (1 to {2}).\"\n"
      "msgstr \"{2} Drucker: \\\"{1}\\\" ist keiner.\"\n\n";
  const ProgramResult good = Translate(kHeader + console);
  EXPECT_EQ(good.exitStatus, 0) << good.errors;
  const std::string source = ReadFileBytes(Output());
  EXPECT_THAT(source, HasSubstr("{\"select.not-listed\", \"{2} Drucker: \\\"{1}\\\" ist keiner.\"},\n"));
  // This text is not in the file, so its row holds the English one.
  EXPECT_THAT(source, HasSubstr("{\"select.checking\", \"Checking the printer...\"},\n"));
  EXPECT_THAT(source, HasSubstr("kConsoleTexts"));

  struct Case {
    std::string entry;
    std::string message;
  };
  // One entry each for an old English text, an unknown name and a lost {1}. They need no blank
  // line at the end because each is the last entry of its file.
  const Case bad[] = {
      {"msgctxt \"console:select.checking\"\nmsgid \"Checking...\"\nmsgstr \"Prüfe...\"\n",
       "console text select.checking: msgid is not the current English text"},
      {"msgctxt \"console:no.such\"\nmsgid \"x\"\nmsgstr \"y\"\n", "msgctxt \"console:no.such\" is no text of the console"},
      {"msgctxt \"console:lists.keep\"\nmsgid \"Enter keeps {1}\"\nmsgstr \"Eingabetaste behält\"\n",
       "console text lists.keep: \"{1}\": 1 in the original, 0 in the translation"},
  };
  for (const Case& c : bad) {
    // The good run above has left an out.cpp, which would make the first case fail.
    fs::remove(Output());
    const ProgramResult result = Translate(kHeader + c.entry);
    EXPECT_EQ(result.exitStatus, 1) << c.message;
    EXPECT_THAT(result.errors, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(Output()));
  }
}

// Two buttons of one dialog with the same access key: the key could press
// only one of them.
struct CollisionCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and made of
  // letters and digits.
  const char* name;
  std::string entries;
  std::string message;  // "" when the translation is good
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CollisionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CollisionCase& c, std::ostream* out) { *out << c.name; }

// Takes Translate and the folder from the plain fixture; the interface only adds GetParam.
class AccessKeyCollisionTest : public PoCatalogueTest, public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(AccessKeyCollisionTest, RefusedInOneDialogOnly) {
  fs::remove(Output());
  const ProgramResult result = Translate(kHeader + GetParam().entries);
  // A good case ends here: success is the whole expectation, and the checks below are for
  // refusals.
  if (GetParam().message.empty()) {
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    return;
  }
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_THAT(result.errors, HasSubstr(GetParam().message));
  EXPECT_FALSE(fs::exists(Output()));
}

// "&Annulla" and "&Avanti >" meet on a; "&inoltra >" and "< &Indietro" meet on i although one is a
// capital. "&Cancella >" comes alone and meets the English "&Cancel", which stays in the library
// because the file has no entry for it. "A&vanti >" moves the key to v and is accepted, and so are
// two texts with the key a that share no dialog.
INSTANTIATE_TEST_SUITE_P(
    Keys, AccessKeyCollisionTest,
    ::testing::Values(
        CollisionCase{"NextAndCancel", Entry(221, "&Cancel", "&Annulla") + Entry(265, "&Next >", "&Avanti >"),
                      "texts 265 \"&Avanti >\" and 221 \"&Annulla\" have the same access key \"a\" in dialog 130"},
        CollisionCase{"CaseDoesNotCount", Entry(266, "< &Back", "< &Indietro") + Entry(265, "&Next >", "&inoltra >"),
                      "texts 265 \"&inoltra >\" and 266 \"< &Indietro\" have the same access key \"i\" in dialog 130"},
        CollisionCase{"AgainstAnEnglishText", Entry(265, "&Next >", "&Cancella >"), "have the same access key \"c\""},
        CollisionCase{"DifferentKeys", Entry(221, "&Cancel", "&Annulla") + Entry(265, "&Next >", "A&vanti >"), ""},
        CollisionCase{"OtherDialogs", Entry(256, "&Close", "&Annulla") + Entry(221, "&Cancel", "&Abbrechen"), ""}),
    [](const ::testing::TestParamInfo<CollisionCase>& info) { return std::string(info.param.name); });

TEST_F(PoCatalogueTest, TheTemplateMustListEveryText) {
  const ProgramResult good =
      Translate("", {"--template", std::string(SOURCE_DIR) + "/resources/translations/downloader.pot"});
  EXPECT_EQ(good.exitStatus, 0) << good.errors;
  // The empty text passed to Translate has just made de.po an empty file, which serves here as a
  // template that lists nothing.
  const ProgramResult partial = Translate("", {"--template", (folder / "de.po").string()});
  EXPECT_EQ(partial.exitStatus, 1);
  EXPECT_THAT(partial.errors, HasSubstr("text 101 of the catalogue is missing"));
}

}  // namespace
