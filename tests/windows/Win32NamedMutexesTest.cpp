// Named mutexes on the system's kernel objects within one process: who holds
// a name, what a check sees and leaves behind, and which names fail.
#include "platform/win32/Win32NamedMutexes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

// A name no other test run uses.
std::string UniqueName(const std::string& stem) {
  return stem + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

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

}  // namespace
}  // namespace platform
