/*
 * Sets up an event loop, a bus connection and the two method handlers on the caller's thread, then
 * hands the loop to a thread of its own. Each handler reads its arguments, stores the call under
 * the mutex and then answers as the behaviour says. Test threads get copies of the stored calls or
 * wait on the condition variable that Record signals. Destruction wakes the loop through an
 * eventfd and joins the thread before anything the loop uses is freed.
 */
#include "tests/integration/platform_session/FakeLogind.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace session_test {
namespace {

constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";

// The sd-bus and sd-event functions return errors as negative errno values, so the sign is turned:
// -2 gives "No such file or directory".
std::string ErrnoText(int negativeErrno) { return std::strerror(-negativeErrno); }

}  // namespace

// The thread starts after a complete Connect and not otherwise, which is why Ok() can simply ask
// whether it is joinable.
FakeLogind::FakeLogind(const std::string& address, FakeLogindBehaviour behaviour)
    : behaviour_(std::move(behaviour)) {
  if (Connect(address)) thread_ = std::thread([event = event_] { sd_event_loop(event); });
}

// A failed step returns at once and leaves what was already created in the members, where the
// destructor releases it.
bool FakeLogind::Connect(const std::string& address) {
  // Static because sd-bus keeps using the table after this function returns. Inhibit takes four
  // strings and returns a descriptor ("h"); Reboot takes a boolean and returns nothing.
  static const sd_bus_vtable kManager[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Inhibit", "ssss", "h", &FakeLogind::OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("Reboot", "b", "", &FakeLogind::OnReboot, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };
  const auto failed = [this](std::string_view step, int result) {
    error_ = std::string(step) + ": " + ErrnoText(result);
    return false;
  };
  int result = sd_event_new(&event_);
  if (result < 0) return failed("sd_event_new", result);
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // eventfd reports through a positive errno, negated here to fit the helper.
  if (stopFd_ < 0) return failed("eventfd", -errno);
  // Without a source handle to keep, the loop itself owns the event source and frees it with
  // itself.
  if ((result = sd_event_add_io(event_, nullptr, stopFd_, EPOLLIN, &FakeLogind::OnStop, nullptr)) < 0) {
    return failed("sd_event_add_io", result);
  }
  if ((result = sd_bus_new(&bus_)) < 0) return failed("sd_bus_new", result);
  if ((result = sd_bus_set_address(bus_, address.c_str())) < 0) return failed("sd_bus_set_address", result);
  // Makes sd_bus_start introduce itself to the bus daemon, without which no name could be
  // requested.
  if ((result = sd_bus_set_bus_client(bus_, 1)) < 0) return failed("sd_bus_set_bus_client", result);
  if ((result = sd_bus_start(bus_)) < 0) return failed("sd_bus_start", result);
  // Registered before the name is requested, so no caller can reach the name while the object is
  // missing. The handlers get this object as userdata.
  if ((result = sd_bus_add_object_vtable(bus_, nullptr, kLogindPath, kLogindManager, kManager, this)) < 0) {
    return failed("sd_bus_add_object_vtable", result);
  }
  // Owned once this returns, so a call made right after the constructor finds the service.
  if ((result = sd_bus_request_name(bus_, kLogindService, 0)) < 0) return failed("sd_bus_request_name", result);
  if ((result = sd_bus_attach_event(bus_, event_, SD_EVENT_PRIORITY_NORMAL)) < 0) {
    return failed("sd_bus_attach_event", result);
  }
  return true;
}

FakeLogind::~FakeLogind() {
  if (thread_.joinable()) {
    // An eventfd takes 8-byte numbers; a nonzero one makes it readable and so wakes the loop.
    const std::uint64_t one = 1;
    if (::write(stopFd_, &one, sizeof one) < 0) {
      // Cannot fail for an eventfd far from its limit; nothing else to do.
    }
    // From here on no other thread touches the members, so the rest needs no lock.
    thread_.join();
  }
  if (bus_ != nullptr) {
    sd_bus_detach_event(bus_);
    sd_bus_close_unref(bus_);
  }
  sd_event_unref(event_);
  if (stopFd_ >= 0) ::close(stopFd_);
  for (const int fd : lockReadEnds_) ::close(fd);
}

std::vector<InhibitCall> FakeLogind::InhibitCalls() const {
  const std::lock_guard lock(mutex_);
  return inhibitCalls_;
}

std::vector<bool> FakeLogind::RebootCalls() const {
  const std::lock_guard lock(mutex_);
  return rebootCalls_;
}

bool FakeLogind::WaitForCalls(std::size_t count, std::chrono::milliseconds deadline) const {
  std::unique_lock lock(mutex_);
  // Both kinds count together, so one Inhibit and one Reboot satisfy a count of 2. Calls that came
  // before the wait count too.
  return called_.wait_for(lock, deadline, [&] { return inhibitCalls_.size() + rebootCalls_.size() >= count; });
}

bool FakeLogind::WaitForRelease(std::size_t grant, std::chrono::milliseconds deadline) const {
  int readEnd = -1;
  {
    const std::lock_guard lock(mutex_);
    // Grants count from 0. One that was not given yet fails at once, without waiting for the
    // deadline.
    if (grant >= lockReadEnds_.size()) return false;
    // The lock covers just the lookup, so the loop thread can go on recording during the poll. The
    // descriptor stays open until the destructor.
    readEnd = lockReadEnds_[grant];
  }
  // Nothing is ever written to the pipe: readable means end-of-file.
  pollfd released{readEnd, POLLIN, 0};
  // A pipe without writers reports a hang-up even though it was not asked for. A deadline of 0 ms
  // looks once without waiting.
  const int ready = ::poll(&released, 1, static_cast<int>(deadline.count()));
  std::array<char, 1> byte{};
  return ready == 1 && ::read(readEnd, byte.data(), byte.size()) == 0;
}

int FakeLogind::OnInhibit(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  const char* what = nullptr;
  const char* who = nullptr;
  const char* why = nullptr;
  const char* mode = nullptr;
  const int result = sd_bus_message_read(call, "ssss", &what, &who, &why, &mode);
  if (result < 0) return result;
  auto* self = static_cast<FakeLogind*>(userdata);
  // Recorded before the answer goes out, so a client that has its reply can rely on finding the
  // call in the list. The strings are copied, as they belong to the message.
  self->Record([&] { self->inhibitCalls_.push_back({what, who, why, mode}); });
  return self->Answer(call, error);
}

int FakeLogind::OnReboot(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  // sd-bus stores a D-Bus boolean as an int, so a bool would be too small here.
  int interactive = 0;
  const int result = sd_bus_message_read(call, "b", &interactive);
  if (result < 0) return result;
  auto* self = static_cast<FakeLogind*>(userdata);
  self->Record([&] { self->rebootCalls_.push_back(interactive != 0); });
  return self->Answer(call, error);
}

int FakeLogind::OnStop(sd_event_source* source, int /*fd*/, uint32_t /*events*/, void* /*userdata*/) {
  return sd_event_exit(sd_event_source_get_event(source), 0);
}

int FakeLogind::Answer(sd_bus_message* call, sd_bus_error* error) {
  switch (behaviour_.answer) {
    case FakeLogindBehaviour::Answer::Grant:
      return std::string_view(sd_bus_message_get_member(call)) == "Inhibit" ? Grant(call)
                                                                            : sd_bus_reply_method_return(call, nullptr);
    case FakeLogindBehaviour::Answer::Refuse:
      // Returns a negative value, on which sd-bus sends the filled-in error as the reply.
      return sd_bus_error_set(error, behaviour_.errorName.c_str(), behaviour_.errorMessage.c_str());
    case FakeLogindBehaviour::Answer::Ignore:
      break;
  }
  return 1;  // handled, with no reply ever
}

int FakeLogind::Grant(sd_bus_message* call) {
  std::array<int, 2> pipe{-1, -1};
  if (::pipe2(pipe.data(), O_CLOEXEC) != 0) return -errno;
  {
    const std::lock_guard lock(mutex_);
    // Stored before the reply, so the grant's index is valid once the client holds its descriptor.
    lockReadEnds_.push_back(pipe[0]);
  }
  // The reply carries its own copy of the write end.
  const int result = sd_bus_reply_method_return(call, "h", pipe[1]);
  ::close(pipe[1]);
  // With the local write end closed, the client's copies alone decide when the pipe reaches
  // end-of-file.
  return result;
}

void FakeLogind::Record(const std::function<void()>& keep) {
  // The mutex is not recursive, so a stored function must not call a method that locks it.
  const std::lock_guard lock(mutex_);
  keep();
  called_.notify_all();
}

}  // namespace session_test
