#include "libraries/raredavurir01/NetlinkNeighbourMessages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstring>

namespace sdi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The sequence number the parser is told to expect; messages with another number belong to a
// different request.
constexpr std::uint32_t kSequence = 7;
const std::vector<std::uint8_t> kIPv4{192, 0, 2, 20};
const std::vector<std::uint8_t> kIPv6{0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20};
const std::vector<std::uint8_t> kLink{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xef};

// Writes routing socket messages the way the kernel lays them out.
class Datagram {
 public:
  struct Attribute {
    std::uint16_t type;
    std::vector<std::uint8_t> value;
  };

  // Returns the offset of the message, to damage it afterwards.
  std::size_t AddNeighbour(std::uint32_t sequence, std::uint8_t family, int interfaceIndex, std::uint16_t state,
                           const std::vector<Attribute>& attributes) {
    const std::size_t start = BeginMessage(RTM_NEWNEIGH, sequence);
    ndmsg message{};
    message.ndm_family = family;
    message.ndm_ifindex = interfaceIndex;
    message.ndm_state = state;
    Append(&message, sizeof message);
    for (const Attribute& attribute : attributes) {
      rtattr header{};
      // The length counts the four header bytes and the value but not the padding. A six-byte link
      // address gives 10, and Pad then brings the attribute to 12 bytes, so that the next one
      // starts aligned.
      header.rta_len = static_cast<unsigned short>(RTA_LENGTH(attribute.value.size()));
      header.rta_type = attribute.type;
      Append(&header, sizeof header);
      Append(attribute.value.data(), attribute.value.size());
      Pad();
    }
    EndMessage(start);
    return start;
  }

  void AddControl(std::uint16_t type, std::uint32_t sequence) {
    const std::size_t start = BeginMessage(type, sequence);
    // NLMSG_DONE and NLMSG_ERROR messages get the same zero status here, so only the type tells
    // them apart.
    const int status = 0;
    Append(&status, sizeof status);
    EndMessage(start);
  }

  // Overwrites the length field of the message at offset.
  void SetMessageLength(std::size_t offset, std::uint32_t length) {
    std::memcpy(bytes.data() + offset + offsetof(nlmsghdr, nlmsg_len), &length, sizeof length);
  }

  // Overwrites the length field of the first attribute of the neighbour
  // message at offset.
  void SetFirstAttributeLength(std::size_t offset, std::uint16_t length) {
    // Skips the 16-byte message header and the 12-byte ndmsg, which puts the first attribute 28
    // bytes after offset.
    const std::size_t attribute = offset + NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ndmsg));
    std::memcpy(bytes.data() + attribute + offsetof(rtattr, rta_len), &length, sizeof length);
  }

  // The span points into bytes, so adding another message can leave an earlier view dangling.
  std::span<const std::byte> View() const { return bytes; }

  std::vector<std::byte> bytes;

 private:
  std::size_t BeginMessage(std::uint16_t type, std::uint32_t sequence) {
    const std::size_t start = bytes.size();
    nlmsghdr header{};
    header.nlmsg_type = type;
    header.nlmsg_seq = sequence;
    Append(&header, sizeof header);
    return start;
  }
  void EndMessage(std::size_t start) {
    // Padding comes before the length is taken, so start plus length is exactly where the next
    // message begins.
    Pad();
    SetMessageLength(start, static_cast<std::uint32_t>(bytes.size() - start));
  }
  void Append(const void* data, std::size_t size) {
    const auto* first = static_cast<const std::byte*>(data);
    bytes.insert(bytes.end(), first, first + size);
  }
  // Rounds up the size of the whole buffer, which also aligns the current message because each one
  // starts on an aligned offset. The added bytes are zero.
  void Pad() { bytes.resize(NLMSG_ALIGN(bytes.size())); }
};

TEST(NetlinkNeighbourMessages, ReadsIPv4AndIPv6EntriesUntilTheEndOfTheDump) {
  Datagram datagram;
  datagram.AddNeighbour(kSequence, AF_INET, 2, NUD_REACHABLE, {{NDA_DST, kIPv4}, {NDA_LLADDR, kLink}});
  // An unresolved neighbour has no NDA_LLADDR, which must give an empty link address and not drop
  // the entry. NDA_PROBES is there as an attribute that the entry has no use for.
  datagram.AddNeighbour(kSequence, AF_INET6, 3, NUD_INCOMPLETE, {{NDA_DST, kIPv6}, {NDA_PROBES, {1, 0, 0, 0}}});
  datagram.AddControl(NLMSG_DONE, kSequence);

  std::vector<NeighbourEntry> entries;
  ASSERT_EQ(ParseNeighbourMessages(datagram.View(), kSequence, entries), DumpProgress::kDone);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].family, AF_INET);
  EXPECT_EQ(entries[0].interfaceIndex, 2);
  EXPECT_EQ(entries[0].state, NUD_REACHABLE);
  EXPECT_TRUE(std::equal(kIPv4.begin(), kIPv4.end(), entries[0].address.begin()));
  EXPECT_EQ(entries[0].linkAddress, kLink);
  EXPECT_EQ(entries[1].family, AF_INET6);
  EXPECT_EQ(entries[1].interfaceIndex, 3);
  EXPECT_TRUE(std::equal(kIPv6.begin(), kIPv6.end(), entries[1].address.begin()));
  EXPECT_THAT(entries[1].linkAddress, IsEmpty());
}

