#include "delivery/ByteSum.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint32_t AddBytesOneByOne(uint32_t sum, const uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

}  // namespace

#if defined(__SSE2__)

// Sum of absolute differences against zero adds 16 bytes into two 64-bit
// lanes in one instruction; four accumulators keep the adders busy. A lane
// cannot overflow: 2^64 / 255 bytes is far beyond any file.
uint32_t AddBytes(uint32_t sum, const uint8_t* bytes, std::size_t count) {
  constexpr std::size_t kBlock = 64;
  const __m128i zero = _mm_setzero_si128();
  __m128i lanes[4] = {zero, zero, zero, zero};
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (int k = 0; k < 4; ++k) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16 * k));
      lanes[k] = _mm_add_epi64(lanes[k], _mm_sad_epu8(chunk, zero));
    }
  }
  const __m128i total = _mm_add_epi64(_mm_add_epi64(lanes[0], lanes[1]), _mm_add_epi64(lanes[2], lanes[3]));
  alignas(16) uint64_t halves[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(halves), total);
  sum += static_cast<uint32_t>(halves[0] + halves[1]);
  return AddBytesOneByOne(sum, bytes + i, count - i);
}

#else

uint32_t AddBytes(uint32_t sum, const uint8_t* bytes, std::size_t count) {
  return AddBytesOneByOne(sum, bytes, count);
}

#endif
