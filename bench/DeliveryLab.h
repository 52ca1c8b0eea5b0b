#pragma once
// A private CUPS scheduler with one raw queue, and a fresh listener as the
// printer's port for every delivery: a delivery is timed from the moment it
// starts until the printer's port has every byte, and checked byte for byte.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "tests/support/cups/PrivateCups.h"
#include "tests/support/cups/RawListener.h"

struct DeliveryTiming {
  bool ok = false;
  std::string error;
  double handoffSeconds = 0;  // until the sender returned (the scheduler has the job)
  double totalSeconds = 0;    // until the printer's port had the whole job
};

class DeliveryLab {
 public:
  static constexpr const char* kQueue = "Bench";

  DeliveryLab();
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  // Runs `send` (which sends one job to kQueue and returns whether it
  // succeeded) and times it; `expected` is what the port must receive.
  DeliveryTiming Deliver(const std::function<bool()>& send, std::span<const uint8_t> expected);

 private:
  test_support::PrivateCups cups_;
  std::string error_;
};
