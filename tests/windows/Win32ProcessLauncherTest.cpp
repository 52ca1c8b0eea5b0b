// Programs started without a command interpreter: the arguments arrive as
// they were given, and a bare name is found beside the program or on PATH,
// never in the current folder.
#include "platform/win32/Win32ProcessLauncher.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/mutex/NamedMutexes.h"
#include "platform/win32/Win32NamedMutexes.h"
#include "platform/win32/WideText.h"
#include "TestPlaces.h"

namespace platform {
namespace {

using windows_test::ProgramFolder;
using windows_test::UniqueName;

// The arguments the system's own splitting finds in a command line.
std::vector<std::string> Split(const std::wstring& line) {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; argv != nullptr && i < count; ++i) arguments.push_back(FromWide(argv[i]));
  ::LocalFree(argv);
  return arguments;
}

TEST(Win32ProcessLauncherTest, ArgumentsSurviveTheCommandLine) {
  const std::vector<std::string> cases = {
      "plain",
      "",
      "two words",
      "tab\there",
      "say \"hi\"",
      "\"",
      "C:\\Program Files\\",
      "trailing\\",
      "\\\\server\\share",
      "back\\\\\"slash",
      "a\\\\b c",
      "Größe 日本",
      "%PATH% & | < > ^",
  };
  for (const std::string& argument : cases) {
    SCOPED_TRACE(argument);
    const std::vector<std::string> arguments = {"C:\\Program Files\\Corvane\\helper.exe", argument, "next"};
    EXPECT_EQ(Split(Win32ProcessLauncher::CommandLine(arguments)), arguments);
  }
}

TEST(Win32ProcessLauncherTest, FindsProgramsBesideTheProgramNotInTheCurrentFolder) {
  const std::string folder = ProgramFolder();
  EXPECT_EQ(Win32ProcessLauncher::FindProgram("mutex-holder.exe", folder), folder + "mutex-holder.exe");
  EXPECT_EQ(Win32ProcessLauncher::FindProgram("mutex-holder", folder), folder + "mutex-holder.exe");
  EXPECT_EQ(Win32ProcessLauncher::FindProgram(folder + "mutex-holder", ""), folder + "mutex-holder.exe");
  EXPECT_EQ(Win32ProcessLauncher::FindProgram("no-such-program.exe", folder), "");
  EXPECT_EQ(Win32ProcessLauncher::FindProgram("", folder), "");
  // The program's folder is the current one here, and still not searched.
  wchar_t previous[MAX_PATH] = {};
  const std::wstring before(previous, ::GetCurrentDirectoryW(MAX_PATH, previous));
  ASSERT_TRUE(::SetCurrentDirectoryW(ToWide(folder).c_str()));
  EXPECT_EQ(Win32ProcessLauncher::FindProgram("mutex-holder.exe", ""), "");
  Win32ProcessLauncher launcher;
  EXPECT_EQ(launcher.Start({"mutex-holder.exe", "x", "y"}, ""), ERROR_FILE_NOT_FOUND);
  ::SetCurrentDirectoryW(before.c_str());
  EXPECT_EQ(launcher.Start({}, folder), ERROR_FILE_NOT_FOUND);
}

TEST(Win32ProcessLauncherTest, TheStartedProgramGetsItsArgumentsAsGiven) {
  // The holder takes a mutex by the name it was given: the name it holds is
  // the argument as it arrived. (A backslash would make it a namespace.)
  const std::string id = std::to_string(::GetCurrentProcessId());
  const std::string name = "holder \"quoted\"  Größe \t" + id;
  const std::string readyName = "holder-ready-" + id;
  const std::string quitName = "holder-quit-" + id;
  HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, ToWide(readyName).c_str());
  HANDLE quit = ::CreateEventW(nullptr, TRUE, FALSE, ToWide(quitName).c_str());
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(quit, nullptr);
  Win32ProcessLauncher launcher;
  ASSERT_EQ(launcher.Start({"mutex-holder", name, readyName, quitName}, ProgramFolder()), 0);
  // A bound only so that a broken holder cannot hang the test run.
  EXPECT_EQ(::WaitForSingleObject(ready, 60000), WAIT_OBJECT_0);
  Win32NamedMutexes mutexes;
  EXPECT_EQ(mutexes.Open(name), MutexOpenResult::Exists);
  ::SetEvent(quit);
  ::CloseHandle(ready);
  ::CloseHandle(quit);
}

TEST(Win32ProcessLauncherTest, TheStartedProgramInheritsNoOtherHandle) {
  // An inheritable handle of ours, as a log file or a connection could be.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE ours = ::CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  ASSERT_NE(ours, nullptr);
  const std::string inheritedName = UniqueName("probe-inherited");
  const std::string doneName = UniqueName("probe-done");
  HANDLE inherited = ::CreateEventW(nullptr, TRUE, FALSE, ToWide(inheritedName).c_str());
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, ToWide(doneName).c_str());
  ASSERT_NE(inherited, nullptr);
  ASSERT_NE(done, nullptr);
  Win32ProcessLauncher launcher;
  const std::string value = std::to_string(reinterpret_cast<ULONG_PTR>(ours));
  ASSERT_EQ(launcher.Start({"handle-probe.exe", value, inheritedName, doneName}, ProgramFolder()), 0);
  // A bound only so that a broken probe cannot hang the test run.
  ASSERT_EQ(::WaitForSingleObject(done, 60000), WAIT_OBJECT_0);
  EXPECT_EQ(::WaitForSingleObject(inherited, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  for (HANDLE handle : {ours, inherited, done}) ::CloseHandle(handle);
}

}  // namespace
}  // namespace platform
