#pragma once
// The bulk channel to a printer over a non-blocking descriptor: the USB
// printer class device, or a socket to the printer simulator. Reading goes
// through a buffer of one bulk packet (2048 bytes), filled by one
// non-blocking read when it is empty, so that the reader learns how much is
// there without waiting and sees the answer in packets as a printer sends it.
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/system/UniqueFd.h"

namespace platform::usb {

class BufferedBulkChannel {
 public:
  static constexpr std::size_t kPacketBytes = 2048;
  static constexpr std::chrono::milliseconds kDefaultWriteTimeout{15000};

  explicit BufferedBulkChannel(std::chrono::milliseconds writeTimeout = kDefaultWriteTimeout)
      : writeTimeout_(writeTimeout) {}

  bool IsOpen() const { return static_cast<bool>(fd_); }

  // Takes the descriptor over and makes it non-blocking. False (and the
  // descriptor closed) when a channel is open already or the mode cannot be set.
  bool Open(UniqueFd fd);

  // Writes all count bytes, waiting while the other side is not ready, for at
  // most the write time-out in all. count receives the number written; true
  // when that is all of them.
  bool Write(const unsigned char* data, std::uint32_t& count);

  // The bytes that can be read now without waiting, at most one packet; 0
  // when nothing is waiting or the channel is closed.
  std::uint32_t BytesAvailable();

  // Copies up to count buffered bytes; count receives the number copied.
  void Read(unsigned char* buffer, std::uint32_t& count);

  // Closes the descriptor and drops what is buffered; harmless when closed.
  void Close();

 private:
  ssize_t WriteSome(const unsigned char* data, std::size_t size);
  ssize_t ReadSome(unsigned char* buffer, std::size_t size);

  std::chrono::milliseconds writeTimeout_;
  UniqueFd fd_;
  bool isSocket_ = false;
  std::array<unsigned char, kPacketBytes> buffer_{};
  std::size_t begin_ = 0;  // first buffered byte not yet read
  std::size_t end_ = 0;    // one past the last buffered byte
};

}  // namespace platform::usb
