#include "platform/loop/SystemMessageLoop.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace platform {

uint32_t SystemMessageLoop::TickCount() {
  // Milliseconds since boot, like the tick count of the classic API.
  timespec ts {};
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1'000'000);
}

void SystemMessageLoop::Sleep(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint64_t SystemMessageLoop::Now() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

bool SystemMessageLoop::WaitUntil(uint64_t deadline, bool haveDeadline) {
  // Never wait longer than a second at a time, so a pump gets its turn and a
  // lost wake-up costs at most that.
  uint64_t slice = 1000;
  const uint64_t now = Now();
  if (haveDeadline) slice = deadline > now ? std::min<uint64_t>(deadline - now, 1000) : 0;
  if (pump_) {
    pump_(static_cast<unsigned>(slice));
    return true;
  }
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(slice), [this] { return woken_; });
  woken_ = false;
  return true;
}

void SystemMessageLoop::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_one();
  if (wakePump_) wakePump_();
}

}  // namespace platform
