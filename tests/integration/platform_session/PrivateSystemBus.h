#pragma once
// A dbus-daemon of the test's own, configured as a system bus that lets
// anyone own any name and call anything, listening on a socket in a fresh
// folder under /tmp. Started by the constructor (Ok() tells whether it
// came up), killed and cleaned away by the destructor.
#include <sys/types.h>

#include <string>

#include "tests/integration/platform_session/SocketFolder.h"

namespace session_test {

class PrivateSystemBus {
 public:
  // True when a dbus-daemon program is on the PATH.
  static bool DaemonInstalled();

  PrivateSystemBus();
  ~PrivateSystemBus();
  PrivateSystemBus(const PrivateSystemBus&) = delete;
  PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

  bool Ok() const { return !address_.empty(); }
  const std::string& Error() const { return error_; }
  // The address the daemon printed, as DBUS_SYSTEM_BUS_ADDRESS takes it.
  const std::string& Address() const { return address_; }

 private:
  bool WriteConfig(const std::string& configFile, const std::string& socketFile);
  void Start(const std::string& configFile);
  void ReadAddress(int fd);

  SocketFolder folder_;
  pid_t pid_ = -1;
  std::string address_;
  std::string error_;
};

}  // namespace session_test
