#pragma once
// The machine's end-of-session services: holding off shutdown and sleep while
// firmware is written to a printer, and restarting the machine.
#include <memory>
#include <string>

namespace platform {

// Held while it lives: shutdown and sleep are blocked.
class ShutdownInhibitor {
 public:
  virtual ~ShutdownInhibitor() = default;
};

class SessionServices {
 public:
  virtual ~SessionServices() = default;
  // Blocks shutdown and sleep ("block" mode) while the returned object lives. Null when it cannot
  // (no system bus, logind absent, refused), with a sentence for the log in `problem`.
  virtual std::unique_ptr<ShutdownInhibitor> InhibitShutdown(const std::string& who, const std::string& why,
                                                             std::string& problem) = 0;
  // Asks logind to restart the machine (not interactive). False with a sentence in `problem` when it cannot.
  virtual bool Reboot(std::string& problem) = 0;
};

}  // namespace platform
