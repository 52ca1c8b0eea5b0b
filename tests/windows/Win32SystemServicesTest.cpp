// The system services of the Windows program against the system: where it
// runs, its temporary folder, error texts, the environment and the log file.
#include "platform/win32/Win32SystemServices.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/text/TextConversion.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

// Holds the system services against the real system: each test asks system_ and compares the
// answer with the system's own wide calls or with values it has just set. Paths come from
// TempPath, which notes them in made_, and the destructor removes what was created there. The test
// framework builds a new object of this class for each test, so neither system_ nor made_ carries
// anything from one test to the next.
class Win32SystemServicesTest : public ::testing::Test {
 protected:
  // A path in the temporary folder that no other test run uses.
  std::string TempPath(const std::string& stem) {
    const auto dir = system_.TemporaryDirectory();
    EXPECT_TRUE(dir.has_value());
    // No separator is added, because the folder's name already ends in a backslash, as
    // KnowsWhereTheProgramRuns checks.
    const std::string path = dir.value_or("") + stem + "-" + std::to_string(::GetCurrentProcessId());
    made_.push_back(path);
    return path;
  }
  ~Win32SystemServicesTest() override {
    // The list does not say which paths became files and which folders, so both removals are
    // tried; the one that does not fit fails without effect.
    for (const std::string& path : made_) {
      ::DeleteFileW(ToWide(path).c_str());
      ::RemoveDirectoryW(ToWide(path).c_str());
    }
  }
  static std::string FileBytes(const std::string& path) {
    // The log test reads while its log object still lives; sharing for writing lets this open
    // succeed beside a writer.
    HANDLE file = ::CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    // One read of at most 65536 bytes, enough for the short logs here. A failed read leaves the
    // count at 0 and so gives an empty string, as a missing file does.
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    bytes.resize(read);
    return bytes;
  }

  Win32SystemServices system_;
  std::vector<std::string> made_;
};

TEST_F(Win32SystemServicesTest, KnowsWhereTheProgramRuns) {
  const std::string path = system_.ExecutablePath();
  ASSERT_GE(path.size(), 4u);
  EXPECT_EQ(path.substr(path.size() - 4), ".exe");
  EXPECT_NE(::GetFileAttributesW(ToWide(path).c_str()), INVALID_FILE_ATTRIBUTES) << path;
  const auto dir = system_.TemporaryDirectory();
  ASSERT_TRUE(dir.has_value());
  EXPECT_EQ(dir->back(), '\\');
  EXPECT_NE(::GetFileAttributesW(ToWide(*dir).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << *dir;
}

TEST_F(Win32SystemServicesTest, ErrorTextsAreOneLineOrNothing) {
  const std::string text = system_.ErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_EQ(system_.ErrorText(0x7ffffff0), "");
  ::SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(system_.LastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Win32SystemServicesTest, EnvironmentValuesAreUtf8) {
  const std::string name = "CORVANE_TEST_" + std::to_string(::GetCurrentProcessId());
  // An unset variable and an empty one are different answers: nullopt here, an empty string
  // further down.
  EXPECT_EQ(system_.Environment(name), std::nullopt);
  // The 400 letters make the value longer than MAX_PATH (260), so a buffer of that size would cut
  // it.
  const std::string value = "C:\\Prüfung\\日本\\" + std::string(400, 'x');
  ASSERT_TRUE(::SetEnvironmentVariableW(ToWide(name).c_str(), ToWide(value).c_str()));
  EXPECT_EQ(system_.Environment(name), value);
  ASSERT_TRUE(::SetEnvironmentVariableW(ToWide(name).c_str(), L""));
  EXPECT_EQ(system_.Environment(name), std::string());
  ::SetEnvironmentVariableW(ToWide(name).c_str(), nullptr);
}

TEST_F(Win32SystemServicesTest, AnswersAsAnNtSystem) {
  const OsVersionInfo version = system_.VersionInfo();
  EXPECT_TRUE(version.readable);
  EXPECT_EQ(version.family, OsVersionInfo::Family::NT);
  EXPECT_GE(version.major, 5u);
  EXPECT_TRUE(system_.StartNetworking());
  // A second start must succeed as well as the first.
  EXPECT_TRUE(system_.StartNetworking());
}

TEST_F(Win32SystemServicesTest, LogFileGrowsAcrossOpenings) {
  const std::string path = TempPath("downloader-log-test.log");
  const std::string first = Utf8ToUtf16LeBytes(" Größe\r\n");
  const std::string second = Utf8ToUtf16LeBytes(" 日本\r\n");
  {
    auto log = system_.OpenLogFile(path);
    ASSERT_NE(log, nullptr);
    auto other = system_.OpenLogFile(path);  // a second copy of the program
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(log->Append(first));
    // This object was opened while the file was still empty. Its text must nevertheless land
    // behind the first one; written at the position where it was opened, it would overwrite it.
    EXPECT_TRUE(other->Append(second));
  }
  auto log = system_.OpenLogFile(path);
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->Append(first));
  EXPECT_EQ(FileBytes(path), first + second + first);
}

TEST_F(Win32SystemServicesTest, LogFileIsRefusedWhereAFolderStands) {
  const std::string path = TempPath("downloader-log-folder");
  ASSERT_TRUE(::CreateDirectoryW(ToWide(path).c_str(), nullptr));
  EXPECT_EQ(system_.OpenLogFile(path), nullptr);
}

}  // namespace
}  // namespace platform
