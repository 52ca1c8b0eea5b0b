#include "libraries/raredavurir01/NetlinkNeighbourMessages.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace sdi {
namespace {

template <typename Header>
Header ReadHeader(std::span<const std::byte> bytes) {
  Header header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  return header;
}

std::optional<NeighbourEntry> ParseNeighbour(std::span<const std::byte> payload) {
  const std::size_t attributesStart = NLMSG_ALIGN(sizeof(ndmsg));
  if (payload.size() < attributesStart) return std::nullopt;
  const auto message = ReadHeader<ndmsg>(payload);
  if (message.ndm_family != AF_INET && message.ndm_family != AF_INET6) return std::nullopt;
  NeighbourEntry entry;
  entry.family = message.ndm_family;
  entry.interfaceIndex = message.ndm_ifindex;
  entry.state = message.ndm_state;
  const std::size_t addressSize = entry.family == AF_INET ? 4 : 16;
  bool hasAddress = false;
  auto attributes = payload.subspan(attributesStart);
  while (attributes.size() >= sizeof(rtattr)) {
    const auto attribute = ReadHeader<rtattr>(attributes);
    if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > attributes.size()) return std::nullopt;
    const auto value = attributes.subspan(RTA_LENGTH(0), attribute.rta_len - RTA_LENGTH(0));
    if (attribute.rta_type == NDA_DST) {
      if (value.size() != addressSize) return std::nullopt;
      std::memcpy(entry.address.data(), value.data(), addressSize);
      hasAddress = true;
    } else if (attribute.rta_type == NDA_LLADDR) {
      entry.linkAddress.resize(value.size());
      std::memcpy(entry.linkAddress.data(), value.data(), value.size());
    }
    attributes = attributes.subspan(std::min<std::size_t>(RTA_ALIGN(attribute.rta_len), attributes.size()));
  }
  if (!hasAddress) return std::nullopt;
  return entry;
}

}  // namespace

DumpProgress ParseNeighbourMessages(std::span<const std::byte> datagram, std::uint32_t sequence,
                                    std::vector<NeighbourEntry>& entries) {
  while (datagram.size() >= sizeof(nlmsghdr)) {
    const auto header = ReadHeader<nlmsghdr>(datagram);
    if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > datagram.size()) {
      return DumpProgress::kFailed;
    }
    if (header.nlmsg_seq == sequence) {
      if (header.nlmsg_type == NLMSG_DONE) return DumpProgress::kDone;
      if (header.nlmsg_type == NLMSG_ERROR) return DumpProgress::kFailed;
      if (header.nlmsg_type == RTM_NEWNEIGH) {
        auto entry = ParseNeighbour(datagram.subspan(NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN));
        if (entry) entries.push_back(std::move(*entry));
      }
    }
    datagram = datagram.subspan(std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), datagram.size()));
  }
  return DumpProgress::kMore;
}

}  // namespace sdi
