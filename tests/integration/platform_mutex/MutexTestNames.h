#pragma once
// Names of one test process alone, so that parallel runs do not meet, and
// the removal of their lock files from the system's folders afterwards.
#include <unistd.h>

#include <string>

#include "platform/mutex/LockFilePlaces.h"

namespace platform::mutex_test {

inline std::string UniqueName(const std::string& base) {
  static int counter = 0;
  return "downloader-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" + base;
}

// The lock file of a user's name, or of a machine-wide name without its
// "Global\" prefix, in the system's folders.
inline std::string UserLockFile(const std::string& name, uid_t uid = ::geteuid()) {
  return OpenUserLockDirectory(LockPlaces{}, uid, false).path + "/" + LockFileName("", name);
}
inline std::string SharedLockFile(const std::string& bareName) {
  return OpenSharedLockDirectory(LockPlaces{}).path + "/" + LockFileName("corvane-downloader-", bareName);
}

// Removes the file when the test ends (when nothing holds it any more).
class LockFileRemover {
 public:
  explicit LockFileRemover(std::string path) : path_(std::move(path)) {}
  ~LockFileRemover() { ::unlink(path_.c_str()); }
  LockFileRemover(const LockFileRemover&) = delete;
  LockFileRemover& operator=(const LockFileRemover&) = delete;

 private:
  std::string path_;
};

}  // namespace platform::mutex_test
