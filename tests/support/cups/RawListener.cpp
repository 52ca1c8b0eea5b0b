/*
 * Accepts TCP connections on one background thread and gathers their bytes until each peer closes.
 * The constructor sets up the sockets and starts the thread; the destructor wakes it through an
 * eventfd and joins it. Finished connections move to received_, which the thread shares with the
 * callers under mutex_, while data still arriving stays local to Serve().
 */
#include "tests/support/cups/RawListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace test_support {

namespace {

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

RawListener::RawListener(std::string address, uint16_t port) : address_(std::move(address)) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (inet_pton(AF_INET, address_.c_str(), &addr.sin_addr) != 1) {
    error_ = "not an IPv4 address: " + address_;
    return;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error_ = SystemError("socket");
    return;
  }
  const int yes = 1;
  // Lets a fixed port be bound again while old connections to it linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  socklen_t length = sizeof addr;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    // The message is built before close(), which could change errno.
    error_ = SystemError("listen on " + address_ + ":" + std::to_string(port));
    close(fd);
    return;
  }
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    error_ = SystemError("eventfd");
    close(fd);
    return;
  }
  // getsockname has filled in the real port, which matters when port 0 was asked for. These
  // members are set before the thread starts because Serve() reads listenFd_ without a lock.
  port_ = ntohs(addr.sin_port);
  listenFd_ = fd;
  thread_ = std::thread([this] { Serve(); });
}

RawListener::~RawListener() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) != sizeof one) {
      // The eventfd cannot be full after one write; nothing else can fail here.
    }
    // The join must come before the descriptors are closed, since the thread still polls them.
    thread_.join();
  }
  if (wakeFd_ >= 0) close(wakeFd_);
  if (listenFd_ >= 0) close(listenFd_);
}

std::string RawListener::QueueUri() const {
  return "socket://" + address_ + ":" + std::to_string(port_) + "/?contimeout=3";
}

std::vector<std::vector<uint8_t>> RawListener::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::size_t RawListener::ReceivedCount() const {
  std::lock_guard lock(mutex_);
  return received_.size();
}

// The count covers all connections finished since construction, not new ones. If enough have
// already finished, it returns true at once.
bool RawListener::WaitForConnections(std::size_t count, std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [&] { return received_.size() >= count; });
}

void RawListener::Serve() {
  // Open connections by descriptor, with what they sent so far.
  std::map<int, std::vector<uint8_t>> open;
  std::vector<uint8_t> buffer(64 * 1024);
  for (;;) {
    // The list is rebuilt each round: index 0 is the wake-up, 1 the listener, and connections
    // start at 2. A client accepted in this round is first read in the next.
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
    for (const auto& [fd, bytes] : open) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // On shutdown, connections still open are closed below and their bytes never reach received_.
    if (fds[0].revents != 0) break;
    if (fds[1].revents & POLLIN) {
      const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      // Creates an empty entry, so a peer that closes without sending anything still counts as a
      // connection.
      if (client >= 0) open[client];
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
      // Any event leads to a read, including a hang-up or an error, because the read tells data,
      // end and failure apart.
      if (fds[i].revents == 0) continue;
      const int fd = fds[i].fd;
      const ssize_t got = read(fd, buffer.data(), buffer.size());
      if (got > 0) {
        open[fd].insert(open[fd].end(), buffer.begin(), buffer.begin() + got);
        continue;
      }
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      // End of the data (or a broken connection): the job is complete.
      close(fd);
      {
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(open[fd]));
      }
      open.erase(fd);
      changed_.notify_all();
    }
  }
  for (const auto& [fd, bytes] : open) close(fd);
}

}  // namespace test_support
