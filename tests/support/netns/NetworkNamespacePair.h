#pragma once
// Two network namespaces, made with iproute2 and removed again with
// everything in them; a test joins them with a veth link of its own. Needs
// the right to create network namespaces (root, or root of the user
// namespace of scripts/isolated); ready() tells whether they exist.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace test_support::netns {

// Runs the program with these arguments (no shell) and tells whether it
// exited with 0. Its output goes to this process's output.
inline bool RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class NetworkNamespacePair {
 public:
  explicit NetworkNamespacePair(const std::string& prefix)
      : first_(prefix + "-a-" + std::to_string(getpid())), second_(prefix + "-b-" + std::to_string(getpid())) {
    if (!RunProgram({"ip", "netns", "add", first_})) return;
    createdFirst_ = true;
    if (!RunProgram({"ip", "netns", "add", second_})) return;
    createdSecond_ = true;
  }
  NetworkNamespacePair(const NetworkNamespacePair&) = delete;
  NetworkNamespacePair& operator=(const NetworkNamespacePair&) = delete;
  ~NetworkNamespacePair() {
    if (createdSecond_) RunProgram({"ip", "netns", "del", second_});
    if (createdFirst_) RunProgram({"ip", "netns", "del", first_});
  }

  bool ready() const { return createdFirst_ && createdSecond_; }
  const std::string& first() const { return first_; }
  const std::string& second() const { return second_; }

  // Moves the calling thread into the first namespace (network only).
  bool EnterFirst() const {
    const int fd = open(("/run/netns/" + first_).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool entered = setns(fd, CLONE_NEWNET) == 0;
    close(fd);
    return entered;
  }

 private:
  std::string first_;
  std::string second_;
  bool createdFirst_ = false;
  bool createdSecond_ = false;
};

}  // namespace test_support::netns
