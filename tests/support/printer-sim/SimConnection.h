#pragma once
// A plain TCP connection to one of the simulator's ports, for tests that
// write bytes by hand (the USB channel, raw jobs, fault checks).
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/printer-sim/PrinterSimProcess.h"

namespace test_support {

class SimConnection {
 public:
  using Duration = std::chrono::milliseconds;

  // Nothing when the connection cannot be made (refused, for example).
  static std::optional<SimConnection> Open(const SimEndpoint& endpoint);
  // True when a connection attempt is refused.
  static bool IsRefused(const SimEndpoint& endpoint);

  SimConnection(SimConnection&& other) noexcept;
  SimConnection& operator=(SimConnection&& other) noexcept;
  SimConnection(const SimConnection&) = delete;
  SimConnection& operator=(const SimConnection&) = delete;
  ~SimConnection();

  bool Send(std::string_view bytes);
  // No more bytes from this side (the end of a raw job).
  void FinishSending();

  // Reads until the peer closes or the time is up.
  std::string ReadFor(Duration duration);
  // Reads until at least size bytes came, the peer closed, or the time is up.
  std::string ReadAtLeast(std::size_t size, Duration deadline);
  // Reads one "HTTP/1.1 ..." answer with a Content-Length: head and body.
  std::string ReadHttpAnswer(Duration deadline);
  // True once the peer has closed the connection (read gave 0 bytes).
  bool PeerClosed() const { return peerClosed_; }

 private:
  explicit SimConnection(int fd) : fd_(fd) {}
  // Appends what arrives within the time left; false when nothing more can come.
  bool ReadSome(std::string& into, std::chrono::steady_clock::time_point end);

  int fd_ = -1;
  bool peerClosed_ = false;
  std::string pending_;  // read past the end of the last answer
};

}  // namespace test_support
