#include "libraries/raredavurir01/ProbeTargets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace sdi {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::uint32_t Address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

TEST(ProbeTargets, SmallNetworkGivesEveryOtherHost) {
  const auto targets = ProbeTargets({{Address(192, 168, 1, 10), 24}});
  // 256 addresses less the network address, the broadcast address and the host itself.
  EXPECT_EQ(targets.size(), 253u);
  EXPECT_EQ(targets.front(), Address(192, 168, 1, 1));
  EXPECT_EQ(targets.back(), Address(192, 168, 1, 254));
  EXPECT_THAT(targets, Not(Contains(Address(192, 168, 1, 10))));
}

TEST(ProbeTargets, A22IsProbedWhole) {
  const auto targets = ProbeTargets({{Address(10, 0, 5, 9), 22}});
  EXPECT_EQ(targets.size(), 1021u);
  EXPECT_EQ(targets.front(), Address(10, 0, 4, 1));
  EXPECT_EQ(targets.back(), Address(10, 0, 7, 254));
}

TEST(ProbeTargets, LargerNetworkGivesOnlyThe24AroundTheHost) {
  const auto targets = ProbeTargets({{Address(172, 16, 5, 9), 16}});
  // Inside a /16 the ends of the /24 are ordinary hosts.
  EXPECT_EQ(targets.size(), 255u);
  EXPECT_EQ(targets.front(), Address(172, 16, 5, 0));
  EXPECT_EQ(targets.back(), Address(172, 16, 5, 255));

  const auto network = ProbeTargets({{Address(172, 16, 0, 9), 16}});
  // Here the /24 starts at the network address of the /16 itself, so that is dropped along with
  // the host: 256 - 2 = 254.
  EXPECT_THAT(network, Not(Contains(Address(172, 16, 0, 0))));
  EXPECT_EQ(network.size(), 254u);
}

TEST(ProbeTargets, PointToPointPrefixes) {
  // Both addresses of a /31 are hosts, so .0 has .1 as its peer. A /32 has no peer, and a /30
  // loses both ends and the host, which leaves .2.
  EXPECT_THAT(ProbeTargets({{Address(10, 9, 0, 0), 31}}), ElementsAre(Address(10, 9, 0, 1)));
  EXPECT_THAT(ProbeTargets({{Address(10, 9, 0, 1), 32}}), IsEmpty());
  EXPECT_THAT(ProbeTargets({{Address(10, 9, 0, 1), 30}}), ElementsAre(Address(10, 9, 0, 2)));
}

TEST(ProbeTargets, SharedNetworksAreProbedOnceAndTheTotalIsBounded) {
  const auto shared = ProbeTargets({{Address(192, 168, 1, 10), 24}, {Address(192, 168, 1, 11), 24}});
  // Both own addresses are excluded from the shared network: 254 - 2 = 252.
  EXPECT_EQ(shared.size(), 252u);
  EXPECT_EQ(std::count(shared.begin(), shared.end(), Address(192, 168, 1, 12)), 1);
  EXPECT_THAT(shared, Not(Contains(Address(192, 168, 1, 10))));
  EXPECT_THAT(shared, Not(Contains(Address(192, 168, 1, 11))));

  const auto bounded = ProbeTargets({{Address(10, 0, 5, 9), 22}, {Address(192, 168, 1, 10), 24}});
  EXPECT_EQ(bounded.size(), kMaxProbeTargets);
  // The /22 takes 1021 places, and the cap leaves room for just the first address of the second
  // network.
  EXPECT_EQ(bounded.back(), Address(192, 168, 1, 1));
}

}  // namespace
}  // namespace sdi
