/*
 * Loads libsystemd at run time and fills a table of function pointers from it. LoadSdBusLibrary
 * runs Load on its first call and keeps the outcome, good or bad, in a static, so later calls only
 * read it and a failed load is not tried again. The table is handed out only when every symbol was
 * found.
 */
#include "platform/session/SdBusLibrary.h"

#include <dlfcn.h>

namespace platform {
namespace {

constexpr const char* kLibsystemd = "libsystemd.so.0";

// `Function` is deduced from the table's field, which gives the cast its type. Only the first
// missing name is kept, so the sentence names one symbol however many are absent.
template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  if (function == nullptr && missing.empty()) missing = name;
  return function != nullptr;
}

struct Loaded {
  SdBusLibrary calls{};
  std::string problem;
  bool complete = false;
};

Loaded Load() {
  Loaded loaded;
  // RTLD_NOW makes an unresolvable symbol fail here and not in the middle of a later call;
  // RTLD_LOCAL keeps the library's symbols out of the lookups of libraries loaded afterwards.
  void* handle = ::dlopen(kLibsystemd, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    loaded.problem = std::string("cannot load ") + kLibsystemd + ": " + (reason != nullptr ? reason : "unknown reason");
    return loaded;
  }
  SdBusLibrary& c = loaded.calls;
  std::string missing;
  Resolve(handle, "sd_bus_open_system", c.openSystem, missing);
  Resolve(handle, "sd_bus_close_unref", c.closeUnref, missing);
  Resolve(handle, "sd_bus_is_ready", c.isReady, missing);
  Resolve(handle, "sd_bus_process", c.process, missing);
  Resolve(handle, "sd_bus_wait", c.wait, missing);
  Resolve(handle, "sd_bus_call_async", c.callAsync, missing);
  Resolve(handle, "sd_bus_slot_unref", c.slotUnref, missing);
  Resolve(handle, "sd_bus_message_new_method_call", c.messageNewMethodCall, missing);
  Resolve(handle, "sd_bus_message_ref", c.messageRef, missing);
  Resolve(handle, "sd_bus_message_unref", c.messageUnref, missing);
  Resolve(handle, "sd_bus_message_append", c.messageAppend, missing);
  Resolve(handle, "sd_bus_message_read", c.messageRead, missing);
  Resolve(handle, "sd_bus_message_is_method_error", c.messageIsMethodError, missing);
  Resolve(handle, "sd_bus_message_get_error", c.messageGetError, missing);
  Resolve(handle, "sd_bus_error_has_name", c.errorHasName, missing);
  if (!missing.empty()) {
    loaded.problem = std::string(kLibsystemd) + " has no " + missing;
    ::dlclose(handle);
    // The pointers already stored are dead after dlclose; `complete` is still false, which keeps
    // them from being handed out.
    return loaded;
  }
  loaded.complete = true;  // the handle is kept: the calls stay valid until the process ends
  return loaded;
}

}  // namespace

const SdBusLibrary* LoadSdBusLibrary(std::string& problem) {
  // Threads that arrive together wait for one Load, as the language guarantees for a local static.
  static const Loaded loaded = Load();
  if (!loaded.complete) {
    problem = loaded.problem;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace platform
