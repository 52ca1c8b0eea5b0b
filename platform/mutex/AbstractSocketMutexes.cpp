#include "platform/mutex/AbstractSocketMutexes.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>
#include <utility>

namespace platform {
namespace {

// A socket that is closed when it goes unless it was handed over.
class SocketHandle {
 public:
  SocketHandle() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~SocketHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;

  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

enum class BindOutcome { Bound, InUse, Failed };

// Binds the socket to the abstract address of the name.
BindOutcome BindAbstractName(const SocketHandle& socket, std::string_view name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays NUL: that makes the address abstract.
  if (socket.Get() < 0 || name.empty() || name.size() > sizeof address.sun_path - 1 ||
      name.find('\0') != std::string_view::npos) {
    return BindOutcome::Failed;
  }
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    return BindOutcome::Bound;
  }
  return errno == EADDRINUSE ? BindOutcome::InUse : BindOutcome::Failed;
}

}  // namespace

AbstractSocketMutexes::~AbstractSocketMutexes() {
  for (const int fd : held_) ::close(fd);
}

MutexCreateResult AbstractSocketMutexes::Create(std::string_view name) {
  try {
    held_.reserve(held_.size() + 1);  // so that keeping the socket cannot fail
  } catch (const std::exception&) {
    return MutexCreateResult::Failed;
  }
  SocketHandle socket;
  switch (BindAbstractName(socket, name)) {
    case BindOutcome::Bound:
      held_.push_back(socket.Release());
      return MutexCreateResult::Created;
    case BindOutcome::InUse:
      return MutexCreateResult::AlreadyExists;
    case BindOutcome::Failed:
      break;
  }
  return MutexCreateResult::Failed;
}

MutexOpenResult AbstractSocketMutexes::Open(std::string_view name) {
  const SocketHandle socket;
  switch (BindAbstractName(socket, name)) {
    case BindOutcome::Bound:
      return MutexOpenResult::NotFound;  // the socket closes here, freeing the name
    case BindOutcome::InUse:
      return MutexOpenResult::Exists;
    case BindOutcome::Failed:
      break;
  }
  return MutexOpenResult::Failed;
}

}  // namespace platform
