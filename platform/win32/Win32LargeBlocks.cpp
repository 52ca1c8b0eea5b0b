// Memory for blocks of many megabytes straight from the system's virtual
// memory; small blocks come from the ordinary heap.
#include <windows.h>

#include <new>

#include "platform/system/LargeBlocks.h"

namespace platform {

void* AllocateBlock(std::size_t bytes) {
  if (bytes < kLargeBlockBytes) return ::operator new(bytes);
  void* block = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kLargeBlockBytes) {
    ::operator delete(block);
    return;
  }
  ::VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace platform
