/*
 * Opens a listening socket and runs a thread that accepts connections and passes them to a
 * handler. Open binds and listens, so the port is known before Start launches the accept loop.
 * Each wait of that loop covers both the socket and the stop signal, and the same signal is passed
 * to the handlers. Stopping therefore depends on handlers returning once the signal is raised,
 * since their threads are joined.
 */
#include "tools/printer-sim/TcpListener.h"

#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "tools/printer-sim/EventLog.h"

namespace printer_sim {
namespace {

constexpr int kBacklog = 16;

// Asks the system for the port, which is how the real number is learned when port 0 was requested.
// Gives -1 if the query fails.
int BoundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return -1;
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

}  // namespace

std::unique_ptr<TcpListener> TcpListener::Open(const std::string& address, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Only numeric addresses are taken, so no name lookup can delay the start. The family, IPv4 or
  // IPv6, follows from the address itself.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int status = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found); status != 0) {
    error = fmt::format("{}: {}", address, ::gai_strerror(status));
    return nullptr;
  }
  // Frees the address list on every return below.
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> info(found, &::freeaddrinfo);
  UniqueFd socket(::socket(info->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.Valid()) {
    error = fmt::format("socket: {}", std::strerror(errno));
    return nullptr;
  }
  const int on = 1;
  ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(socket.Get(), info->ai_addr, info->ai_addrlen) != 0 || ::listen(socket.Get(), kBacklog) != 0) {
    error = fmt::format("cannot listen on {}:{}: {}", address, port, std::strerror(errno));
    return nullptr;
  }
  const int bound = BoundPort(socket.Get());
  return std::unique_ptr<TcpListener>(new TcpListener(std::move(socket), bound));
}

TcpListener::~TcpListener() {
  Stop();
}

// The handler and mode are stored before the thread starts because the loop reads them without a
// lock. Call this once: assigning over a running std::thread ends the process.
void TcpListener::Start(ConnectionHandler handler, Mode mode) {
  handler_ = std::move(handler);
  mode_ = mode;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void TcpListener::Stop() {
  // The signal must come before the join, as the accept loop otherwise waits in poll without a
  // time limit. The accept thread is joined before the connections are walked, so nothing can be
  // added to the list meanwhile.
  stop_.Raise();
  if (acceptThread_.joinable()) {
    acceptThread_.join();
  }
  socket_.Reset();
  for (Connection& connection : connections_) {
    connection.thread.join();
  }
  connections_.clear();
}

void TcpListener::AcceptLoop() {
  std::array<pollfd, 2> entries{{{socket_.Get(), POLLIN, 0}, {stop_.Fd(), POLLIN, 0}}};
  for (;;) {
    // Cleared by hand because an interrupted poll leaves the old values in place, and the checks
    // below would act on them.
    entries[0].revents = entries[1].revents = 0;
    if (::poll(entries.data(), entries.size(), -1) < 0 && errno != EINTR) {
      LogEvent("listener on port {} failed: {}", port_, std::strerror(errno));
      break;
    }
    if (entries[1].revents != 0) {
      break;
    }
    if (entries[0].revents == 0) {
      continue;
    }
    UniqueFd connection(::accept4(socket_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.Valid()) {
      continue;
    }
    // Finished threads are collected at each new connection, so the list does not grow with the
    // number of connections ever served.
    JoinFinished();
    Serve(std::move(connection));
  }
  // Refuse new connections as soon as the loop ends.
  socket_.Reset();
}

void TcpListener::Serve(UniqueFd connection) {
  // The accept loop stands still until the handler returns; further clients wait in the backlog.
  if (mode_ == Mode::kOneAtATime) {
    handler_(connection.Get(), stop_);
    return;
  }
  // Shared between the thread and its list entry, so that JoinFinished can test for the end
  // without blocking in join.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, finished, fd = std::move(connection)]() {
    handler_(fd.Get(), stop_);
    finished->store(true);
  });
  connections_.push_back({std::move(thread), std::move(finished)});
}

void TcpListener::JoinFinished() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->finished->load()) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace printer_sim
