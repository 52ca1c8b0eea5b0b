#pragma once
// Points CUPS_SERVER at a scheduler for the lifetime of the object and makes
// the calling thread's libcups read it again; the previous value comes back
// afterwards. libcups remembers the server per thread, so other threads that
// already asked keep theirs.
#include <optional>
#include <string>

namespace test_support {

class ScopedCupsServer {
 public:
  explicit ScopedCupsServer(const std::string& server);
  ScopedCupsServer(const ScopedCupsServer&) = delete;
  ScopedCupsServer& operator=(const ScopedCupsServer&) = delete;
  ~ScopedCupsServer();

 private:
  std::optional<std::string> previous_;
};

}  // namespace test_support
