#pragma once
// SessionServices for tests of the code that inhibits shutdown and restarts the
// machine: it records each request, counts the inhibitors still held, and fails
// either call on request with the problem text it is given.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/session/SessionServices.h"

namespace platform {

class RecordingSessionServices : public SessionServices {
 public:
  struct InhibitRequest {
    std::string who;
    std::string why;
    bool granted = false;
  };
  struct RebootRequest {
    int inhibitorsHeld = 0;  // inhibitors alive when the restart was asked for
    bool granted = false;
  };

  // When set, the next calls fail with this problem text (and are still recorded).
  std::optional<std::string> inhibitFailure;
  std::optional<std::string> rebootFailure;

  // Every call, in order, failed ones included.
  std::vector<InhibitRequest> inhibitRequests;
  std::vector<RebootRequest> rebootRequests;

  // Inhibitors handed out and not yet destroyed. They may outlive this object.
  int InhibitorsHeld() const { return *liveInhibitors_; }

  std::unique_ptr<ShutdownInhibitor> InhibitShutdown(const std::string& who, const std::string& why,
                                                     std::string& problem) override {
    inhibitRequests.push_back({who, why, !inhibitFailure.has_value()});
    if (inhibitFailure) {
      problem = *inhibitFailure;
      return nullptr;
    }
    return std::make_unique<CountedInhibitor>(liveInhibitors_);
  }

  bool Reboot(std::string& problem) override {
    rebootRequests.push_back({InhibitorsHeld(), !rebootFailure.has_value()});
    if (rebootFailure) {
      problem = *rebootFailure;
      return false;
    }
    return true;
  }

 private:
  class CountedInhibitor : public ShutdownInhibitor {
   public:
    explicit CountedInhibitor(std::shared_ptr<int> live) : live_(std::move(live)) { ++*live_; }
    ~CountedInhibitor() override { --*live_; }
    CountedInhibitor(const CountedInhibitor&) = delete;
    CountedInhibitor& operator=(const CountedInhibitor&) = delete;

   private:
    std::shared_ptr<int> live_;
  };

  std::shared_ptr<int> liveInhibitors_ = std::make_shared<int>(0);
};

}  // namespace platform
