#pragma once
// SessionServices over systemd-logind on the system bus (sd-bus). Each call
// opens its own connection (DBUS_SYSTEM_BUS_ADDRESS when set, otherwise the
// standard system bus socket) and closes it before returning; a call that
// gets no answer within the time-out fails. Where there is no system bus or
// no logind the calls fail with a sentence saying so, quickly.
#include <chrono>
#include <memory>
#include <string>

#include "platform/session/SessionServices.h"

namespace platform {

class LogindSession : public SessionServices {
 public:
  static constexpr std::chrono::milliseconds kDefaultCallTimeout{5000};

  // `callTimeout` bounds each call as a whole: connecting, authenticating and the answer.
  explicit LogindSession(std::chrono::milliseconds callTimeout = kDefaultCallTimeout);

  // Manager.Inhibit("shutdown:sleep", who, why, "block"); the object keeps its own
  // copy of the lock descriptor and closes it when it goes, which releases the lock.
  std::unique_ptr<ShutdownInhibitor> InhibitShutdown(const std::string& who, const std::string& why,
                                                     std::string& problem) override;
  // Manager.Reboot(false): no interactive authorization.
  bool Reboot(std::string& problem) override;

 private:
  std::chrono::milliseconds callTimeout_;
};

}  // namespace platform
