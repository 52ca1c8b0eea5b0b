#pragma once
// The named mutexes as the application hands them to the jobs, noting the
// last name that another copy of the program held: a mutex that existed
// when it was to be created, or that was found when it was checked. The
// application tells a person at a terminal why a job did nothing.
#include <string>
#include <string_view>

#include "platform/mutex/NamedMutexes.h"

class WatchedMutexes : public platform::NamedMutexes {
 public:
  explicit WatchedMutexes(platform::NamedMutexes& mutexes) : mutexes_(mutexes) {}

  platform::MutexCreateResult Create(std::string_view name) override {
    const platform::MutexCreateResult result = mutexes_.Create(name);
    if (result == platform::MutexCreateResult::AlreadyExists) held_ = name;
    return result;
  }
  platform::MutexOpenResult Open(std::string_view name) override {
    const platform::MutexOpenResult result = mutexes_.Open(name);
    if (result == platform::MutexOpenResult::Exists) held_ = name;
    return result;
  }

  std::string FailureText() const override { return mutexes_.FailureText(); }

  // The last name found held by another copy; empty when none was.
  const std::string& Held() const { return held_; }
  void Forget() { held_.clear(); }

 private:
  platform::NamedMutexes& mutexes_;
  std::string held_;
};
