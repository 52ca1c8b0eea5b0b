// Blocks of many megabytes come straight from the system, aligned to huge
// pages; small ones from the heap.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "platform/system/LargeBlocks.h"

namespace {

// Large blocks are allocated, checked and freed here through AllocateBlock and FreeBlock, which
// must be given the same size. One test body runs for each SizeCase: it tests the 2 MiB alignment,
// fills the whole block, frees it, and then asks the kernel through Mapped whether its first and
// last pages are gone. A separate test covers a 100-byte block, freeing null and a size no system
// can supply.
constexpr std::size_t kHugePage = 2u << 20;

// Whether the page holding `address` is mapped in this process.
bool Mapped(const void* address) {
  // mincore accepts only page-aligned addresses, so the address is rounded down: with 4096-byte
  // pages 0x12345 becomes 0x12000.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(address) & ~(page - 1);
  unsigned char resident = 0;
  // ENOMEM is how mincore reports an unmapped range. Any other error counts as mapped, so an
  // unexpected failure fails the test instead of passing it.
  return ::mincore(reinterpret_cast<void*>(start), page, &resident) == 0 || errno != ENOMEM;
}

struct SizeCase {
  const char* name;
  std::size_t bytes;
};

class LargeBlocksTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LargeBlocksTest, ALargeBlockIsAlignedWritableToItsLastByteAndGoneWhenFreed) {
  const std::size_t bytes = GetParam().bytes;
  auto* block = static_cast<unsigned char*>(platform::AllocateBlock(bytes));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePage, 0u);
  std::memset(block, 0xA5, bytes);
  EXPECT_EQ(block[0], 0xA5);
  EXPECT_EQ(block[bytes - 1], 0xA5);
  platform::FreeBlock(block, bytes);
  EXPECT_FALSE(Mapped(block));
  // The last byte is checked separately, since a release that covers too few bytes would leave the
  // tail mapped.
  EXPECT_FALSE(Mapped(block + bytes - 1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeBlocksTest,
                         ::testing::Values(SizeCase{"Smallest", platform::kLargeBlockBytes},
                                           SizeCase{"SmallestPlusOne", platform::kLargeBlockBytes + 1},
                                           SizeCase{"AByteShortOfThreeHugePages", 3 * kHugePage - 1},
                                           SizeCase{"PastFiveHugePages", 5 * kHugePage + 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmallBlocksTest, ComeFromTheHeapAndAnImpossibleSizeThrows) {
  void* small = platform::AllocateBlock(100);
  ASSERT_NE(small, nullptr);
  std::memset(small, 0, 100);
  platform::FreeBlock(small, 100);
  platform::FreeBlock(nullptr, platform::kLargeBlockBytes);
  // Rounded up to whole pages, this size would wrap round to zero, so it must end in an exception
  // and not in a tiny block.
  EXPECT_THROW(platform::AllocateBlock(SIZE_MAX - 1), std::bad_alloc);
}

}  // namespace
