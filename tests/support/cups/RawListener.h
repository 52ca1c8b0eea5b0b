#pragma once
// A stand-in for a printer's raw port in tests: a TCP listener on a loopback
// address that serves its connections on its own thread and keeps each
// connection's bytes once the peer has closed it.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class RawListener {
 public:
  // Listens on `address`; port 0 lets the system choose one. Check Ok().
  explicit RawListener(std::string address = "127.0.0.2", uint16_t port = 0);
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;
  ~RawListener();

  bool Ok() const { return listenFd_ >= 0; }
  const std::string& Error() const { return error_; }
  const std::string& Address() const { return address_; }
  uint16_t Port() const { return port_; }
  // The device URI of a raw queue that prints here, for
  // PrivateCups::AddRawQueue: socket://ADDRESS:PORT/?contimeout=3.
  std::string QueueUri() const;

  // The bytes of every connection the peer has closed, in the order they
  // were closed.
  std::vector<std::vector<uint8_t>> Received() const;
  std::size_t ReceivedCount() const;
  // Waits until `count` connections have been closed by the peer; false at
  // the deadline.
  bool WaitForConnections(std::size_t count, std::chrono::steady_clock::time_point deadline) const;

 private:
  void Serve();

  std::string address_;
  uint16_t port_ = 0;
  int listenFd_ = -1;
  int wakeFd_ = -1;  // an eventfd that ends the thread
  std::string error_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::vector<uint8_t>> received_;

  std::thread thread_;
};

}  // namespace test_support
