/*
 * The constructor writes each pair into the process environment, replacing a value already there,
 * and the destructor unsets the same names, so an earlier value is not restored.
 */
#pragma once
// Environment variables set for the life of one test, removed afterwards.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace testpeer {

class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> values) : values_(std::move(values)) {
    for (const auto& [name, value] : values_) setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (const auto& entry : values_) unsetenv(entry.first.c_str());
  }
  // A copy's destructor would unset the names while the other object still lives.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

}  // namespace testpeer
