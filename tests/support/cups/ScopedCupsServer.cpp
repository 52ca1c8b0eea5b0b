/*
 * Swaps the process-wide CUPS_SERVER and puts it back on destruction, so nested objects must end
 * in reverse order.
 */
#include "tests/support/cups/ScopedCupsServer.h"

#include <cups/cups.h>
#include <stdlib.h>

namespace test_support {

namespace {
constexpr const char* kServerVariable = "CUPS_SERVER";
}

ScopedCupsServer::ScopedCupsServer(const std::string& server) {
  if (const char* previous = getenv(kServerVariable)) previous_ = previous;
  setenv(kServerVariable, server.c_str(), 1);
  cupsSetServer(nullptr);  // forget the server this thread's libcups remembered
}

ScopedCupsServer::~ScopedCupsServer() {
  // Without a saved value the variable was unset, which differs from set but empty.
  if (previous_) {
    setenv(kServerVariable, previous_->c_str(), 1);
  } else {
    unsetenv(kServerVariable);
  }
  cupsSetServer(nullptr);
}

}  // namespace test_support
