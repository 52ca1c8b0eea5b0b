/*
 * Moves bytes over a non-blocking descriptor, with socket calls or plain read and write according
 * to its kind. MakeDescriptorTransport sets the mode and finds the kind once, before the transport
 * exists. WriteSome then tries first and waits only when nothing was taken, while ReadWaiting does
 * not wait at all.
 */
#include "libraries/corvanepccompio/DescriptorTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>

#include "libraries/corvanepccompio/DescriptorWait.h"

namespace platform::usb {
namespace {

class DescriptorTransport final : public BulkTransport {
 public:
  DescriptorTransport(UniqueFd fd, bool isSocket) : fd_(std::move(fd)), isSocket_(isSocket) {}

  std::size_t WriteSome(const unsigned char* data, std::size_t size, Deadline deadline) override {
    for (;;) {
      const ssize_t written = Send(data, size);
      if (written > 0) return static_cast<std::size_t>(written);
      if (written < 0 && errno == EINTR) continue;
      // A full device queue shows as EAGAIN, or as a write of nothing.
      if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return 0;
      // Being ready is only a hint: the loop writes again and lets that result decide. A hang-up
      // also ends the wait, and the next write then reports it.
      if (!WaitForDescriptor(fd_.Get(), POLLOUT, deadline)) return 0;
    }
  }

  std::size_t ReadWaiting(unsigned char* buffer, std::size_t size) override {
    ssize_t received = 0;
    do {
      received = isSocket_ ? recv(fd_.Get(), buffer, size, MSG_DONTWAIT) : read(fd_.Get(), buffer, size);
    } while (received < 0 && errno == EINTR);
    return received > 0 ? static_cast<std::size_t>(received) : 0;
  }

 private:
  // Sockets are written with MSG_NOSIGNAL: a simulator that went away must
  // fail the write, not end the program with SIGPIPE.
  ssize_t Send(const unsigned char* data, std::size_t size) {
    return isSocket_ ? send(fd_.Get(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT) : write(fd_.Get(), data, size);
  }

  UniqueFd fd_;
  bool isSocket_;
};

}  // namespace

std::unique_ptr<BulkTransport> MakeDescriptorTransport(UniqueFd fd) {
  if (!fd) return nullptr;
  const int flags = fcntl(fd.Get(), F_GETFL);
  // O_NONBLOCK is added to the flags already set; without it a plain read or write could block
  // past the deadline.
  if (flags < 0 || fcntl(fd.Get(), F_SETFL, flags | O_NONBLOCK) != 0) return nullptr;
  struct stat status {};
  const bool isSocket = fstat(fd.Get(), &status) == 0 && S_ISSOCK(status.st_mode);
  return std::make_unique<DescriptorTransport>(std::move(fd), isSocket);
}

}  // namespace platform::usb
