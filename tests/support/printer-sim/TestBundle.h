#pragma once
// Builds firmware bundles and localization files and reads files as bytes
// for the tests.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text);

// The whole file, or empty when it cannot be read.
Bytes ReadFileBytes(const std::filesystem::path& path);

// A well-formed bundle: header with the given service-mode value, word
// count, the two files, zero padding to a whole word, checksum.
Bytes MakeBundle(std::span<const std::uint8_t> localization, std::span<const std::uint8_t> firmware,
                 std::string_view serviceMode = "KRYNDOLAX");

// A well-formed localization file for the comma-separated languages: the
// "CVLOC" signature and NUL, version 1, the languages and a NUL, the whole
// file's length as a 32-bit little-endian word, then payloadSize bytes of
// data.
Bytes MakeLocalization(std::string_view languages, std::size_t payloadSize = 64);

// Overwrites the 32-bit little-endian word at offset.
void PutWord(Bytes& bytes, std::size_t offset, std::uint32_t value);

}  // namespace test_support
