#pragma once
// A print-queue double for tests: a fixed list, a failure on request, and a
// count of the listings.
#include <utility>

#include "platform/spooler/PrintQueues.h"

namespace platform {

class FixedPrintQueues final : public PrintQueues {
 public:
  explicit FixedPrintQueues(std::vector<PrintQueue> queues = {}) : queues_(std::move(queues)) {}

  void SetQueues(std::vector<PrintQueue> queues) { queues_ = std::move(queues); }
  // From now on every listing fails (or succeeds again).
  void FailListing(bool fail) { fail_ = fail; }
  int Listings() const { return listings_; }

  bool ListLocalQueues(std::vector<PrintQueue>& queues) override {
    ++listings_;
    if (fail_) return false;
    queues = queues_;
    return true;
  }
  std::string LastProblem() const override { return fail_ ? "Simulated spooler failure" : ""; }

 private:
  std::vector<PrintQueue> queues_;
  bool fail_ = false;
  int listings_ = 0;
};

}  // namespace platform
