// A program that leaves a mark of how it was started, for the tests of the
// process launcher: its process id, its arguments, one variable of its
// environment and the descriptors it holds. The mark is written to a
// temporary name and renamed, so a reader never sees half of it.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* mark = std::getenv("PROBE_MARK");
  if (mark == nullptr) return 1;
  std::string text = "pid=" + std::to_string(::getpid()) + "\n";
  for (int i = 0; i < argc; ++i) text += std::string("arg=") + argv[i] + "\n";
  const char* value = std::getenv("PROBE_VALUE");
  text += std::string("env=") + (value != nullptr ? value : "(none)") + "\n";
  if (DIR* folder = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || name == std::to_string(own)) continue;
      text += "fd=" + name + "\n";
    }
    ::closedir(folder);
  }
  const std::string temporary = std::string(mark) + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) return 1;
  std::fputs(text.c_str(), file);
  std::fclose(file);
  return std::rename(temporary.c_str(), mark) == 0 ? 0 : 1;
}
