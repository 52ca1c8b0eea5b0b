#pragma once
// The bulk channel to a printer over an open connection: the USB printer
// device, or a socket to the printer simulator. Reading goes through a
// buffer of one bulk packet (2048 bytes), filled by one read of what has
// arrived when it is empty, so that the reader learns how much is there
// without waiting and sees the answer in packets as a printer sends it.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "libraries/corvanepccompio/BulkTransport.h"

namespace platform::usb {

class BufferedBulkChannel {
 public:
  static constexpr std::size_t kPacketBytes = 2048;
  static constexpr std::chrono::milliseconds kDefaultWriteTimeout{15000};

  explicit BufferedBulkChannel(std::chrono::milliseconds writeTimeout = kDefaultWriteTimeout)
      : writeTimeout_(writeTimeout) {}

  bool IsOpen() const { return transport_ != nullptr; }

  // Takes the connection over. False (and the connection closed) when none
  // is given or a channel is open already.
  bool Open(std::unique_ptr<BulkTransport> transport);

  // Writes all count bytes, waiting while the other side is not ready, for at
  // most the write time-out in all. count receives the number written; true
  // when that is all of them.
  bool Write(const unsigned char* data, std::uint32_t& count);

  // The bytes that can be read now without waiting, at most one packet; 0
  // when nothing is waiting or the channel is closed.
  std::uint32_t BytesAvailable();

  // Copies up to count buffered bytes; count receives the number copied.
  void Read(unsigned char* buffer, std::uint32_t& count);

  // Closes the connection and drops what is buffered; harmless when closed.
  void Close();

 private:
  std::chrono::milliseconds writeTimeout_;
  std::unique_ptr<BulkTransport> transport_;
  std::array<unsigned char, kPacketBytes> buffer_{};
  std::size_t begin_ = 0;  // first buffered byte not yet read
  std::size_t end_ = 0;    // one past the last buffered byte
};

}  // namespace platform::usb