TEST(NetlinkNeighbourMessages, PassesOverOtherSequencesFamiliesAndBadEntries) {
  Datagram datagram;
  datagram.AddNeighbour(kSequence + 1, AF_INET, 2, NUD_REACHABLE, {{NDA_DST, kIPv4}, {NDA_LLADDR, kLink}});
  datagram.AddControl(NLMSG_DONE, kSequence + 1);
  datagram.AddNeighbour(kSequence, AF_BRIDGE, 2, NUD_REACHABLE, {{NDA_LLADDR, kLink}});
  datagram.AddNeighbour(kSequence, AF_INET, 2, NUD_REACHABLE, {{NDA_DST, kIPv6}});   // wrong size
  datagram.AddNeighbour(kSequence, AF_INET, 2, NUD_REACHABLE, {{NDA_LLADDR, kLink}});  // no address
  datagram.AddNeighbour(kSequence, AF_INET6, 5, NUD_STALE, {{NDA_DST, kIPv6}, {NDA_LLADDR, kLink}});

  std::vector<NeighbourEntry> entries;
  // The NLMSG_DONE with the other sequence number must not end this dump, hence kMore. The one
  // good entry stands last to show that reading goes on past everything before it.
  ASSERT_EQ(ParseNeighbourMessages(datagram.View(), kSequence, entries), DumpProgress::kMore);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].interfaceIndex, 5);
}

TEST(NetlinkNeighbourMessages, AttributeLongerThanItsMessageDropsOnlyThatEntry) {
  Datagram datagram;
  const std::size_t damaged =
      datagram.AddNeighbour(kSequence, AF_INET, 2, NUD_REACHABLE, {{NDA_DST, kIPv4}, {NDA_LLADDR, kLink}});
  datagram.AddNeighbour(kSequence, AF_INET, 3, NUD_REACHABLE, {{NDA_DST, kIPv4}, {NDA_LLADDR, kLink}});
  // The message is 28 + 8 + 12 = 48 bytes long, so an attribute of 200 runs past its end. The
  // message's own length is untouched, which still lets the parser find the second message.
  datagram.SetFirstAttributeLength(damaged, 200);

  std::vector<NeighbourEntry> entries;
  EXPECT_EQ(ParseNeighbourMessages(datagram.View(), kSequence, entries), DumpProgress::kMore);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].interfaceIndex, 3);
}

TEST(NetlinkNeighbourMessages, RefusedOrTruncatedDumpFails) {
  Datagram refused;
  refused.AddControl(NLMSG_ERROR, kSequence);
  std::vector<NeighbourEntry> entries;
  EXPECT_EQ(ParseNeighbourMessages(refused.View(), kSequence, entries), DumpProgress::kFailed);

  Datagram truncated;
  truncated.AddNeighbour(kSequence, AF_INET, 2, NUD_REACHABLE, {{NDA_DST, kIPv4}, {NDA_LLADDR, kLink}});
  // The header claims 48 bytes but only 44 are left.
  const auto cut = truncated.View().first(truncated.bytes.size() - 4);
  EXPECT_EQ(ParseNeighbourMessages(cut, kSequence, entries), DumpProgress::kFailed);

  Datagram tooShort;
  const std::size_t start = tooShort.AddNeighbour(kSequence, AF_INET, 2, NUD_REACHABLE, {{NDA_DST, kIPv4}});
  // A length of 15 does not even cover the message header, so it cannot lead to a next message.
  tooShort.SetMessageLength(start, sizeof(nlmsghdr) - 1);
  EXPECT_EQ(ParseNeighbourMessages(tooShort.View(), kSequence, entries), DumpProgress::kFailed);
  // The three parses share this vector, so the check covers each of the failures.
  EXPECT_THAT(entries, IsEmpty());
}

}  // namespace
}  // namespace sdi
