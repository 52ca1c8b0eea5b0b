#pragma once
// Counts every frame that arrives on one interface of a network namespace,
// the far end of a test's veth link: what a program on the near end sent
// towards "the rest of the network". Reads them with a packet socket made
// inside that namespace, on a thread of its own, until destroyed.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/UniqueFd.h"

namespace test_support::netns {

struct Frame {
  std::uint16_t etherType = 0;
  std::array<std::uint8_t, 6> destination{};
  // ARP: the address asked for (who-has); IPv4: the destination address
  // (both in network byte order, as dotted text).
  std::string arpTarget;
  std::string ipv4Destination;
  // IPv6: the destination address as text.
  std::string ipv6Destination;

  // One line: "ARP who-has 10.216.0.7", "IPv4 to 10.0.0.1", "IPv6 to ff02::2".
  std::string Describe() const;
};

class FrameCounter {
 public:
  // namespaceName: a name of `ip netns` (/run/netns/NAME).
  FrameCounter(const std::string& namespaceName, const std::string& interfaceName);
  ~FrameCounter();
  FrameCounter(const FrameCounter&) = delete;
  FrameCounter& operator=(const FrameCounter&) = delete;

  // Empty when the counter listens; else why it does not.
  const std::string& Error() const { return error_; }
  // The frames received so far, in order.
  std::vector<Frame> Frames() const;

 private:
  void Read();

  std::string error_;
  platform::UniqueFd socket_;
  platform::UniqueFd stop_;
  mutable std::mutex mutex_;
  std::vector<Frame> frames_;
  std::thread reader_;
};

// Whether the IPv4 address (dotted text) lies in network/prefixLength.
bool InIPv4Network(const std::string& address, const std::string& network, int prefixLength);

}  // namespace test_support::netns
