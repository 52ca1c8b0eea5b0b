#pragma once
// A logind inhibitor lock: logind keeps the lock while any copy of the file
// descriptor it handed out is open, so closing ours releases it.
#include <unistd.h>

#include "platform/session/SessionServices.h"

namespace platform {

class LogindInhibitor : public ShutdownInhibitor {
 public:
  // Takes over `lockFd` (a descriptor of our own, close-on-exec).
  explicit LogindInhibitor(int lockFd) : lockFd_(lockFd) {}
  ~LogindInhibitor() override { ::close(lockFd_); }
  LogindInhibitor(const LogindInhibitor&) = delete;
  LogindInhibitor& operator=(const LogindInhibitor&) = delete;

 private:
  int lockFd_;
};

}  // namespace platform
