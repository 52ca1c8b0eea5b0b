/*
 * Tests command-line handling at three levels: the switch table built from words, the splitting of
 * one line into tokens, and the settings the application holds after InitInstance. For the last, a
 * helper runs the application object on a fake platform, so that a test can look at both the
 * settings and the log lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CDownloaderApp.h"
#include "app/CmdLineOptions.h"
#include "app/CommandLineTokenizer.h"
#include "tests/support/platform/FakePlatform.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

namespace {

std::vector<std::string> Words(std::initializer_list<const char*> words) { return {words.begin(), words.end()}; }

TEST(CmdLineOptionsTest, SwitchTableRules) {
  CmdLineOptions options;
  // Tokens before the first switch are ignored; "-5" is a value; the second
  // -manifest's own value is dropped but later free values extend the first.
  EXPECT_EQ(options.parse(Words({"prog", "stray", "-manifest", "A", "-n", "-5", "-manifest", "B", "C", "-s"})), 3);
  // The parse result of 3 counts distinct switches, so the repeated -manifest adds nothing to it.
  // Its values are A and C, and an index past them gives the caller's default.
  EXPECT_EQ(options.valueCount("-manifest"), 2);
  EXPECT_EQ(options.value("-manifest", 0, "?"), "A");
  EXPECT_EQ(options.value("-manifest", 1, "?"), "C");
  EXPECT_EQ(options.value("-manifest", 2, "?"), "?");
  EXPECT_EQ(options.value("-n", 0, "?"), "-5");
  // A switch given without a value counts as one empty value, which keeps it apart from an absent
  // switch with its -1.
  EXPECT_EQ(options.valueCount("-s"), 1);
  EXPECT_EQ(options.value("-s", 0, "?"), "");
  EXPECT_EQ(options.valueCount("-absent"), -1);
  EXPECT_EQ(options.value("-absent", 0, "dflt"), "dflt");
  EXPECT_FALSE(options.has("-Manifest"));
}

TEST(CommandLineTokenizerTest, QuotesBlanksAndLimit) {
  struct Case {
    std::string line;
    std::vector<std::string> tokens;
  };
  // A quote only turns blank-splitting off or on and does not end a token, so x"y z"w stays one
  // word. A backslash does not escape a quote: it is kept, and the quote after it still opens a
  // quoted part. An empty pair of quotes makes an empty token.
  const Case cases[] = {
      {"  a  b ", {"a", "b"}},
      {"app.exe -manifest \"C:\\My Files\\m.xml\"", {"app.exe", "-manifest", "C:\\My Files\\m.xml"}},
      {"x\"y z\"w next", {"xy zw", "next"}},
      {"\"unclosed to the end", {"unclosed to the end"}},
      {"\"\" a", {"", "a"}},
      {"no\\\"escape\" here\"", {"no\\escape", "here"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TokenizeCommandLine(c.line, 19), c.tokens) << c.line;

  std::string many;
  for (int i = 1; i <= 25; ++i) many.append("t").append(std::to_string(i)).append(" ");
  // Words past the limit are dropped, not joined to the last token.
  const auto tokens = TokenizeCommandLine(many, 19);
  ASSERT_EQ(tokens.size(), 19u);
  EXPECT_EQ(tokens.back(), "t19");
}

// The fake is declared before the application object and so destroyed after it, which keeps the
// services alive while the application is torn down.
struct ParsedRun {
  FakePlatform fake;
  std::unique_ptr<CDownloaderApp> app;
  explicit ParsedRun(std::vector<std::string> arguments) {
    app = std::make_unique<CDownloaderApp>(fake.services, std::move(arguments));
    app->InitInstance();
  }
  std::vector<std::string> Manifests() const {
    const auto& s = app->Settings();
    return {s.manifestPaths.begin(), s.manifestPaths.begin() + s.manifestCount};
  }
};

TEST(ParseCmdLineTest, ManifestsFromTheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> manifests;
  };
  // A misspelt switch leaves the default manifest in place, whereas -manifest without a value
  // replaces it with one empty path. Of seven paths the first five are kept.
  const Case cases[] = {
      {{"downloader"}, {"manifest.xml"}},
      {{"downloader", "-manifest", "a.xml", "b.xml", "c.xml"}, {"a.xml", "b.xml", "c.xml"}},
      {{"downloader", "-manifest", "A", "-manifest", "B", "C"}, {"A", "C"}},
      {{"downloader", "-Manifest", "x.xml"}, {"manifest.xml"}},
      {{"downloader", "-lang", "deww", "-manifest"}, {""}},
      {{"downloader", "-manifest", "1", "2", "3", "4", "5", "6", "7"}, {"1", "2", "3", "4", "5"}},
  };
  for (const Case& c : cases) {
    ParsedRun run(c.arguments);
    EXPECT_EQ(run.Manifests(), c.manifests) << c.arguments.size();
  }
}

TEST(ParseCmdLineTest, DefaultsLogLinesAndTokenLimit) {
  ParsedRun none({"downloader"});
  EXPECT_THAT(none.fake.LogLines(), Contains("Downloader - ParseCmdLine - Command line: downloader"));
  EXPECT_THAT(none.fake.LogLines(), Contains("Downloader - ParseCmdLine - No switches found. Using defaults."));
  const CmdLineSettings& s = none.app->Settings();
  EXPECT_EQ(s.connect, "network");
  EXPECT_EQ(s.lang, "enww");
  EXPECT_EQ(s.model, "Quorin");
  EXPECT_EQ(s.resourceDll, "");
  EXPECT_EQ(s.mode, "");

  // The 20th token is beyond the limit: its -mode never counts.
  std::vector<std::string> arguments{"downloader", "-s", "-lang", "frww"};
  while (arguments.size() < 19) arguments.push_back("x");
  // The list holds 19 words here, so -mode becomes number 20 and its value number 21. The padding
  // words follow -lang as further values, yet the setting is still its first one, frww.
  arguments.insert(arguments.end(), {"-mode", "UI_TESTING"});
  ParsedRun longLine(arguments);
  EXPECT_EQ(longLine.app->ArgumentTable().size(), 19u);
  EXPECT_EQ(longLine.app->Settings().mode, "");
  EXPECT_EQ(longLine.app->Settings().lang, "frww");
  EXPECT_THAT(longLine.fake.LogLines(), Contains("Downloader - ParseCmdLine - Silent switch set."));
  EXPECT_THAT(longLine.fake.LogLines(), Not(Contains("Downloader - ParseCmdLine - No switches found. Using defaults.")));
}

TEST(ParseCmdLineTest, NonAsciiArgumentsKeepTheirBytes) {
  // Letters outside ASCII must come through unchanged in both the settings and the log line.
  ParsedRun run({"downloader", "-manifest", "/srv/Überweisung/mañana.xml"});
  EXPECT_THAT(run.Manifests(), ElementsAre("/srv/Überweisung/mañana.xml"));
  EXPECT_THAT(run.fake.LogLines(), Contains("Downloader - Loading manifest file [/srv/Überweisung/mañana.xml]"));
}

}  // namespace
