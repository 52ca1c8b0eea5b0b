#include "platform/system/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform {
namespace {

// The huge-page size of x86-64 and of most other 64-bit machines. Where it
// differs, the blocks are merely aligned more than needed.
constexpr std::size_t kHugePageBytes = 2u << 20;

std::size_t RoundUpToHugePages(std::size_t bytes) {
  return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}

}  // namespace

void* AllocateBlock(std::size_t bytes) {
  if (bytes < kLargeBlockBytes) return ::operator new(bytes);
  if (bytes > SIZE_MAX - 2 * kHugePageBytes) throw std::bad_alloc();
  // A block that starts and ends on huge-page boundaries is huge pages all
  // through; an unaligned one has small pages at both ends, and on a virtual
  // machine their faults cost as much as the rest of the block together.
  // Map one huge page more than needed and give back what lies outside.
  const std::size_t length = RoundUpToHugePages(bytes);
  const std::size_t mapped = length + kHugePageBytes;
  void* region = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) throw std::bad_alloc();
  auto* const first = static_cast<std::byte*>(region);
  auto* const block = reinterpret_cast<std::byte*>(RoundUpToHugePages(reinterpret_cast<std::uintptr_t>(first)));
  auto* const end = block + length;
  if (block != first) ::munmap(first, static_cast<std::size_t>(block - first));
  if (end != first + mapped) ::munmap(end, static_cast<std::size_t>(first + mapped - end));
  // Only advice: without huge pages the block works all the same.
  (void)::madvise(block, length, MADV_HUGEPAGE);
  return block;
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kLargeBlockBytes) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, RoundUpToHugePages(bytes));
}

}  // namespace platform
