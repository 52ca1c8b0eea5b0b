/*
 * Runs a program to its end and collects its output, or starts one and leaves it running.
 * RunProgram connects it to pipes, or hands over to RunOnTerminal for a pseudo-terminal. Both
 * start it through Spawn, let LeftOrKill enforce the deadline while they read, and finish in Reap,
 * which fills in how it ended. StartProgram does not wait, so its caller has to reap the pid. The
 * helpers for arguments and environment also serve PtyProgram.
 */
#include "RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/text/TextConversion.h"

extern char** environ;

// Builds on the test's own environment. Removals come before additions, so a name in both lists
// ends up set.
std::vector<std::string> ProgramEnvironment(const ProgramRun& run) {
  std::map<std::string, std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Splits at the first "=", so "A=b=c" gives the name "A" and the value "b=c"; an entry without
    // "=" is dropped.
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) environment[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& name : run.unsetEnvironment) environment.erase(name);
  for (const auto& [name, value] : run.environment) environment[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<std::string> ProgramArguments(const ProgramRun& run) {
  // The program's path goes first, as its argv[0].
  std::vector<std::string> arguments{run.program};
  arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
  return arguments;
}

// The pointers lead into texts, which must outlive them and stay unchanged; the closing null is
// how exec finds the end.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

namespace {

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    // Close-on-exec matters here: a program that inherited the write end of its own input would
    // never see that input end. If pipe2 fails, both ends stay -1.
    if (::pipe2(fds, O_CLOEXEC) == 0) read = fds[0], write = fds[1];
  }
  // Whoever closes an end early must set it to -1, or it would be closed twice.
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

// The argument and environment vectors of a run, alive as long as this is.
struct SpawnVectors {
  std::vector<std::string> argStrings, envStrings;
  std::vector<char*> argv, envp;

  explicit SpawnVectors(const ProgramRun& run)
      : argStrings(ProgramArguments(run)), envStrings(ProgramEnvironment(run)) {
    // The pointers are taken only once the strings are in their final place; a copy of this struct
    // would still point into the original's strings.
    argv = NullTerminated(argStrings);
    envp = NullTerminated(envStrings);
  }
};

// Starts the program with the file actions; false (and the reason in
// result.errors) when it cannot be started.
bool Spawn(const ProgramRun& run, posix_spawn_file_actions_t& actions, pid_t& pid, ProgramResult& result) {
  if (!run.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());
  SpawnVectors vectors(run);
  const int spawned = ::posix_spawn(&pid, run.program.c_str(), &actions, nullptr, vectors.argv.data(),
                                    vectors.envp.data());
  // Destroyed whether or not the start worked, so callers must not touch the actions after this
  // call.
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.errors = std::string("spawn failed: ") + std::strerror(spawned);
    return false;
  }
  return true;
}

}  // namespace

pid_t StartProgram(const ProgramRun& run, std::string& problem) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!run.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so these are reset to let them end the program
  // even if the test ignores them.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The mask of blocked signals is inherited as well; an empty one lets signals through.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  SpawnVectors vectors(run);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, run.program.c_str(), &actions, &attributes, vectors.argv.data(),
                                    vectors.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    problem = "cannot start " + run.program + ": " + std::strerror(spawned);
    return -1;
  }
  return pid;
}

namespace {

// Milliseconds to the deadline; kills the program once it has passed.
long long LeftOrKill(std::chrono::steady_clock::time_point deadline, pid_t pid, bool& killed) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // Capped at one second per wait: 30 s left gives 1000, 250 ms left gives 250. Less than a whole
  // millisecond counts as none and leads to the kill.
  if (left.count() > 0) return std::min<long long>(left.count(), 1000);
  ::kill(pid, SIGKILL);
  killed = true;
  return 0;
}

void Reap(pid_t pid, bool killed, ProgramResult& result) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A run that hit the deadline never counts as exited, even if the program ended by itself just
  // before the kill; its exit status is still recorded.
  result.exited = !killed && WIFEXITED(status);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

void WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    // write may take only part of the text, so the loop goes on from where it stopped and gives up
    // at an error.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

ProgramResult RunOnTerminal(const ProgramRun& run) {
  ProgramResult result;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    result.errors = std::string("no pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) ::close(master);
    return result;
  }
  const int terminal = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings {};
  if (terminal >= 0 && ::tcgetattr(terminal, &settings) == 0) {
    // Without echo the replies typed below do not turn up in the output, where they could be taken
    // for a prompt.
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(terminal, TCSANOW, &settings);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard error shares the terminal, so its text lands in result.output; result.errors holds
  // only a failure to start.
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_adddup2(&actions, terminal, fd);
  pid_t pid = -1;
  const bool started = terminal >= 0 && Spawn(run, actions, pid, result);
  // The program must hold the only copies of this side, or the read below would not fail when it
  // ends.
  if (terminal >= 0) ::close(terminal);
  if (!started) {
    if (terminal < 0) result.errors = std::string("cannot open ") + name + ": " + std::strerror(errno);
    ::close(master);
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + run.deadline;
  bool killed = false;
  std::size_t nextReply = 0;
  std::size_t searchFrom = 0;
  for (;;) {
    const long long wait = LeftOrKill(deadline, pid, killed);
    if (killed) break;
    pollfd fds{master, POLLIN, 0};
    // A timeout or an interrupted poll goes round again to check the deadline.
    if (::poll(&fds, 1, static_cast<int>(wait)) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO: the program and its children closed the terminal
    result.output.append(buffer, static_cast<std::size_t>(n));
    // One read can bring several prompts, and they are answered strictly in order. With "Name?
    // Age? " and the prompts "Name?" and "Age?", the first matches at 0 and moves searchFrom to 5,
    // the second matches at 6 and moves it to 10.
    while (nextReply < run.replies.size()) {
      const std::size_t at = result.output.find(run.replies[nextReply].prompt, searchFrom);
      if (at == std::string::npos) break;
      WriteAll(master, run.replies[nextReply].keys);
      searchFrom = at + run.replies[nextReply].prompt.size();
      ++nextReply;
    }
  }
  ::close(master);
  Reap(pid, killed, result);
  return result;
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  if (run.onTerminal) return RunOnTerminal(run);
  ProgramResult result;
  Pipe out, err, in;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (run.input) {
    posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  } else {
    // Without an input setting the program reads end of file at once instead of taking the test's
    // own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  pid_t pid = -1;
  if (!Spawn(run, actions, pid, result)) return result;
  ::close(out.write), out.write = -1;
  ::close(err.write), err.write = -1;
  ::close(in.read), in.read = -1;
  if (run.input) WriteAll(in.write, *run.input);
  ::close(in.write), in.write = -1;

  const auto deadline = std::chrono::steady_clock::now() + run.deadline;
  bool killed = false;
  // Counts the streams still open. Both are polled together so that the program cannot stall on
  // one full pipe while the test waits on the other.
  for (int open = 2; open > 0;) {
    // Filled in anew each round: a finished stream has become -1, which poll skips.
    pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    const long long wait = LeftOrKill(deadline, pid, killed);
    if (killed) break;
    if (::poll(fds, 2, static_cast<int>(wait)) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data also has to be read, as the 0 bytes it returns are what closes the
      // stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(i == 0 ? out.read : err.read);
        (i == 0 ? out.read : err.read) = -1;
        --open;
      } else {
        (i == 0 ? result.output : result.errors).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  Reap(pid, killed, result);
  return result;
}

// Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string,
// just like an empty file.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ReadUtf16LeFile(const std::string& path) { return platform::Utf16LeBytesToUtf8(ReadFileBytes(path)); }
