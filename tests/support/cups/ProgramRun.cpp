/*
 * Starts a child with its input from /dev/null and both output streams on one pipe, reads that
 * pipe to its end and only then collects the exit status. Small owner classes release the pipe and
 * the spawn actions on every return path.
 */
#include "tests/support/cups/ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace test_support {

namespace {

// A descriptor of -1 means closed or never opened, so closing an end twice does nothing. O_CLOEXEC
// keeps the original ends out of the child; the copies made by dup2 stay open there.
class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  bool Ok() const { return fds_[0] >= 0; }
  int Read() const { return fds_[0]; }
  int Write() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  int fds_[2];
};

class SpawnActions {
 public:
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  bool Ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv) {
  ProgramResult result;
  if (argv.empty()) return result;
  Pipe output;
  SpawnActions actions;
  if (!output.Ok() || !actions.Ok() ||
      posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_adddup2(actions.get(), output.Write(), STDOUT_FILENO) != 0 ||
      posix_spawn_file_actions_adddup2(actions.get(), output.Write(), STDERR_FILENO) != 0) {
    result.output = "cannot prepare to run " + argv[0];
    return result;
  }

  std::vector<char*> args;
  // The pointers refer to the strings in argv, which must outlive the spawn call; a null pointer
  // ends the list.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error number is the return value, not errno.
  const int spawned = posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ);
  if (spawned != 0) {
    result.output = "cannot run " + argv[0] + ": " + std::strerror(spawned);
    return result;
  }
  result.started = true;
  // While the parent holds a write end, read() never reports the end of the data.
  output.CloseWrite();

  char buffer[4096];
  for (;;) {
    // Reading before waitpid matters: a child that fills the pipe would block and never exit. The
    // end comes once every process holding the write end has closed it.
    const ssize_t got = read(output.Read(), buffer, sizeof buffer);
    if (got > 0) {
      result.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  // A child killed by a signal keeps exitCode at -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace test_support
