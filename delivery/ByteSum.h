#pragma once
// The bundle checksum: every byte of the files added into a 32-bit word,
// wrapping around. It runs over hundreds of megabytes of firmware.
#include <cstddef>
#include <cstdint>

// `sum` plus each of the `count` bytes, modulo 2^32.
uint32_t AddBytes(uint32_t sum, const uint8_t* bytes, std::size_t count);
