#pragma once
// The operating-system services the program needs beyond the standard
// library: where it runs, the time, the debugger output, error texts and the
// log file. The Linux implementation is LinuxSystemServices.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Version information as the classic version query reports it.
struct OsVersionInfo {
  enum class Family { Win32s, Windows9x, NT, Other };
  bool readable = true;
  Family family = Family::NT;
  unsigned major = 10;
  unsigned minor = 0;
};

// A file that only ever grows: every Write appends at the current end.
class AppendOnlyFile {
 public:
  virtual ~AppendOnlyFile() = default;
  // Writes all bytes at the end of the file; false when the write failed.
  virtual bool Append(std::string_view bytes) = 0;
};

class SystemServices {
 public:
  virtual ~SystemServices() = default;

  // Full path of the running executable; empty when it cannot be found.
  virtual std::string ExecutablePath() = 0;
  // The user's temporary directory with a trailing '/', if there is one.
  virtual std::optional<std::string> TemporaryDirectory() = 0;
  virtual DateTime UtcNow() = 0;
  // Local date and time in the user's short date and time formats, one blank
  // between them.
  virtual std::string LocalDateTimeText() = 0;
  // Debugger output: one line, already ended by CR LF.
  virtual void DebugOutput(std::string_view line) = 0;
  // The calling thread's last system error code.
  virtual int LastError() = 0;
  // The system's message for an error code; empty when it has none.
  virtual std::string ErrorText(int code) = 0;
  virtual std::optional<std::string> Environment(std::string_view name) = 0;
  virtual OsVersionInfo VersionInfo() = 0;
  // Prepares the network stack for use; nothing to do on Linux.
  virtual bool StartNetworking() = 0;
  // Opens (creating when missing) a log file for appending. Returns null when
  // the file cannot be used safely: a symbolic link, not a regular file, or a
  // file that belongs to another user.
  virtual std::unique_ptr<AppendOnlyFile> OpenLogFile(const std::string& path) = 0;
  // One line for a person at a terminal: written to standard error when it
  // is a terminal, dropped otherwise (and where there is no terminal).
  virtual void TerminalNote(std::string_view /*line*/) {}
};

}  // namespace platform
