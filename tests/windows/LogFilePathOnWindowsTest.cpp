// The log file's name from a Windows path of the program: the base name is
// what follows the last backslash (or slash), whatever the folders hold.
#include <gtest/gtest.h>

#include <string>

#include "app/CDebug.h"

namespace {

TEST(LogFilePathOnWindowsTest, BaseNameAfterTheLastSeparator) {
  struct Case {
    std::string temp;
    std::string executable;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\Users\\Ann\\AppData\\Local\\Temp\\", "C:\\Program Files\\Corvane\\Downloader.EXE",
       "C:\\Users\\Ann\\AppData\\Local\\Temp\\downloader.log"},
      {"C:\\Temp\\", "D:\\Tools.exe\\setup.exe", "C:\\Temp\\setup.log"},
      {"C:\\Temp\\", "\\\\server\\share\\bin/Downloader.exe", "C:\\Temp\\downloader.log"},
      {"C:\\Temp\\", "C:\\Program Files\\", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CDebug::LogFilePath(c.temp, c.executable), c.expected) << c.executable;
}

}  // namespace
