/*
 * Starts the simulator as a child process, reads its output on a background thread and gives tests
 * a handle to query, steer and stop it. The constructor blocks until the ready line arrives, the
 * output ends or the deadline passes, then takes the endpoints and spool folder from that line.
 * The thread and the waiting methods share the collected output under one mutex and condition
 * variable. Control and state requests go over HTTP, while job lines are read from the spool's
 * log. Construction reports failure through Error() and Ready(), so Ready() has to be checked
 * before the endpoints are used.
 */
#include "tests/support/printer-sim/PrinterSimProcess.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace test_support {
namespace {

constexpr std::string_view kReadyPrefix = "printer-sim ready ";
constexpr std::chrono::seconds kStopGrace(5);
constexpr std::chrono::milliseconds kPollInterval(20);

// Matches whole arguments only: "--spool-dir=/x" does not count as "--spool-dir".
bool HasOption(const std::vector<std::string>& arguments, std::string_view option) {
  return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

// "127.0.0.2:8080" or "[::1]:8080"
SimEndpoint ParseEndpoint(std::string_view text) {
  // The last colon splits off the port, because an IPv6 address has colons of its own:
  // "[::1]:8080" gives "[::1]" and 8080, and the brackets are then dropped.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    // Port 0 stands for "no endpoint"; ParseReadyLine and ControlEndpoint() test for it.
    return {};
  }
  std::string_view address = text.substr(0, colon);
  if (address.starts_with('[') && address.ends_with(']')) {
    address = address.substr(1, address.size() - 2);
  }
  return {std::string(address), std::atoi(std::string(text.substr(colon + 1)).c_str())};
}

std::filesystem::path MakeTemporaryFolder() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string; afterwards it
  // holds the real name.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/printer-sim-XXXXXX";
  return ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
}

// Each request gets its own client. The timeouts keep a hung simulator from blocking a test for
// good, but a poll that makes requests can overrun its deadline by that much.
std::unique_ptr<httplib::Client> ClientFor(const SimEndpoint& endpoint) {
  auto client = std::make_unique<httplib::Client>(endpoint.address, endpoint.port);
  client->set_connection_timeout(std::chrono::seconds(2));
  client->set_read_timeout(std::chrono::seconds(5));
  return client;
}

}  // namespace

bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // The condition is tested before the clock, so it runs at least once even with a deadline of
    // zero.
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::filesystem::path PrinterSimProcess::DefaultExecutable() {
  if (const char* configured = std::getenv("PRINTER_SIM"); configured != nullptr && *configured != '\0') {
    return configured;
  }
  return PRINTER_SIM_EXECUTABLE;
}

PrinterSimProcess::PrinterSimProcess(std::vector<std::string> arguments, Duration readyDeadline,
                                     std::filesystem::path executable) {
  if (!HasOption(arguments, "--control-port")) {
    arguments.insert(arguments.end(), {"--control-port", "0"});
  }
  if (!HasOption(arguments, "--spool-dir")) {
    spoolDir_ = MakeTemporaryFolder();
    // Set only for a folder created here, so the destructor leaves a folder named by the caller
    // alone.
    ownSpoolDir_ = !spoolDir_.empty();
    arguments.insert(arguments.end(), {"--spool-dir", spoolDir_.string()});
  }

  std::array<int, 2> pipe{-1, -1};
  // Close-on-exec keeps both pipe ends out of other programs the test starts; a stray write end
  // would hold back the end of file that ReadOutput waits for. The dup2 copies made for the child
  // do not carry the flag.
  if (::pipe2(pipe.data(), O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  // A child inherits the signal mask. With SIGTERM blocked in the test, Stop() would have to wait
  // out the grace period and kill, so the child starts with nothing blocked.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  std::string program = executable.string();
  // argv points into program and arguments, so neither may change until posix_spawn has returned.
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  // posix_spawn returns the error number itself, which is why strerror gets spawned and not errno.
  // The program is taken as a path, without a search through PATH.
  const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe[1]);
  if (spawned != 0) {
    // Without a valid child, pid_ must be -1 so that Stop() signals nothing.
    pid_ = -1;
    ::close(pipe[0]);
    error_ = "cannot start " + program + ": " + std::strerror(spawned);
    return;
  }
  // The thread takes over the read end and closes it. It drains the pipe all the time, since a
  // full pipe would block the simulator in a write.
  reader_ = std::thread([this, fd = pipe[0]] { ReadOutput(fd); });

  std::unique_lock lock(mutex_);
  std::string line;
  // Output arrives in arbitrary pieces, so the prefix alone is not enough: the line counts only
  // once its newline is there. The end of the output also stops the wait, so a simulator that
  // exits early fails at once and not after the full deadline.
  const bool found = outputChanged_.wait_for(lock, readyDeadline, [&] {
    const std::size_t start = output_.find(kReadyPrefix);
    const std::size_t end = start == std::string::npos ? start : output_.find('\n', start);
    if (end != std::string::npos) {
      line = output_.substr(start, end - start);
    }
    return end != std::string::npos || outputEnded_;
  });
  // Output() locks the same mutex, which is not recursive, so the lock has to be released first.
  lock.unlock();
  if (!found || line.empty()) {
    error_ = "no ready line from printer-sim; output:\n" + Output();
    return;
  }
  ready_ = ParseReadyLine(line);
  if (!ready_) {
    error_ = "unexpected ready line: " + line;
  }
}

PrinterSimProcess::~PrinterSimProcess() {
  // Stopping first ends the process that writes to the folder and joins the thread that uses the
  // members.
  Stop();
  if (ownSpoolDir_) {
    std::error_code ignored;
    std::filesystem::remove_all(spoolDir_, ignored);
  }
}

bool PrinterSimProcess::ParseReadyLine(const std::string& line) {
  // The spool folder comes last and may hold blanks.
  constexpr std::string_view kSpool = " spool=";
  const std::size_t spool = line.find(kSpool);
  if (spool != std::string::npos) {
    spoolDir_ = line.substr(spool + kSpool.size());
  }
  // Takes the words between the prefix and " spool=". Without a spool part the count is still huge
  // after the subtraction, and substr cuts it at the end of the line.
  std::istringstream words(line.substr(kReadyPrefix.size(), spool - kReadyPrefix.size()));
  for (std::string word; words >> word;) {
    const std::size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
    if (key == "http") http_ = ParseEndpoint(value);
    if (key == "raw") raw_ = ParseEndpoint(value);
    if (key == "usb") usb_ = ParseEndpoint(value);
    if (key == "control") control_ = ParseEndpoint(value);
  }
  // The control port is not required, because ControlEndpoint() falls back to the HTTP port.
  return http_.port > 0 && raw_.port > 0 && usb_.port > 0;
}

void PrinterSimProcess::ReadOutput(int fd) {
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    // Locked only after read returns, so Output() and the waits are not held up while the
    // simulator is silent.
    const std::lock_guard lock(mutex_);
    // Zero means that the last write end is closed. A read error other than an interruption is
    // treated as the end too, so that waiters wake up.
    if (count <= 0) {
      outputEnded_ = true;
      outputChanged_.notify_all();
      break;
    }
    output_.append(buffer.data(), static_cast<std::size_t>(count));
    outputChanged_.notify_all();
  }
  ::close(fd);
}

