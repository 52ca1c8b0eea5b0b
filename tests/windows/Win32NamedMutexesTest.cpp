// Named mutexes on the system's kernel objects: who holds a name, what a
// check sees and leaves behind, which names fail, and a name held by another
// process (mutex-holder.exe) until that process ends, however it ends.
#include "platform/win32/Win32NamedMutexes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/WideText.h"
#include "TestPlaces.h"

namespace platform {
namespace {

using windows_test::UniqueName;

TEST(Win32NamedMutexesTest, CreatedNameIsHeldUntilTheObjectGoes) {
  const std::string name = UniqueName("FWLOC_MUTEX");
  Win32NamedMutexes checker;
  EXPECT_EQ(checker.Open(name), MutexOpenResult::NotFound);
  {
    Win32NamedMutexes holder;
    EXPECT_EQ(holder.Create(name), MutexCreateResult::Created);
    EXPECT_EQ(checker.Open(name), MutexOpenResult::Exists);
    EXPECT_EQ(holder.Open(name), MutexOpenResult::Exists);
    // A second create finds the name taken, in this process as in any other.
    EXPECT_EQ(holder.Create(name), MutexCreateResult::AlreadyExists);
    EXPECT_EQ(checker.Create(name), MutexCreateResult::AlreadyExists);
    // Names are compared exactly.
    EXPECT_EQ(checker.Open(UniqueName("fwloc_mutex")), MutexOpenResult::NotFound);
    EXPECT_EQ(checker.Open(name + " "), MutexOpenResult::NotFound);
  }
  // Neither the checks nor the refused creates kept the name alive.
  EXPECT_EQ(checker.Open(name), MutexOpenResult::NotFound);
  EXPECT_EQ(checker.Create(name), MutexCreateResult::Created);
}

TEST(Win32NamedMutexesTest, GlobalNamesAreHeldMachineWide) {
  const std::string name = "Global\\" + UniqueName("CUSTOMPRN_MUTEX");
  Win32NamedMutexes holder;
  Win32NamedMutexes checker;
  EXPECT_EQ(checker.Open(name), MutexOpenResult::NotFound);
  EXPECT_EQ(holder.Create(name), MutexCreateResult::Created);
  EXPECT_EQ(checker.Open(name), MutexOpenResult::Exists);
  EXPECT_EQ(checker.Create(name), MutexCreateResult::AlreadyExists);
}

TEST(Win32NamedMutexesTest, NamesThatCannotBeMutexesFail) {
  Win32NamedMutexes mutexes;
  EXPECT_EQ(mutexes.Create(""), MutexCreateResult::Failed);
  EXPECT_EQ(mutexes.Open(""), MutexOpenResult::Failed);
  // The name of another kind of object: neither a mutex to hold nor one that
  // someone holds.
  const std::string name = UniqueName("EVENT");
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, ToWide(name).c_str());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(mutexes.Create(name), MutexCreateResult::Failed);
  EXPECT_EQ(mutexes.Open(name), MutexOpenResult::Failed);
  ::CloseHandle(event);
  EXPECT_EQ(mutexes.Open(name), MutexOpenResult::NotFound);
}

TEST(Win32NamedMutexesTest, NonAsciiNamesAreKeptApart) {
  const std::string first = UniqueName("Ünïcode-名前");
  const std::string second = UniqueName("Unicode-名前");
  Win32NamedMutexes mutexes;
  EXPECT_EQ(mutexes.Create(first), MutexCreateResult::Created);
  EXPECT_EQ(mutexes.Open(second), MutexOpenResult::NotFound);
  EXPECT_EQ(mutexes.Create(second), MutexCreateResult::Created);
  // The system sees the name as written.
  HANDLE handle = ::OpenMutexW(SYNCHRONIZE, FALSE, ToWide(first).c_str());
  EXPECT_NE(handle, nullptr);
  if (handle != nullptr) ::CloseHandle(handle);
}

// mutex-holder.exe, beside this program, holding a name until it is ended.
class HolderProcess {
 public:
  explicit HolderProcess(const std::string& name) {
    const std::string readyName = name + "-ready";
    ready_ = ::CreateEventW(nullptr, TRUE, FALSE, ToWide(readyName).c_str());
    const std::wstring program = ToWide(windows_test::ProgramFolder() + "mutex-holder.exe");
    std::wstring commandLine = L"\"" + program + L"\" \"" + ToWide(name) + L"\" \"" + ToWide(readyName) + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    if (ready_ != nullptr && ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                              nullptr, nullptr, &startup, &process_)) {
      // Either the name is held or the holder gave up; a bound only so that
      // a broken holder cannot hang the test run.
      const HANDLE either[] = {ready_, process_.hProcess};
      held_ = ::WaitForMultipleObjects(2, either, FALSE, 60000) == WAIT_OBJECT_0;
    }
  }
  ~HolderProcess() {
    End();
    if (ready_ != nullptr) ::CloseHandle(ready_);
  }
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;

  bool Held() const { return held_; }
  // Ends the holder as a crash would: no destructor runs in it.
  void End() {
    if (process_.hProcess == nullptr) return;
    ::TerminateProcess(process_.hProcess, 9);
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    ::CloseHandle(process_.hProcess);
    ::CloseHandle(process_.hThread);
    process_ = {};
  }

 private:
  HANDLE ready_ = nullptr;
  PROCESS_INFORMATION process_ {};
  bool held_ = false;
};

TEST(Win32NamedMutexesTest, ANameHeldByAnotherProcessGoesWithIt) {
  for (const std::string& name : {UniqueName("FWLOC_MUTEX"), "Global\\" + UniqueName("AUTOFW_MUTEX")}) {
    SCOPED_TRACE(name);
    Win32NamedMutexes mutexes;
    HolderProcess holder(name);
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(mutexes.Open(name), MutexOpenResult::Exists);
    EXPECT_EQ(mutexes.Create(name), MutexCreateResult::AlreadyExists);
    holder.End();
    EXPECT_EQ(mutexes.Open(name), MutexOpenResult::NotFound);
    EXPECT_EQ(mutexes.Create(name), MutexCreateResult::Created);
  }
}

}  // namespace
}  // namespace platform
