/*
 * Fills memory with a splitmix64 sequence and writes byte ranges to files. The same seed and size
 * give the same bytes on machines of the same byte order.
 */
#include "bench/PseudoRandomBytes.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

// splitmix64: one 64-bit value per step.
uint64_t NextValue(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void FillPseudoRandom(std::span<uint8_t> bytes, uint64_t seed) {
  uint64_t state = seed;
  std::size_t at = 0;
  for (; at + sizeof(uint64_t) <= bytes.size(); at += sizeof(uint64_t)) {
    const uint64_t value = NextValue(state);
    std::memcpy(bytes.data() + at, &value, sizeof value);
  }
  // The tail takes the low-address bytes of one more value: 20 bytes are two whole values and 4
  // bytes of a third.
  if (at < bytes.size()) {
    const uint64_t last = NextValue(state);
    std::memcpy(bytes.data() + at, &last, bytes.size() - at);
  }
}

bool WriteBytesToFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Pushes out buffered bytes so that a late write error shows in the returned state.
  out.flush();
  return static_cast<bool>(out);
}

bool WritePseudoRandomFile(const std::string& path, std::size_t size, uint64_t seed) {
  std::vector<uint8_t> bytes(size);
  FillPseudoRandom(bytes, seed);
  return WriteBytesToFile(path, bytes);
}
