#include "bench/DeliveryLab.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Generous: a large job on a slow disk is spooled and sent once more.
constexpr auto kJobDeadline = std::chrono::minutes(5);

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

DeliveryLab::DeliveryLab() {
  if (!cups_.Ok()) error_ = "private CUPS: " + cups_.Error();
}

DeliveryTiming DeliveryLab::Deliver(const std::function<bool()>& send, std::span<const uint8_t> expected) {
  DeliveryTiming timing;
  // The jobs before this one must not share the disk with it.
  if (!cups_.WaitUntilIdle(Clock::now() + kJobDeadline)) {
    timing.error = "the scheduler is still busy: " + cups_.Error();
    return timing;
  }
  // A listener of its own for each job: it holds the whole job in memory.
  auto listener = std::make_unique<test_support::RawListener>();
  if (!listener->Ok()) {
    timing.error = "listener: " + listener->Error();
    return timing;
  }
  if (!cups_.AddRawQueue(kQueue, listener->QueueUri())) {
    timing.error = "queue: " + cups_.Error();
    return timing;
  }

  const Clock::time_point start = Clock::now();
  const bool sent = send();
  const Clock::time_point handedOver = Clock::now();
  if (!sent) {
    timing.error = "the sender failed";
    return timing;
  }
  if (!listener->WaitForConnections(1, handedOver + kJobDeadline)) {
    timing.error = "the job did not reach the printer's port in time";
    return timing;
  }
  const Clock::time_point arrived = Clock::now();

  const std::vector<std::vector<uint8_t>> received = listener->Received();
  if (received.size() != 1 || !std::ranges::equal(received.front(), expected)) {
    timing.error = "the printer's port did not receive the job byte for byte";
    return timing;
  }
  timing.ok = true;
  timing.handoffSeconds = SecondsBetween(start, handedOver);
  timing.totalSeconds = SecondsBetween(start, arrived);
  return timing;
}
