#pragma once
// Quick filler content for large benchmark inputs: every byte value occurs,
// nothing compresses, and 256 MiB take well under a second.
#include <cstdint>
#include <span>
#include <string>

void FillPseudoRandom(std::span<uint8_t> bytes, uint64_t seed);
// Writes `size` such bytes to `path`; false when the file cannot be written.
bool WritePseudoRandomFile(const std::string& path, std::size_t size, uint64_t seed);
// Writes the bytes to `path`; false when the file cannot be written.
bool WriteBytesToFile(const std::string& path, std::span<const uint8_t> bytes);
