#pragma once
// A temporary folder in which a test lays out lock folders: folders of a
// given mode, files, and symbolic links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform::lock_test {

class LockTestFolder {
 public:
  LockTestFolder() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "lock-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~LockTestFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  LockTestFolder(const LockTestFolder&) = delete;
  LockTestFolder& operator=(const LockTestFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string At(const std::string& relative) const { return path_ + "/" + relative; }

  // A folder with exactly this mode, whatever the umask.
  std::string Folder(const std::string& relative, mode_t mode) const {
    const std::string path = At(relative);
    EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
    return path;
  }
  std::string File(const std::string& relative) const {
    const std::string path = At(relative);
    std::ofstream(path) << "x";
    return path;
  }
  std::string Link(const std::string& relative, const std::string& target) const {
    const std::string path = At(relative);
    EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
    return path;
  }

 private:
  std::string path_;
};

}  // namespace platform::lock_test
