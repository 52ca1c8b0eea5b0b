/*
 * Creates the folder in the constructor and removes it in the destructor, ignoring errors there.
 */
#include "bench/BenchFolder.h"

#include <stdlib.h>

BenchFolder::BenchFolder() {
  std::string pattern = "/tmp/downloader-bench.XXXXXX";
  // mkdtemp writes the real name over the X's in place; on failure path_ stays empty and Ok() is
  // false.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

BenchFolder::~BenchFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
