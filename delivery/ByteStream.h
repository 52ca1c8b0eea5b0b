#pragma once
// The bytes of a print job held in memory. Growing the stream leaves the new
// bytes uninitialised: they are always overwritten by a file's bytes at once,
// and filling hundreds of megabytes with zeros first would cost a pass over
// the memory for nothing.
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
 public:
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;

  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;  // default-initialised: no zeros
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

using ByteStream = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;
