// The double of the named mutexes: held names, exact comparison of names and
// the switches that make calls fail.
#include "tests/support/platform/mutex/FakeNamedMutexes.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FakeNamedMutexesTest, HeldNamesAndFailureSwitches) {
  FakeNamedMutexes mutexes;
  mutexes.heldElsewhere.insert("Global\\FWLOC_MUTEX");
  EXPECT_EQ(mutexes.Create("Global\\FWLOC_MUTEX"), MutexCreateResult::AlreadyExists);
  EXPECT_EQ(mutexes.Open("Global\\fwloc_mutex"), MutexOpenResult::NotFound);
  EXPECT_EQ(mutexes.Create("CUSTOMPRN_MUTEX"), MutexCreateResult::Created);
  EXPECT_EQ(mutexes.Open("CUSTOMPRN_MUTEX"), MutexOpenResult::Exists);
  EXPECT_EQ(mutexes.Create("CUSTOMPRN_MUTEX"), MutexCreateResult::AlreadyExists);
  mutexes.failCreate = mutexes.failOpen = true;
  EXPECT_EQ(mutexes.Create("OTHER"), MutexCreateResult::Failed);
  EXPECT_EQ(mutexes.Open("OTHER"), MutexOpenResult::Failed);
  EXPECT_EQ(mutexes.createCalls.size(), 4u);
  EXPECT_EQ(mutexes.openCalls.front(), "Global\\fwloc_mutex");
}

}  // namespace
}  // namespace platform
