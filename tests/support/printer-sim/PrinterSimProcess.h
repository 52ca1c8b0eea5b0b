#pragma once
// Runs build/bin/printer-sim for an integration test: starts it with the
// given arguments (no shell), waits for its ready line, talks to its
// control and state pages, watches its spool, and stops it when the
// object goes away (SIGTERM, then SIGKILL).
//
// Unless the arguments say otherwise it adds "--control-port 0" (a control
// port that stays up through restarts and the "refuse" fault) and
// "--spool-dir" with a fresh temporary folder, removed again at the end.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test_support {

struct SimEndpoint {
  std::string address;
  int port = 0;
};

class PrinterSimProcess {
 public:
  using Duration = std::chrono::milliseconds;

  // The simulator built with the project (or $PRINTER_SIM when set).
  static std::filesystem::path DefaultExecutable();

  explicit PrinterSimProcess(std::vector<std::string> arguments, Duration readyDeadline = std::chrono::seconds(10),
                             std::filesystem::path executable = DefaultExecutable());
  PrinterSimProcess(const PrinterSimProcess&) = delete;
  PrinterSimProcess& operator=(const PrinterSimProcess&) = delete;
  ~PrinterSimProcess();

  // The ready line came; otherwise Error() says why.
  bool Ready() const { return ready_; }
  const std::string& Error() const { return error_; }
  pid_t Pid() const { return pid_; }

  const SimEndpoint& Http() const { return http_; }
  const SimEndpoint& Raw() const { return raw_; }
  const SimEndpoint& Usb() const { return usb_; }
  // The control port, or the HTTP port when it was started without one.
  const SimEndpoint& ControlEndpoint() const { return control_.port != 0 ? control_ : http_; }
  const std::filesystem::path& SpoolDir() const { return spoolDir_; }

  // Everything the simulator wrote so far (standard output and error).
  std::string Output() const;
  bool WaitForOutput(std::string_view text, Duration deadline) const;

  // The received.log line of job number n ("job-000n bytes=... kind=...
  // detail=..."), once it is there, or nothing after the deadline.
  std::optional<std::string> WaitForJob(int number, Duration deadline) const;

  // Sends "key = value" lines to /sim/control; true on 200.
  bool Control(std::string_view settings) const;
  // GET /sim/state as a map; empty when the page cannot be read.
  std::map<std::string, std::string> State() const;
  // Polls the state page until key has value.
  bool WaitForState(const std::string& key, const std::string& value, Duration deadline) const;

  // SIGTERM, up to 5 s for the process to end, then SIGKILL. Returns the
  // exit status as waitpid reports it (-1 when not running).
  int Stop();

 private:
  void ReadOutput(int fd);
  bool ParseReadyLine(const std::string& line);

  pid_t pid_ = -1;
  bool ready_ = false;
  std::string error_;
  SimEndpoint http_, raw_, usb_, control_;
  std::filesystem::path spoolDir_;
  bool ownSpoolDir_ = false;
  mutable std::mutex mutex_;
  mutable std::condition_variable outputChanged_;
  std::string output_;
  bool outputEnded_ = false;
  std::thread reader_;
};

// Polls condition every 20 ms until it holds or the deadline passes.
bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

}  // namespace test_support
