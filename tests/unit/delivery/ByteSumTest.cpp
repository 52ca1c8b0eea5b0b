// The bundle checksum against the plain definition: every byte added into a
// 32-bit word that wraps around.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "delivery/ByteSum.h"

namespace {

uint32_t PlainSum(uint32_t start, const uint8_t* bytes, std::size_t count) {
  return std::accumulate(bytes, bytes + count, start, [](uint32_t sum, uint8_t b) { return sum + b; });
}

TEST(ByteSumTest, AgreesWithThePlainSumAtEveryLengthAndOffset) {
  std::vector<uint8_t> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 151 + 7);
  // Lengths around the vector widths, from unaligned starts, onto a running sum.
  for (std::size_t offset : {0u, 1u, 3u, 15u}) {
    for (std::size_t count : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 128u, 200u, 255u}) {
      EXPECT_EQ(AddBytes(0x1234u, bytes.data() + offset, count), PlainSum(0x1234u, bytes.data() + offset, count))
          << "offset " << offset << ", " << count << " bytes";
    }
  }
}

TEST(ByteSumTest, WrapsAroundPastFourGigabytesOfValue) {
  // 17 MiB of 0xFF add up to more than 2^32; so does a start near the top.
  const std::vector<uint8_t> bytes((17u << 20) + 5, 0xFF);
  const uint64_t exact = 0xFFull * bytes.size();
  EXPECT_EQ(AddBytes(0, bytes.data(), bytes.size()), static_cast<uint32_t>(exact));
  EXPECT_EQ(AddBytes(0xFFFFFFF0u, bytes.data(), 100), static_cast<uint32_t>(0xFFFFFFF0ull + 0xFF * 100));
}

}  // namespace
