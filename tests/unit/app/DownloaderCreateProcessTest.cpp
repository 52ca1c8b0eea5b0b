// The follow-up program: the command line becomes an argument vector, the
// program is looked for beside this one, and a failure is logged.
#include <gmock/gmock.h>

#include "app/CDownloaderApp.h"
#include "tests/support/platform/FakePlatform.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

TEST(DownloaderCreateProcessTest, TheCommandLineBecomesTheArguments) {
  struct Case {
    std::string commandLine;
    std::vector<std::string> arguments;
  };
  // No shell takes part: semicolon, bar, dollar sign and backquotes arrive as plain text. Only
  // blanks and quotes divide the line, and an empty pair of quotes stays as an empty argument.
  const Case cases[] = {
      {"helper", {"helper"}},
      {"\"setup helper\" -finish", {"setup helper", "-finish"}},
      {"  helper   a  b ", {"helper", "a", "b"}},
      {"helper \"\" x\"y z\"w", {"helper", "", "xy zw"}},
      {"helper; rm -rf / | cat $HOME `id`", {"helper;", "rm", "-rf", "/", "|", "cat", "$HOME", "`id`"}},
      {"/opt/other/helper -x", {"/opt/other/helper", "-x"}},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.system.executablePath = "/opt/corvane/downloader";
    CDownloaderApp app(fake.services, {"downloader"});
    app.InitInstance();
    EXPECT_TRUE(app.DownloaderCreateProcess(c.commandLine));
    // Stops here when nothing was started, since the first request is read next.
    ASSERT_EQ(fake.processes.requests.size(), 1u);
    EXPECT_THAT(fake.processes.requests[0].arguments, ElementsAreArray(c.arguments)) << c.commandLine;
    // The folder is the executable's path up to and including the last slash.
    EXPECT_EQ(fake.processes.requests[0].programFolder, "/opt/corvane/");
    app.ExitInstance();
  }
}

TEST(DownloaderCreateProcessTest, AFailureIsLoggedWithTheSystemsCode) {
  FakePlatform fake;
  // A non-zero answer is a failure and appears in the log as the code in brackets.
  fake.processes.answer = 13;
  CDownloaderApp app(fake.services, {"downloader"});
  app.InitInstance();
  EXPECT_FALSE(app.DownloaderCreateProcess("helper -x"));
  // The line feed belongs to the message itself; the log's own CR LF would not match here.
  EXPECT_THAT(fake.LogText(), HasSubstr("DownloaderCreateProcess helper -x failed (13)\n"));
  app.ExitInstance();
}

}  // namespace
