/*
 * Checks the mutexes that mark a running instance, from the system's version to the result. A
 * version gives a class, the class decides whether the name gets the "Global\" prefix, and
 * creating or checking uses that name on a NamedMutexes object, here a map in memory.
 */
#include "app/InstanceMutexes.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/mutex/NamedMutexes.h"

namespace {

using Family = platform::OsVersionInfo::Family;

TEST(InstanceMutexesTest, OperatingSystemClasses) {
  struct Case {
    platform::OsVersionInfo version;
    int osClass;
    std::string globalName;
  };
  // The first field tells whether the version could be read; if not, the class is 0 whatever the
  // numbers say. With the global flag set, only classes 6 and 7 (NT 5.0 and 5.1) get the prefix;
  // the later NT versions share class 1 and keep the plain name.
  const Case cases[] = {
      {{false, Family::NT, 10, 0}, 0, ""},
      {{true, Family::Win32s, 3, 1}, 2, "FWLOC_MUTEX"},
      {{true, Family::Windows9x, 4, 0}, 3, "FWLOC_MUTEX"},
      {{true, Family::Windows9x, 4, 10}, 4, "FWLOC_MUTEX"},
      {{true, Family::NT, 4, 0}, 5, "FWLOC_MUTEX"},
      {{true, Family::NT, 5, 0}, 6, "Global\\FWLOC_MUTEX"},
      {{true, Family::NT, 5, 1}, 7, "Global\\FWLOC_MUTEX"},
      {{true, Family::NT, 5, 2}, 1, "FWLOC_MUTEX"},
      {{true, Family::NT, 6, 1}, 1, "FWLOC_MUTEX"},
      {{true, Family::Other, 1, 0}, 1, "FWLOC_MUTEX"},
  };
  for (const Case& c : cases) {
    const int osClass = OperatingSystemClass(c.version);
    EXPECT_EQ(osClass, c.osClass) << c.version.major << "." << c.version.minor;
    if (osClass != 0) {
      EXPECT_EQ(InstanceMutexName("FWLOC_MUTEX", true, osClass), c.globalName);
    }
  }
  EXPECT_EQ(InstanceMutexName("FWLOC_MUTEX", false, 7), "FWLOC_MUTEX");
  EXPECT_EQ(InstanceMutexName(std::string(254, 'm'), false, 1).size(), 254u);
  // The prefix counts towards the length: 7 + 248 = 255 is refused with an empty name, while 254
  // above is accepted.
  EXPECT_EQ(InstanceMutexName(std::string(248, 'm'), true, 6), "");
}

// A name is held once it is in the map and is never released, so a second Create of it finds it
// there.
class MapMutexes : public platform::NamedMutexes {
 public:
  std::map<std::string, bool> held;  // name -> fails
  platform::MutexCreateResult Create(std::string_view name) override {
    auto [it, inserted] = held.emplace(std::string(name), false);
    return inserted ? platform::MutexCreateResult::Created : platform::MutexCreateResult::AlreadyExists;
  }
  platform::MutexOpenResult Open(std::string_view name) override {
    return held.count(std::string(name)) ? platform::MutexOpenResult::Exists : platform::MutexOpenResult::NotFound;
  }
};

TEST(InstanceMutexesTest, CreateAndCheckResults) {
  MapMutexes mutexes;
  // The same version is used for all four calls, so they form the same name. The order matters:
  // the check comes before and after the creation.
  const platform::OsVersionInfo current;
  EXPECT_EQ(CheckInstanceMutex(mutexes, current, kFwLocDownloadMutex, true), kMutexNotFound);
  EXPECT_EQ(CreateInstanceMutex(mutexes, current, kFwLocDownloadMutex, true), kMutexCreated);
  EXPECT_EQ(CreateInstanceMutex(mutexes, current, kFwLocDownloadMutex, true), kMutexExisted);
  EXPECT_EQ(CheckInstanceMutex(mutexes, current, kFwLocDownloadMutex, true), kMutexExists);
  const platform::OsVersionInfo unreadable{false, Family::NT, 0, 0};
  EXPECT_EQ(CreateInstanceMutex(mutexes, unreadable, kCustomPrintMutex, true), kMutexFailure);
  EXPECT_EQ(CheckInstanceMutex(mutexes, unreadable, kCustomPrintMutex, true), kMutexFailure);
  const platform::OsVersionInfo xp{true, Family::NT, 5, 1};
  EXPECT_EQ(CreateInstanceMutex(mutexes, xp, kCustomPrintMutex, true), kMutexCreated);
  // Looks into the map itself to show that the prefixed name was the one created.
  EXPECT_EQ(mutexes.held.count("Global\\CUSTOMPRN_MUTEX"), 1u);
}

}  // namespace
