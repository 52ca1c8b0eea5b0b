#pragma once
// The sd-bus calls of libsystemd, loaded with dlopen the first time a session
// service is asked for: a run that never talks to logind (most console runs
// until their first restart or inhibitor) maps neither libsystemd nor what it
// brings with it. The library stays loaded until the process ends.
#include <systemd/sd-bus.h>

#include <string>

namespace platform {

struct SdBusLibrary {
  decltype(&::sd_bus_open_system) openSystem;
  decltype(&::sd_bus_close_unref) closeUnref;
  decltype(&::sd_bus_is_ready) isReady;
  decltype(&::sd_bus_process) process;
  decltype(&::sd_bus_wait) wait;
  decltype(&::sd_bus_call_async) callAsync;
  decltype(&::sd_bus_slot_unref) slotUnref;
  decltype(&::sd_bus_message_new_method_call) messageNewMethodCall;
  decltype(&::sd_bus_message_ref) messageRef;
  decltype(&::sd_bus_message_unref) messageUnref;
  decltype(&::sd_bus_message_append) messageAppend;
  decltype(&::sd_bus_message_read) messageRead;
  decltype(&::sd_bus_message_is_method_error) messageIsMethodError;
  decltype(&::sd_bus_message_get_error) messageGetError;
  decltype(&::sd_bus_error_has_name) errorHasName;
};

// The calls, loaded on the first use; null with a sentence for the log in
// `problem` when libsystemd cannot be loaded or lacks one of them.
const SdBusLibrary* LoadSdBusLibrary(std::string& problem);

}  // namespace platform
