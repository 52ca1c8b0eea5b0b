// The program's instance mutexes on the system's named mutexes: the names
// the core makes, with and without the machine-wide prefix, are the kernel
// objects other copies of the program find.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/InstanceMutexes.h"
#include "platform/system/SystemServices.h"
#include "platform/win32/Win32NamedMutexes.h"
#include "platform/win32/Win32SystemServices.h"
#include "TestPlaces.h"

namespace {

using windows_test::UniqueName;

TEST(InstanceMutexesOnWindowsTest, NamesOnTheSystemsOwnVersion) {
  platform::Win32SystemServices system;
  const platform::OsVersionInfo version = system.VersionInfo();
  ASSERT_NE(OperatingSystemClass(version), 0);
  const std::string name = UniqueName(std::string(kFwLocMutex));
  platform::Win32NamedMutexes first;
  platform::Win32NamedMutexes second;
  EXPECT_EQ(CheckInstanceMutex(second, version, name, true), kMutexNotFound);
  EXPECT_EQ(CreateInstanceMutex(first, version, name, true), kMutexCreated);
  EXPECT_EQ(CheckInstanceMutex(second, version, name, true), kMutexExists);
  EXPECT_EQ(CreateInstanceMutex(second, version, name, true), kMutexExisted);
}

TEST(InstanceMutexesOnWindowsTest, TheEarlyNtClassesTakeTheMachineWideName) {
  // The version of the class that puts "Global\" in front.
  const platform::OsVersionInfo classSeven{true, platform::OsVersionInfo::Family::NT, 5, 1};
  ASSERT_EQ(OperatingSystemClass(classSeven), 7);
  const std::string name = UniqueName(std::string(kCustomPrintMutex));
  platform::Win32NamedMutexes holder;
  platform::Win32NamedMutexes checker;
  EXPECT_EQ(CreateInstanceMutex(holder, classSeven, name, true), kMutexCreated);
  EXPECT_EQ(checker.Open("Global\\" + name), platform::MutexOpenResult::Exists);
  EXPECT_EQ(CheckInstanceMutex(checker, classSeven, name, true), kMutexExists);
  // Without the global namespace the name is the session's own.
  EXPECT_EQ(CreateInstanceMutex(holder, classSeven, name + "-local", false), kMutexCreated);
  EXPECT_EQ(checker.Open(name + "-local"), platform::MutexOpenResult::Exists);
}

}  // namespace
