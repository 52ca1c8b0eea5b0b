/*
 * Gives each registry test a folder of its own that vanishes with the object, and moves whole
 * files in and out of it. Reading and writing are binary, so line endings, byte-order marks and
 * NUL bytes pass through unchanged.
 */
#pragma once
// A temporary folder for one test's registry store, and whole-file helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/text/TextConversion.h"

namespace platform::store_test {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, the same as an empty file.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // On failure this leaves only the helper; the calling test carries on.
  ASSERT_TRUE(out.good()) << path;
}

inline std::string Utf16LeFile(std::string_view utf8) {
  return "\xFF\xFE" + Utf8ToUtf16LeBytes(utf8);
}

class StoreTestFolder {
 public:
  // base: the folder to create it in; the temporary directory by default.
  explicit StoreTestFolder(std::filesystem::path base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "registry-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place. If it fails, path_ stays empty and the
    // destructor removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~StoreTestFolder() {
    if (path_.empty()) return;
    std::error_code error;
    ::chmod(path_.c_str(), 0700);  // a test may have made it read-only
    // The error_code form keeps the destructor from throwing.
    std::filesystem::remove_all(path_, error);
  }
  StoreTestFolder(const StoreTestFolder&) = delete;
  StoreTestFolder& operator=(const StoreTestFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  std::string Store() const { return File("registry.reg"); }

 private:
  std::string path_;
};

}  // namespace platform::store_test
