/*
 * Spawns a program on a pseudo-terminal and collects what it writes in screen_. Nothing reads in
 * the background: ReadSome does all the reading, and the waits and SinceLastWait call it, so the
 * screen grows only while one of them runs. WaitFor and WaitForExit also ask waitpid without
 * blocking whether the child has ended. The first to reap it sets exitStatus_, and from then on
 * the pid is neither waited for nor killed again, since the system may reuse it.
 */
#include "PtyProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PtyProgram::PtyProgram(const ProgramRun& run) {
  terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0) {
    problem_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return;
  }
  const char* name = ::ptsname(terminal_);
  const int user = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (user < 0) {
    problem_ = std::string("cannot open the terminal's user side: ") + std::strerror(errno);
    return;
  }
  winsize size{};
  size.ws_row = run.terminalRows;
  size.ws_col = run.terminalColumns;
  ::ioctl(user, TIOCSWINSZ, &size);

  std::vector<std::string> environment = ProgramEnvironment(run);
  std::vector<char*> envp = NullTerminated(environment);
  std::vector<std::string> arguments = ProgramArguments(run);
  std::vector<char*> argv = NullTerminated(arguments);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 leaves 0, 1 and 2 open across the exec, while O_CLOEXEC keeps both original descriptors
  // out of the program.
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_adddup2(&actions, user, fd);
  if (!run.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  const int spawned = ::posix_spawn(&pid_, run.program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(user);
  // posix_spawn returns its error number instead of setting errno; pid_ goes back to -1 so that
  // later calls see no child.
  if (spawned != 0) {
    pid_ = -1;
    problem_ = std::string("spawn failed: ") + std::strerror(spawned);
  }
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0 && !exitStatus_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (terminal_ >= 0) ::close(terminal_);
}

// False means either a quiet interval or a closed terminal, so callers look at exitStatus_ or the
// clock to tell when to stop.
bool PtyProgram::ReadSome(std::chrono::milliseconds wait) {
  pollfd fd{terminal_, POLLIN, 0};
  if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(terminal_, buffer, sizeof buffer);
  if (n <= 0) return false;  // the program has gone and the terminal with it
  screen_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool PtyProgram::WaitFor(const std::string& text, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    // Searching the whole unmatched tail finds a text split over two reads. With "ok> " on the
    // screen, waiting for "> " matches at 2 and moves seen_ to 4, so the same wait again needs a
    // second prompt.
    const std::size_t at = screen_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || terminal_ < 0) return false;
    // Slices of at most 200 ms let the exit check below run regularly. After the exit, reading
    // goes on until a slice brings nothing, so last words are still searched.
    if (!ReadSome(std::min(left, std::chrono::milliseconds(200))) && exitStatus_) return false;
    if (!exitStatus_ && pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
}

std::string PtyProgram::SinceLastWait() {
  // Stops after 50 ms without output. seen_ stays put, so a second call returns the same text and
  // whatever followed.
  while (ReadSome(std::chrono::milliseconds(50))) {
  }
  return screen_.substr(seen_);
}

void PtyProgram::Type(const std::string& keys) {
  for (std::size_t done = 0; done < keys.size();) {
    const ssize_t n = ::write(terminal_, keys.data() + done, keys.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::optional<int> PtyProgram::WaitForExit(std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!exitStatus_ && pid_ > 0) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    // Reading while waiting keeps the program from blocking on a full terminal.
    ReadSome(std::chrono::milliseconds(50));
  }
  while (ReadSome(std::chrono::milliseconds(50))) {
  }
  return exitStatus_;
}
