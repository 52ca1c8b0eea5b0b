/*
 * Makes one method call to logind's manager object over a private system bus connection and gives
 * back the reply, or null with a sentence in `problem`. The call is sent asynchronously, and a
 * loop then processes and waits on the bus until the callback has stored an answer or the deadline
 * has passed. Smart pointers hold the connection, request, slot and reply, so an early return
 * releases whatever was acquired by then.
 */
#include "platform/session/LogindManagerCall.h"

#include <cstdint>
#include <string>

namespace platform {
namespace {

constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";

// Closes the connection without flushing (a hung peer must not hold us up).
struct SdBusCloseUnref {
  const SdBusLibrary* library;
  void operator()(sd_bus* bus) const { library->closeUnref(bus); }
};
using SdBusPtr = std::unique_ptr<sd_bus, SdBusCloseUnref>;

struct SdBusSlotUnref {
  const SdBusLibrary* library;
  void operator()(sd_bus_slot* slot) const { library->slotUnref(slot); }
};
using SdBusSlotPtr = std::unique_ptr<sd_bus_slot, SdBusSlotUnref>;

// Keeps the answer (a method return or an error) for the waiting caller.
struct PendingReply {
  const SdBusLibrary* library;
  SdBusMessagePtr reply;
};

// The message is only lent for the duration of the callback, so a reference of our own keeps it
// alive afterwards. Setting `reply` is also what ends the caller's loop.
int KeepReply(sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/) {
  auto* pending = static_cast<PendingReply*>(userdata);
  pending->reply.reset(pending->library->messageRef(reply));
  return 1;
}

std::string ErrorReplyText(const SdBusLibrary& library, const LogindManagerCall& call, const sd_bus_error& error) {
  // Either field may be null, and building a std::string from a null pointer is undefined, hence
  // the substitutes.
  const std::string detail =
      std::string(error.name != nullptr ? error.name : "(no error name)") + ": " +
      (error.message != nullptr ? error.message : "(no message)");
  if (library.errorHasName(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) > 0 ||
      library.errorHasName(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER) > 0) {
    return "logind is not on the system bus: " + detail;
  }
  if (library.errorHasName(&error, SD_BUS_ERROR_NO_REPLY) > 0) {
    return "no answer from logind to " + std::string(call.request) + ": " + detail;
  }
  return "logind refused " + std::string(call.request) + ": " + detail;
}

std::string TimeoutText(const SdBusLibrary& library, sd_bus* bus, const LogindManagerCall& call) {
  // Until the connection is ready, the handshake with the bus itself is still pending, so logind
  // cannot be the one that was silent.
  const std::string who = library.isReady(bus) > 0 ? "logind" : "the system bus";
  return who + " did not answer within " + std::to_string(call.timeout.count()) + " ms (asked for " +
         std::string(call.request) + ")";
}

}  // namespace

SdBusMessagePtr CallLogindManager(const LogindManagerCall& call, std::string& problem) {
  // Taken before the library is loaded, so that loading and connecting use up the same time
  // allowance.
  const auto deadline = std::chrono::steady_clock::now() + call.timeout;
  const SdBusLibrary* library = LoadSdBusLibrary(problem);
  if (library == nullptr) return nullptr;

  sd_bus* rawBus = nullptr;
  int result = library->openSystem(&rawBus);
  const SdBusPtr bus(rawBus, SdBusCloseUnref{library});
  if (result < 0) {
    problem = "no system bus: " + ErrnoText(-result);
    return nullptr;
  }

  sd_bus_message* rawCall = nullptr;
  result = library->messageNewMethodCall(bus.get(), &rawCall, kLogindService, kLogindPath, kLogindManager,
                                          call.method);
  const SdBusMessagePtr request(rawCall);
  // A call without `appendArguments` goes out with an empty body; a negative result from it ends
  // in the same error path as a failed message creation.
  if (result >= 0 && call.appendArguments) result = call.appendArguments(*library, request.get());
  if (result < 0) {
    problem = "could not build the call to logind for " + std::string(call.request) + ": " + ErrnoText(-result);
    return nullptr;
  }

  // The call is sent without a time-out of its own: the deadline below covers
  // the whole exchange, including connecting and authenticating, which the
  // library's per-call time-out does not.
  PendingReply pending{library, nullptr};
  SdBusMessagePtr& reply = pending.reply;
  sd_bus_slot* rawSlot = nullptr;
  // The callback writes through `&pending`, so `pending` must outlive the slot; being declared
  // earlier, it is destroyed later.
  result = library->callAsync(bus.get(), &rawSlot, request.get(), KeepReply, &pending, UINT64_MAX);
  const SdBusSlotPtr slot(rawSlot, SdBusSlotUnref{library});  // released before the connection: no late callback
  if (result < 0) {
    problem = "could not send the call to logind for " + std::string(call.request) + ": " + ErrnoText(-result);
    return nullptr;
  }

  while (!reply) {
    result = library->process(bus.get(), nullptr);
    if (result < 0) {
      problem = "the system bus connection failed: " + ErrnoText(-result);
      return nullptr;
    }
    // An answer that has just arrived counts even if the deadline passed in the same round.
    if (reply) break;
    // Checked on every round, so a bus that keeps sending other traffic cannot keep us here.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      problem = TimeoutText(*library, bus.get(), call);
      return nullptr;
    }
    if (result > 0) continue;  // more may be queued
    // Reached only when nothing was left to process. The wait takes microseconds: with 250 ms left
    // it is given 250000. Waking without an answer is harmless, as the next round checks the
    // deadline again.
    result = library->wait(bus.get(), static_cast<std::uint64_t>(left.count()));
    if (result < 0) {
      problem = "the system bus connection failed: " + ErrnoText(-result);
      return nullptr;
    }
  }

  if (library->messageIsMethodError(reply.get(), nullptr) > 0) {
    problem = ErrorReplyText(*library, call, *library->messageGetError(reply.get()));
    return nullptr;
  }
  // `reply` is a reference to a member of `pending`, so it is not moved implicitly on return.
  return std::move(reply);
}

}  // namespace platform
