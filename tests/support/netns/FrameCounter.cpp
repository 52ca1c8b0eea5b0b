/*
 * Records the frames that reach one interface of a named network namespace, so a test can see what
 * was sent towards it. The constructor opens a packet socket inside that namespace and starts a
 * thread, which turns each incoming frame into a Frame and appends it to a list guarded by a
 * mutex. Callers take copies of that list while the thread runs. The destructor signals an
 * eventfd, and the thread drains the socket once more before it ends.
 */
#include "tests/support/netns/FrameCounter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace test_support::netns {
namespace {

constexpr std::size_t kEthernetHeader = 14;

std::string IPv4Text(const unsigned char* bytes) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, bytes, text, sizeof text);
  return text;
}

std::string IPv6Text(const unsigned char* bytes) {
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, bytes, text, sizeof text);
  return text;
}

// Needs at least the 14 header bytes, which Read checks before calling. Bytes 12 and 13 hold the
// type, high byte first: 0x08 and 0x06 give 0x0806, ARP. A payload too short for its protocol
// leaves the address texts empty, so Describe falls back to the type number.
Frame FrameOf(const unsigned char* data, std::size_t length) {
  Frame frame;
  std::memcpy(frame.destination.data(), data, 6);
  frame.etherType = static_cast<std::uint16_t>(data[12] << 8 | data[13]);
  const unsigned char* payload = data + kEthernetHeader;
  const std::size_t rest = length - kEthernetHeader;
  // ARP for IPv4 over Ethernet: the target protocol address at offset 24.
  if (frame.etherType == ETH_P_ARP && rest >= 28) frame.arpTarget = IPv4Text(payload + 24);
  if (frame.etherType == ETH_P_IP && rest >= 20) frame.ipv4Destination = IPv4Text(payload + 16);
  if (frame.etherType == ETH_P_IPV6 && rest >= 40) frame.ipv6Destination = IPv6Text(payload + 24);
  return frame;
}

// Makes the packet socket inside the namespace: the socket stays in it after
// the thread that made it has gone back.
int PacketSocketIn(const std::string& namespaceName, const std::string& interfaceName, std::string& error) {
  int result = -1;
  // setns moves only the calling thread, so a short-lived thread enters the namespace and the
  // caller stays in its own.
  std::thread maker([&] {
    const platform::UniqueFd space(::open(("/run/netns/" + namespaceName).c_str(), O_RDONLY | O_CLOEXEC));
    if (!space || ::setns(space.Get(), CLONE_NEWNET) != 0) {
      error = "cannot enter the network namespace " + namespaceName + ": " + std::strerror(errno);
      return;
    }
    platform::UniqueFd socket(::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, htons(ETH_P_ALL)));
    // Interface names are looked up in the thread's current namespace, so this has to follow
    // setns.
    const unsigned index = if_nametoindex(interfaceName.c_str());
    if (!socket || index == 0) {
      error = "cannot listen on " + interfaceName + ": " + std::strerror(errno);
      return;
    }
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = static_cast<int>(index);
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      error = "cannot bind to " + interfaceName + ": " + std::strerror(errno);
      return;
    }
    // The duplicate outlives the lambda, whose UniqueFd closes its own descriptor on return. It
    // shares the non-blocking mode, which Read relies on to end its inner loop.
    result = ::dup(socket.Get());
  });
  maker.join();
  return result;
}

}  // namespace

std::string Frame::Describe() const {
  if (!arpTarget.empty()) return "ARP who-has " + arpTarget;
  if (!ipv4Destination.empty()) return "IPv4 to " + ipv4Destination;
  if (!ipv6Destination.empty()) return "IPv6 to " + ipv6Destination;
  char type[16];
  std::snprintf(type, sizeof type, "0x%04x", etherType);
  return std::string("frame of type ") + type;
}

// PacketSocketIn writes to error_ while the members are being initialized, which works because
// error_ is declared before socket_.
FrameCounter::FrameCounter(const std::string& namespaceName, const std::string& interfaceName)
    : socket_(PacketSocketIn(namespaceName, interfaceName, error_)), stop_(::eventfd(0, EFD_CLOEXEC)) {
  if (!socket_ || !stop_) {
    if (error_.empty()) error_ = "cannot make the counter's descriptors";
    return;
  }
  reader_ = std::thread([this] { Read(); });
}

FrameCounter::~FrameCounter() {
  if (reader_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(stop_.Get(), &one, sizeof one);
    reader_.join();
  }
}

std::vector<Frame> FrameCounter::Frames() const {
  const std::lock_guard lock(mutex_);
  return frames_;
}

void FrameCounter::Read() {
  unsigned char buffer[65536];
  for (;;) {
    pollfd waits[2] = {{socket_.Get(), POLLIN, 0}, {stop_.Get(), POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Frames that arrived before the stop are still counted.
    for (;;) {
      sockaddr_ll from{};
      socklen_t fromLength = sizeof from;
      const ssize_t length =
          ::recvfrom(socket_.Get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (length < 0) break;
      // Only what arrives: the far end's own frames do not count.
      if (from.sll_pkttype == PACKET_OUTGOING || static_cast<std::size_t>(length) < kEthernetHeader) continue;
      const std::lock_guard lock(mutex_);
      frames_.push_back(FrameOf(buffer, static_cast<std::size_t>(length)));
    }
    // Tested only after the drain. The eventfd is never read, so a stop signalled meanwhile wakes
    // the next poll at once.
    if (waits[1].revents & POLLIN) return;
  }
}

bool InIPv4Network(const std::string& address, const std::string& network, int prefixLength) {
  in_addr a{}, n{};
  if (inet_pton(AF_INET, address.c_str(), &a) != 1 || inet_pton(AF_INET, network.c_str(), &n) != 1) return false;
  // Shifting a 32-bit value by 32 is undefined, hence the separate case for prefix 0, which
  // matches every address. Prefix 24 gives 0xFFFFFF00.
  const std::uint32_t mask = prefixLength == 0 ? 0 : ~std::uint32_t{0} << (32 - prefixLength);
  return (ntohl(a.s_addr) & mask) == (ntohl(n.s_addr) & mask);
}

}  // namespace test_support::netns
