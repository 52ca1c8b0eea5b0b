#pragma once
// A fresh folder under /tmp for one test's bus sockets, removed with
// everything in it when the object goes. Always /tmp, never $TMPDIR: a
// socket path must fit the 108 bytes of a Unix address, and the folder's
// name (letters and digits only) needs no escaping in a D-Bus address.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace session_test {

class SocketFolder {
 public:
  SocketFolder() {
    std::string pattern = "/tmp/session-bus-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~SocketFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  SocketFolder(const SocketFolder&) = delete;
  SocketFolder& operator=(const SocketFolder&) = delete;

  bool Ok() const { return !path_.empty(); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace session_test
