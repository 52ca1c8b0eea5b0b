#include "libraries/raredavurir01/NetlinkNeighbourDump.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstddef>

#include "libraries/raredavurir01/NetlinkNeighbourMessages.h"
#include "libraries/raredavurir01/sdi.h"
#include "platform/system/UniqueFd.h"

namespace sdi {

using platform::UniqueFd;
namespace {

// Large enough for any dump datagram: the kernel fills at most 32 KiB.
constexpr std::size_t kReceiveBufferSize = 64 * 1024;
constexpr std::uint32_t kSequence = 1;

bool SendDumpRequest(int socket) {
  struct {
    nlmsghdr header;
    ndmsg message;
  } request{};
  request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg));
  request.header.nlmsg_type = RTM_GETNEIGH;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = kSequence;
  request.message.ndm_family = AF_UNSPEC;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  return ::sendto(socket, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                  sizeof kernel) == static_cast<ssize_t>(request.header.nlmsg_len);
}

}  // namespace

int ReadNeighboursByNetlink(std::vector<NeighbourEntry>& entries) {
  entries.clear();
  UniqueFd socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (!socket) return SDI_ERROR_NEIGHBOUR_TABLE;
  const timeval receiveTimeout{1, 0};
  if (::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout) != 0 ||
      !SendDumpRequest(socket.Get())) {
    return SDI_ERROR_NEIGHBOUR_TABLE;
  }
  std::vector<std::byte> buffer(kReceiveBufferSize);
  for (;;) {
    sockaddr_nl sender{};
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    const ssize_t received = ::recvmsg(socket.Get(), &message, 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0 || (message.msg_flags & MSG_TRUNC) != 0) break;
    if (sender.nl_pid != 0) continue;  // only the kernel answers a dump
    const auto datagram = std::span<const std::byte>(buffer).first(static_cast<std::size_t>(received));
    switch (ParseNeighbourMessages(datagram, kSequence, entries)) {
      case DumpProgress::kMore:
        continue;
      case DumpProgress::kDone:
        return SDI_OK;
      case DumpProgress::kFailed:
        break;
    }
    break;
  }
  entries.clear();
  return SDI_ERROR_NEIGHBOUR_TABLE;
}

}  // namespace sdi
