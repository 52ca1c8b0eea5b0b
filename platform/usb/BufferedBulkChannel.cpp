#include "platform/usb/BufferedBulkChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/usb/DescriptorWait.h"

namespace platform::usb {

bool BufferedBulkChannel::Open(UniqueFd fd) {
  if (!fd || IsOpen()) return false;
  const int flags = fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || fcntl(fd.Get(), F_SETFL, flags | O_NONBLOCK) != 0) return false;
  struct stat status {};
  isSocket_ = fstat(fd.Get(), &status) == 0 && S_ISSOCK(status.st_mode);
  fd_ = std::move(fd);
  begin_ = end_ = 0;
  return true;
}

// Sockets are written with MSG_NOSIGNAL: a simulator that went away must
// fail the write, not end the program with SIGPIPE.
ssize_t BufferedBulkChannel::WriteSome(const unsigned char* data, std::size_t size) {
  return isSocket_ ? send(fd_.Get(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT) : write(fd_.Get(), data, size);
}

ssize_t BufferedBulkChannel::ReadSome(unsigned char* buffer, std::size_t size) {
  return isSocket_ ? recv(fd_.Get(), buffer, size, MSG_DONTWAIT) : read(fd_.Get(), buffer, size);
}

bool BufferedBulkChannel::Write(const unsigned char* data, std::uint32_t& count) {
  const std::uint32_t wanted = count;
  count = 0;
  if (!IsOpen() || (data == nullptr && wanted != 0)) return false;
  const Deadline deadline = std::chrono::steady_clock::now() + writeTimeout_;
  while (count < wanted) {
    const ssize_t written = WriteSome(data + count, wanted - count);
    if (written > 0) {
      count += static_cast<std::uint32_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    // A full device queue shows as EAGAIN, or as a write of nothing.
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitForDescriptor(fd_.Get(), POLLOUT, deadline)) return false;
  }
  return true;
}

std::uint32_t BufferedBulkChannel::BytesAvailable() {
  if (!IsOpen()) return 0;
  if (begin_ == end_) {
    begin_ = end_ = 0;
    ssize_t received = 0;
    do {
      received = ReadSome(buffer_.data(), buffer_.size());
    } while (received < 0 && errno == EINTR);
    if (received > 0) end_ = static_cast<std::size_t>(received);
  }
  return static_cast<std::uint32_t>(end_ - begin_);
}

void BufferedBulkChannel::Read(unsigned char* buffer, std::uint32_t& count) {
  // A null buffer takes nothing, and the bytes stay for the next call.
  const std::size_t copied = buffer == nullptr ? 0 : std::min<std::size_t>(count, end_ - begin_);
  if (copied != 0) std::memcpy(buffer, buffer_.data() + begin_, copied);
  begin_ += copied;
  count = static_cast<std::uint32_t>(copied);
}

void BufferedBulkChannel::Close() {
  fd_.Reset();
  begin_ = end_ = 0;
}

}  // namespace platform::usb
