#pragma once
// The bytes of a document file, read whole up to a size far beyond any
// manifest, so a wrong path to a huge file is refused instead of filling
// memory.
#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

inline constexpr std::size_t kMaxDocumentFileBytes = 64u << 20;

// False, with reason "cannot open the file", "the name is a folder, not a
// file", "not a regular file (a FIFO, a device or a socket)", "file too
// large" or "cannot read the file", when the bytes could not all be had. A
// FIFO or a device is refused without waiting for it.
bool ReadDocumentFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& reason);

}  // namespace platform
