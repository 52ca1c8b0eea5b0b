#pragma once
// One method call to logind's manager object on the system bus, on a
// connection of its own that is closed again before the call returns. Used
// only inside platform/session: the rest of the program sees SessionServices.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/session/SdBusLibrary.h"

namespace platform {

// A message exists only once the library is loaded.
struct SdBusMessageUnref {
  void operator()(sd_bus_message* message) const {
    std::string ignored;
    if (const SdBusLibrary* library = LoadSdBusLibrary(ignored)) library->messageUnref(message);
  }
};
using SdBusMessagePtr = std::unique_ptr<sd_bus_message, SdBusMessageUnref>;

// The text of an errno value (positive), for the problem sentences.
inline std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

struct LogindManagerCall {
  const char* method = "";
  // Appends the call's arguments; returns a negative errno on failure.
  std::function<int(const SdBusLibrary&, sd_bus_message*)> appendArguments;
  // What logind is asked for, for the problem text: "the inhibitor", "the restart".
  std::string_view request;
  // The whole call (connecting, authenticating and the answer) ends by then.
  std::chrono::milliseconds timeout{5000};
};

// Connects to the system bus (DBUS_SYSTEM_BUS_ADDRESS when set), calls
// org.freedesktop.login1.Manager.<method> and waits for logind's answer. Returns the
// method's reply, or null with a sentence for the log in `problem`: no libsystemd, no system bus,
// logind absent, an error answer (its D-Bus name and message), or no answer in time.
// The reply still holds its file descriptors; the connection itself is closed.
SdBusMessagePtr CallLogindManager(const LogindManagerCall& call, std::string& problem);

}  // namespace platform