std::string PrinterSimProcess::Output() const {
  const std::lock_guard lock(mutex_);
  return output_;
}

bool PrinterSimProcess::WaitForOutput(std::string_view text, Duration deadline) const {
  std::unique_lock lock(mutex_);
  // Searches everything collected so far, so text written before the call is found immediately.
  return outputChanged_.wait_for(lock, deadline, [&] { return output_.find(text) != std::string::npos; });
}

std::optional<std::string> PrinterSimProcess::WaitForJob(int number, Duration deadline) const {
  std::array<char, 16> name{};
  // The number is padded to four digits, and the closing blank makes the match exact: "job-1000 "
  // does not match a line for job 10000.
  std::snprintf(name.data(), name.size(), "job-%04d ", number);
  std::optional<std::string> found;
  PollUntil(
      [&] {
        // Opened afresh on each poll to see lines added since; a log that does not exist yet
        // simply has no lines.
        std::ifstream log(spoolDir_ / "received.log");
        for (std::string line; std::getline(log, line);) {
          if (line.starts_with(name.data())) {
            found = line;
            return true;
          }
        }
        return false;
      },
      deadline);
  return found;
}

bool PrinterSimProcess::Control(std::string_view settings) const {
  const auto result = ClientFor(ControlEndpoint())->Post("/sim/control", std::string(settings), "text/plain");
  return result && result->status == 200;
}

std::map<std::string, std::string> PrinterSimProcess::State() const {
  std::map<std::string, std::string> state;
  const auto result = ClientFor(ControlEndpoint())->Get("/sim/state");
  if (!result || result->status != 200) {
    return state;
  }
  std::istringstream lines(result->body);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first " = ", so a value may contain another one. A line ending in " =" is a
    // key with an empty value, and other lines are skipped.
    const std::size_t equals = line.find(" = ");
    if (equals != std::string::npos) {
      state[line.substr(0, equals)] = line.substr(equals + 3);
    } else if (line.ends_with(" =")) {
      state[line.substr(0, line.size() - 2)] = "";
    }
  }
  return state;
}

bool PrinterSimProcess::WaitForState(const std::string& key, const std::string& value, Duration deadline) const {
  return PollUntil(
      [&] {
        const auto state = State();
        const auto it = state.find(key);
        // A missing key does not match even an empty value. A failed request gives an empty map
        // and is retried until the deadline.
        return it != state.end() && it->second == value;
      },
      deadline);
}

int PrinterSimProcess::Stop() {
  if (pid_ <= 0) {
    return -1;
  }
  int status = 0;
  ::kill(pid_, SIGTERM);
  // With WNOHANG, waitpid gives 0 while the process runs and its pid once it has ended, which also
  // reaps it and fills status.
  const bool ended = PollUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, kStopGrace);
  if (!ended) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  // The system may reuse a reaped pid, so it is forgotten here; a second Stop() returns -1.
  pid_ = -1;
  if (reader_.joinable()) {
    reader_.join();
  }
  return status;
}

}  // namespace test_support
