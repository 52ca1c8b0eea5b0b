/*
 * Runs a dbus-daemon as a child process, so tests get a system bus of their own. The constructor
 * writes a configuration into a folder, starts the daemon with its output on a pipe and waits for
 * the address line. When a step fails, the reason goes into error_ and the address stays unset.
 * The destructor kills the daemon and reaps it.
 */
#include "tests/integration/platform_session/PrivateSystemBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace session_test {
namespace {

constexpr auto kStartDeadline = std::chrono::seconds(10);

std::string ErrnoText(int error) { return std::strerror(error); }

// The socket path holds only letters, digits, '/', '-' and '_', so it goes
// into the address and the XML as it is.
std::string BusConfig(const std::string& socketFile) {
  // A bus of type system refuses to let clients own names unless the policy allows it; these rules
  // let a test take a service name and be called.
  return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=)" + socketFile + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";
}

}  // namespace

bool PrivateSystemBus::DaemonInstalled() {
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to the usual two folders.
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry would mean the current folder and is passed over.
    if (!folder.empty() && ::access((folder + "/dbus-daemon").c_str(), X_OK) == 0) return true;
  }
  return false;
}

PrivateSystemBus::PrivateSystemBus() {
  if (!folder_.Ok()) {
    error_ = "cannot make a folder under /tmp: " + ErrnoText(errno);
    return;
  }
  const std::string configFile = folder_.File("system-bus.conf");
  if (WriteConfig(configFile, folder_.File("system_bus_socket"))) Start(configFile);
}

PrivateSystemBus::~PrivateSystemBus() {
  // The check matters: kill with -1 would signal every process this user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);  // the daemon keeps nothing worth a clean stop
    int status = 0;
    // Waiting again after an interrupting signal makes sure no zombie is left.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

bool PrivateSystemBus::WriteConfig(const std::string& configFile, const std::string& socketFile) {
  std::ofstream out(configFile, std::ios::trunc);
  out << BusConfig(socketFile);
  out.close();
  // Checked after the close, since buffered text may fail to reach the disk only then.
  if (!out) error_ = "cannot write " + configFile;
  return static_cast<bool>(out);
}

void PrivateSystemBus::Start(const std::string& configFile) {
  std::array<int, 2> pipe{-1, -1};
  if (::pipe2(pipe.data(), O_CLOEXEC) != 0) {
    error_ = "pipe: " + ErrnoText(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on standard output loses the close-on-exec flag, so the daemon keeps that one while
  // both original ends close.
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  // Without --nofork the daemon would move to another process, and pid_ would no longer name it.
  std::vector<std::string> arguments{"dbus-daemon", "--config-file=" + configFile, "--nofork", "--nopidfile",
                                     "--print-address"};
  std::vector<char*> argv;
  // The pointers lead into the strings above, which must stay unchanged until the spawn has
  // returned.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int spawned = ::posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (spawned != 0) {
    // After a failed spawn the content of pid_ is unspecified, so it is reset for the destructor.
    pid_ = -1;
    error_ = "cannot start dbus-daemon: " + ErrnoText(spawned);
  } else {
    // The local write end is closed by now, so a daemon that dies shows up as end-of-file.
    ReadAddress(pipe[0]);
  }
  ::close(pipe[0]);
}

// The daemon prints its address once it listens; that is the ready signal.
void PrivateSystemBus::ReadAddress(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  std::string output;
  // The line may arrive in pieces, so reading goes on until its end is there.
  while (output.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    // The time left shrinks with each round: after 3 of the 10 seconds, poll gets 7000 ms.
    // Negative values are kept from poll, which would wait forever on them.
    const int ready = left.count() > 0 ? ::poll(&readable, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      error_ = "dbus-daemon printed no address in time";
      return;
    }
    std::array<char, 256> buffer{};
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count <= 0) {
      error_ = "dbus-daemon ended without printing its address";
      return;
    }
    output.append(buffer.data(), static_cast<std::size_t>(count));
  }
  address_ = output.substr(0, output.find('\n'));
}

}  // namespace session_test
