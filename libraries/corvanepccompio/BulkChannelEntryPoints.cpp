// The five exported entry points of the USB channel library (corvanepccompio.h).
// One channel per process: OpenBulk claims it, CloseBulk gives it back. Every
// entry point may be called in any order and from any thread, and none lets
// an exception out.
#include <mutex>
#include <type_traits>

#include "libraries/corvanepccompio/BufferedBulkChannel.h"
#include "libraries/corvanepccompio/BulkTransportOpener.h"
#include "libraries/corvanepccompio/corvanepccompio.h"
#include "platform/usb/BulkChannelApi.h"

namespace {

struct ProcessChannel {
  std::mutex mutex;
  platform::usb::BufferedBulkChannel channel;
};

ProcessChannel& TheChannel() {
  static ProcessChannel processChannel;
  return processChannel;
}

// Runs an operation on the channel under its lock; the fallback result when
// the operation throws.
template <typename Result, typename Operation>
Result WithChannel(Result fallback, Operation operation) noexcept {
  try {
    ProcessChannel& shared = TheChannel();
    std::lock_guard lock(shared.mutex);
    return operation(shared.channel);
  } catch (...) {
    return fallback;
  }
}

}  // namespace

extern "C" {

int OpenBulk(const char* port) {
  return WithChannel(0, [port](platform::usb::BufferedBulkChannel& channel) {
    if (port == nullptr || channel.IsOpen()) return 0;
    return channel.Open(platform::usb::OpenBulkTransport(port)) ? 1 : 0;
  });
}

int WriteBulk(const unsigned char* data, uint32_t* count) {
  return WithChannel(0, [data, count](platform::usb::BufferedBulkChannel& channel) {
    if (count == nullptr) return 0;
    return channel.Write(data, *count) ? 1 : 0;
  });
}

uint32_t BytesAvailable() {
  return WithChannel(uint32_t{0}, [](platform::usb::BufferedBulkChannel& channel) { return channel.BytesAvailable(); });
}

int ReadBulk(unsigned char* buffer, uint32_t* count) {
  return WithChannel(0, [buffer, count](platform::usb::BufferedBulkChannel& channel) {
    if (count == nullptr) return 0;
    channel.Read(buffer, *count);
    return 1;
  });
}

int CloseBulk() {
  return WithChannel(0, [](platform::usb::BufferedBulkChannel& channel) {
    channel.Close();
    return 1;
  });
}

}  // extern "C"

// The program calls the entry points through these types.
static_assert(std::is_same_v<decltype(&OpenBulk), OpenBulkFunction>);
static_assert(std::is_same_v<decltype(&WriteBulk), WriteBulkFunction>);
static_assert(std::is_same_v<decltype(&BytesAvailable), BytesAvailableFunction>);
static_assert(std::is_same_v<decltype(&ReadBulk), ReadBulkFunction>);
static_assert(std::is_same_v<decltype(&CloseBulk), CloseBulkFunction>);
