/*
 * Sends writes straight to the transport, piece by piece, and serves reads from a one-packet
 * buffer. Only BytesAvailable fills that buffer, so a caller alternates it with Read to go on
 * receiving. Opening and closing both empty it.
 */
#include "libraries/corvanepccompio/BufferedBulkChannel.h"

#include <algorithm>
#include <cstring>

namespace platform::usb {

bool BufferedBulkChannel::Open(std::unique_ptr<BulkTransport> transport) {
  if (!transport || IsOpen()) return false;
  transport_ = std::move(transport);
  begin_ = end_ = 0;
  return true;
}

bool BufferedBulkChannel::Write(const unsigned char* data, std::uint32_t& count) {
  const std::uint32_t wanted = count;
  count = 0;
  if (!IsOpen() || (data == nullptr && wanted != 0)) return false;
  // One deadline covers all pieces, so partial writes do not renew the time-out.
  const Deadline deadline = std::chrono::steady_clock::now() + writeTimeout_;
  while (count < wanted) {
    const std::size_t left = wanted - count;
    const std::size_t written = std::min(transport_->WriteSome(data + count, left, deadline), left);
    if (written == 0) return false;
    count += static_cast<std::uint32_t>(written);
  }
  return true;
}

std::uint32_t BufferedBulkChannel::BytesAvailable() {
  if (!IsOpen()) return 0;
  // Refills only once everything is read: with begin_ at 500 and end_ at 2048 it reports 1548 and
  // leaves the transport alone.
  if (begin_ == end_) {
    begin_ = 0;
    end_ = std::min(transport_->ReadWaiting(buffer_.data(), buffer_.size()), buffer_.size());
  }
  return static_cast<std::uint32_t>(end_ - begin_);
}

void BufferedBulkChannel::Read(unsigned char* buffer, std::uint32_t& count) {
  const std::size_t copied = buffer == nullptr ? 0 : std::min<std::size_t>(count, end_ - begin_);
  if (copied != 0) std::memcpy(buffer, buffer_.data() + begin_, copied);
  begin_ += copied;
  count = static_cast<std::uint32_t>(copied);
}

void BufferedBulkChannel::Close() {
  transport_.reset();
  begin_ = end_ = 0;
}

}  // namespace platform::usb
