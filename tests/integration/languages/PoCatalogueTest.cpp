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

// Runs the built po-catalogue program on small German catalogues and judges it by exit status,
// error text and the source file it writes. A test joins kHeader and one or more Entry blocks, and
// Translate saves them as de.po and starts the program on that file. When a test passes its own
// arguments, they replace the default pair of de.po and out.cpp.
const std::string kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// The texts go in unescaped, so a caller writes a line break as \\n to get the two characters \n
// into the PO file; a bare quote or newline would break the entry.
std::string Entry(int number, const std::string& english, const std::string& translation) {
  return "msgctxt \"" + std::to_string(number) + "\"\nmsgid \"" + english + "\"\nmsgstr \"" + translation + "\"\n\n";
}

class PoCatalogueTest : public ::testing::Test {
 protected:
  ProgramResult Translate(const std::string& po, const std::vector<std::string>& arguments = {}) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program starts.
    std::ofstream(folder / "de.po", std::ios::binary) << po;
    ProgramRun run;
    run.program = std::string(BUILD_BIN_DIR) + "/po-catalogue";
    run.arguments = arguments.empty() ? std::vector<std::string>{(folder / "de.po").string(), Output()} : arguments;
    return RunProgram(run);
  }
  std::string Output() const { return (folder / "out.cpp").string(); }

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
  // Each entry breaks one rule: "&Continue on" keeps its single access key on both sides, so the
  // changed msgid is what gets refused.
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
    // Without this, a file left by an earlier run would fail the check that a refusal writes
    // nothing.
    fs::remove(Output());
    const ProgramResult result = Translate(kHeader + c.entry);
    EXPECT_EQ(result.exitStatus, 1) << c.message;
    EXPECT_THAT(result.errors, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(Output())) << c.message;
  }
}

TEST_F(PoCatalogueTest, AGoodTranslationBecomesTheLibrarysTable) {
  // Text 109 is given before 107, yet the expected table has 107 first: the output is ordered by
  // number, not by place in the catalogue.
  const ProgramResult result = Translate(kHeader + Entry(109, "&Continue", "&Fortfahren") +
                                         Entry(107, "This operation normally takes about [#s] minute(s).",
                                               "Dies dauert etwa [#s] Minute(n)."));
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  const std::string source = ReadFileBytes(Output());
  EXPECT_THAT(source, HasSubstr("{107, \"Dies dauert etwa [#s] Minute(n).\"},\n    {109, \"&Fortfahren\"}"));
  EXPECT_THAT(source, HasSubstr("downloader_resources"));
}

TEST_F(PoCatalogueTest, TheTemplateMustListEveryText) {
  const ProgramResult good =
      Translate("", {"--template", std::string(SOURCE_DIR) + "/resources/translations/downloader.pot"});
  EXPECT_EQ(good.exitStatus, 0) << good.errors;
  // Translate has just written an empty de.po, so as a template it lacks every text, and 101 is
  // reported.
  const ProgramResult partial = Translate("", {"--template", (folder / "de.po").string()});
  EXPECT_EQ(partial.exitStatus, 1);
  EXPECT_THAT(partial.errors, HasSubstr("text 101 of the catalogue is missing"));
}

}  // namespace
