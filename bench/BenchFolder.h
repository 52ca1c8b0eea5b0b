#pragma once
// A fresh folder under /tmp for the benchmark's files, removed with all it
// holds when the object goes. /tmp, since the CUPS backends (user lp) only
// need the spool there, and the files stay in the page cache.
#include <filesystem>
#include <string>

class BenchFolder {
 public:
  BenchFolder();
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  ~BenchFolder();

  bool Ok() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};
