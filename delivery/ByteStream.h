#pragma once
// The bytes of a print job held in memory. Growing the stream leaves the new
// bytes uninitialised: they are always overwritten by a file's bytes at once,
// and filling hundreds of megabytes with zeros first would cost a pass over
// the memory for nothing. Large streams live in blocks marked for huge pages.
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/system/LargeBlocks.h"

template <typename T>
class ByteStreamAllocator {
 public:
  using value_type = T;

  ByteStreamAllocator() noexcept = default;
  template <typename U>
  ByteStreamAllocator(const ByteStreamAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(platform::AllocateBlock(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { platform::FreeBlock(block, n * sizeof(T)); }

  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;  // default-initialised: no zeros
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const ByteStreamAllocator<U>&) const noexcept {
    return true;
  }
};

using ByteStream = std::vector<uint8_t, ByteStreamAllocator<uint8_t>>;
