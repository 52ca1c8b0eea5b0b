/*
 * Checks the text that CDebug leaves in the fake platform's files and debugger output, and how it
 * derives the log's path. The tests that log keep the object in an inner scope, because its
 * destructor writes the closing line, and look at the result only after that scope ends.
 */
#include "app/CDebug.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/platform/FakePlatform.h"

using ::testing::ElementsAre;

namespace {

TEST(CDebugTest, WritesOpeningMessageAndClosingLinesAsUtf16LeCrLf) {
  FakePlatform fake;
  {
    CDebug log("Downloader", fake.system);
    log.Write("Area - Operation [%s] %d", std::string("value"), 7);
  }
  const std::string bytes = fake.system.files->at("/tmp/fake/downloader.log");
  // UTF-16LE without a byte order mark: "D" then a zero byte.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("D\0", 2));
  EXPECT_EQ(fake.LogText(),
            "Downloader: Entering\r\n"
            " 12/15/26 07:30:00\r\n"
            " Area - Operation [value] 7\r\n"
            "Downloader: Leaving\r\n\n");
}

TEST(CDebugTest, LineEndsAndOverflow) {
  struct Case {
    std::string message;
    std::string expectedLine;
  };
  // CR LF is added unless the message already ends with it; a lone line feed does not count. At
  // the limit, 1 + 16380 + 2 + 1 makes 16384 and fits; one more character makes 16385, and the
  // overflow line replaces the whole message.
  const Case cases[] = {
      {"plain", " plain\r\n"},
      {"already ended\r\n", " already ended\r\n"},
      {"only a line feed\n", " only a line feed\n\r\n"},
      {std::string(20000, 'x'), "CDebug buffer overflow\r\n"},
      // 16384 units hold the blank, the text, CR LF and the terminator.
      {std::string(16380, 'y'), " " + std::string(16380, 'y') + "\r\n"},
      {std::string(16381, 'y'), "CDebug buffer overflow\r\n"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    {
      CDebug log("Downloader", fake.system);
      log.Write("%s", c.message);
    }
    const std::string text = fake.LogText();
    // Skips the opening and time lines: the first CR LF is at 20, the search resumes at 22 and
    // finds the next at 40, so the message line starts at 42.
    const std::size_t start = text.find("\r\n", text.find("\r\n") + 2) + 2;
    const std::size_t end = text.rfind("Downloader: Leaving");
    EXPECT_EQ(text.substr(start, end - start), c.expectedLine) << c.message.substr(0, 20);
  }
}

TEST(CDebugTest, OutsideTextIsNeverTakenAsAFormat) {
  FakePlatform fake;
  {
    CDebug log("Downloader", fake.system);
    // The percent signs arrive as an argument, so they must come out unchanged; taken as a format
    // they would ask for arguments nobody passed.
    log.Write("%s", std::string("100% of %s %d %n"));
  }
  EXPECT_NE(fake.LogText().find(" 100% of %s %d %n\r\n"), std::string::npos);
}

TEST(CDebugTest, SecondRunAppendsAfterTheFirstRunsEmptyLine) {
  FakePlatform fake;
  { CDebug first("Downloader", fake.system); }
  { CDebug second("Downloader", fake.system); }
  const std::string text = fake.LogText();
  // The extra line feed after the closing line is what separates two runs in the file.
  EXPECT_NE(text.find("Downloader: Leaving\r\n\nDownloader: Entering\r\n"), std::string::npos);
}

TEST(CDebugTest, WithoutATemporaryFolderLinesStillReachTheDebuggerOutput) {
  FakePlatform fake;
  fake.system.temporaryDirectory.reset();
  {
    CDebug log("Downloader", fake.system);
    log.Write("hello");
    EXPECT_TRUE(log.FilePath().empty());
  }
  EXPECT_TRUE(fake.system.files->empty());
  EXPECT_THAT(fake.system.debugLines,
              ElementsAre("Downloader: Entering\r\n", " 12/15/26 07:30:00\r\n", " hello\r\n",
                          "Downloader: Leaving\r\n\n"));
}

TEST(CDebugTest, LogFilePathFromTheExecutablesName) {
  struct Case {
    std::string temp;
    std::string executable;
    std::string expected;
  };
  // The ".exe" is replaced where it stands, even before another extension, and a name without it
  // gets ".log" appended. In the last case a folder of 252 characters plus 14 for the name makes
  // 266, and the path comes back empty.
  const Case cases[] = {
      {"/tmp/", "/usr/bin/downloader", "/tmp/downloader.log"},
      // Only the base name is lower-cased; the folder keeps its case.
      {"/home/Ann/Tmp/", "/opt/X/Downloader.EXE", "/home/Ann/Tmp/downloader.log"},
      {"/tmp/", "/opt/setup.exe.bin", "/tmp/setup.log.bin"},
      {"/tmp/", "", ""},
      {"/" + std::string(250, 'd') + "/", "/bin/downloader", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CDebug::LogFilePath(c.temp, c.executable), c.expected) << c.executable;
}

}  // namespace
