/*
 * Serves raise requests on a Unix socket from one background thread. The constructor binds the
 * socket, stores the descriptors and only then starts Serve, which waits on the socket and on the
 * stop eventfd together. Serve hands each accepted peer to Answer, one at a time, so a slow peer
 * or a slow raise callback delays the next one. The destructor signals the eventfd, joins the
 * thread and then removes the socket file.
 */
#include "platform/instance/InstanceWindowEndpoint.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "platform/instance/WindowRequest.h"

namespace platform {
namespace {

// How long a peer may take to send its request.
constexpr int kRequestLimitMs = 2000;
constexpr int kBacklog = 4;

// Reads one line from the peer until its end, the limit, or the deadline;
// empty when none came whole.
std::string ReadRequest(int fd) {
  std::string line;
  // One deadline covers the whole line, so a peer that sends single bytes cannot hold the thread
  // for longer than the limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestLimitMs);
  char buffer[512];
  while (line.size() < kLongestRequest) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return {};
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return {};
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    line.append(buffer, static_cast<std::size_t>(got));
    // The search follows each append, so a line whose break is byte 4096 is still taken; whatever
    // follows the break is dropped.
    if (const auto end = line.find('\n'); end != std::string::npos) return line.substr(0, end);
  }
  return {};
}

void SendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

InstanceWindowEndpoint::InstanceWindowEndpoint(std::string path, uid_t uid, RaiseWindow raise)
    : path_(std::move(path)), uid_(uid), raise_(std::move(raise)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path_.empty() || path_.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);

  struct stat existing {};
  // bind fails on a path that exists, so an old socket has to go first. lstat does not follow
  // links, so a symbolic link is no socket here and stays.
  if (::lstat(path_.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode) || ::unlink(path_.c_str()) != 0) return;
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
  struct stat bound {};
  // The file's identity is read right after bind, for the destructor to compare with what is at
  // the path by then.
  if (::lstat(path_.c_str(), &bound) != 0 || ::listen(fd.Get(), kBacklog) != 0) {
    ::unlink(path_.c_str());
    return;
  }
  UniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stop) {
    ::unlink(path_.c_str());
    return;
  }
  socketDevice_ = bound.st_dev;
  socketInode_ = bound.st_ino;
  // Serve polls these members, so they must be in place before the thread starts.
  listening_ = std::move(fd);
  stop_ = std::move(stop);
  try {
    thread_ = std::thread([this] { Serve(); });
  } catch (const std::system_error&) {
    // Without a thread nobody would accept, so the reset makes Listening() report false.
    listening_.Reset();
    stop_.Reset();
    ::unlink(path_.c_str());
  }
}

InstanceWindowEndpoint::~InstanceWindowEndpoint() {
  // No thread means that the constructor gave up, so there is nothing to stop or remove.
  if (!thread_.joinable()) return;
  const uint64_t one = 1;
  // The write makes the eventfd readable, and as Serve never reads it, the signal cannot be lost
  // even when the thread is busy with a peer.
  while (::write(stop_.Get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
  // The thread uses the members, so it must end before they are destroyed; a raise callback still
  // running holds this up.
  thread_.join();
  // Only our own socket: never one that a later holder made.
  struct stat now {};
  if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == socketDevice_ && now.st_ino == socketInode_) {
    ::unlink(path_.c_str());
  }
}

void InstanceWindowEndpoint::Serve() {
  for (;;) {
    pollfd ready[2] = {{listening_.Get(), POLLIN, 0}, {stop_.Get(), POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stop is checked first, so a connection that is waiting at that moment is no longer accepted.
    if (ready[1].revents != 0) return;
    if ((ready[0].revents & POLLIN) == 0) continue;
    const UniqueFd peer(::accept4(listening_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (peer) Answer(peer);
  }
}

void InstanceWindowEndpoint::Answer(const UniqueFd& peer) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(peer.Get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials ||
      credentials.uid != uid_) {
    return;  // not the user's: no answer at all
  }
  const std::string request = ReadRequest(peer.Get());
  if (!request.starts_with(kRaiseRequest)) return;
  const std::string title = request.substr(kRaiseRequest.size());
  // Without a callback the answer is "none", as for a title that no window has.
  const bool raised = raise_ && raise_(title);
  SendAll(peer.Get(), raised ? kFoundAnswer : kNoneAnswer);
}

}  // namespace platform
