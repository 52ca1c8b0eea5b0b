#pragma once
// Memory for blocks of many megabytes (a firmware bundle, a print file):
// taken straight from the system and marked for huge pages, so that filling
// hundreds of megabytes costs a few hundred page faults instead of tens of
// thousands. Small blocks come from the ordinary heap.
#include <cstddef>

namespace platform {

inline constexpr std::size_t kLargeBlockBytes = 4u << 20;

// Throws std::bad_alloc when the memory cannot be had.
void* AllocateBlock(std::size_t bytes);
// Bytes must be the size given to AllocateBlock.
void FreeBlock(void* block, std::size_t bytes) noexcept;

}  // namespace platform
