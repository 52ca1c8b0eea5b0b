#pragma once
// Named mutexes in memory, for tests of the code that uses them. Names are
// compared exactly, as the real mutexes compare them.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mutex/NamedMutexes.h"

namespace platform {

class FakeNamedMutexes : public NamedMutexes {
 public:
  // Names that another process holds.
  std::set<std::string, std::less<>> heldElsewhere;
  // Names this process created (and holds until the object goes).
  std::set<std::string, std::less<>> heldHere;
  // Make every Create or Open fail.
  bool failCreate = false;
  bool failOpen = false;
  // What FailureText says after a failure.
  std::string failureText = "the lock folder cannot be used";
  // The names passed to each call, in order, to check the names the caller built.
  std::vector<std::string> createCalls;
  std::vector<std::string> openCalls;

  MutexCreateResult Create(std::string_view name) override {
    createCalls.emplace_back(name);
    if (failCreate) return MutexCreateResult::Failed;
    if (IsHeld(name)) return MutexCreateResult::AlreadyExists;
    heldHere.emplace(name);
    return MutexCreateResult::Created;
  }

  MutexOpenResult Open(std::string_view name) override {
    openCalls.emplace_back(name);
    if (failOpen) return MutexOpenResult::Failed;
    return IsHeld(name) ? MutexOpenResult::Exists : MutexOpenResult::NotFound;
  }

  std::string FailureText() const override { return failCreate || failOpen ? failureText : std::string(); }

 private:
  bool IsHeld(std::string_view name) const {
    return heldElsewhere.find(name) != heldElsewhere.end() || heldHere.find(name) != heldHere.end();
  }
};

}  // namespace platform
