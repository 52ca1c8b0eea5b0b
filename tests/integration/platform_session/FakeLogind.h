#pragma once
// A stand-in for systemd-logind on a private bus: it owns
// org.freedesktop.login1 and serves Manager.Inhibit and Manager.Reboot from a
// thread of its own, recording each call. An inhibitor it grants is one end
// of a pipe; it keeps the other end, which reads end-of-file once every copy
// of the granted end is closed: that is how a test sees the lock released.
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace session_test {

struct FakeLogindBehaviour {
  enum class Answer { Grant, Refuse, Ignore };
  Answer answer = Answer::Grant;
  // The error of Refuse.
  std::string errorName = "org.freedesktop.DBus.Error.AccessDenied";
  std::string errorMessage = "Permission denied";
};

struct InhibitCall {
  std::string what, who, why, mode;
};

class FakeLogind {
 public:
  // Connects to the bus at `address` and owns the name before returning; check Ok().
  FakeLogind(const std::string& address, FakeLogindBehaviour behaviour);
  ~FakeLogind();
  FakeLogind(const FakeLogind&) = delete;
  FakeLogind& operator=(const FakeLogind&) = delete;

  bool Ok() const { return thread_.joinable(); }
  const std::string& Error() const { return error_; }

  std::vector<InhibitCall> InhibitCalls() const;
  // The `interactive` argument of each Reboot call.
  std::vector<bool> RebootCalls() const;
  // Waits until `count` calls of either method have come, false at the deadline.
  bool WaitForCalls(std::size_t count, std::chrono::milliseconds deadline) const;
  // Waits until the lock of the n-th granted inhibitor is released (every copy of
  // its descriptor closed); false at the deadline.
  bool WaitForRelease(std::size_t grant, std::chrono::milliseconds deadline) const;

 private:
  static int OnInhibit(sd_bus_message* call, void* userdata, sd_bus_error* error);
  static int OnReboot(sd_bus_message* call, void* userdata, sd_bus_error* error);
  static int OnStop(sd_event_source* source, int fd, uint32_t events, void* userdata);
  int Answer(sd_bus_message* call, sd_bus_error* error);
  int Grant(sd_bus_message* call);
  bool Connect(const std::string& address);
  // Runs `keep` (which stores a call) under the lock and wakes the waiters.
  void Record(const std::function<void()>& keep);

  FakeLogindBehaviour behaviour_;
  std::string error_;
  sd_event* event_ = nullptr;
  sd_bus* bus_ = nullptr;
  int stopFd_ = -1;

  mutable std::mutex mutex_;
  mutable std::condition_variable called_;
  std::vector<InhibitCall> inhibitCalls_;
  std::vector<bool> rebootCalls_;
  std::vector<int> lockReadEnds_;  // one per granted inhibitor, closed with the object

  std::thread thread_;  // last: runs the event loop over everything above
};

}  // namespace session_test
