#include "platform/system/LinuxSystemServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/mutex/LockFilePlaces.h"
#include "platform/system/WriteAll.h"

namespace platform {
namespace {

class FdAppendFile : public AppendOnlyFile {
 public:
  explicit FdAppendFile(int fd) : fd_(fd) {}
  ~FdAppendFile() override { ::close(fd_); }
  FdAppendFile(const FdAppendFile&) = delete;
  FdAppendFile& operator=(const FdAppendFile&) = delete;

  bool Append(std::string_view bytes) override {
    // O_APPEND makes each write land at the end even while other processes
    // append to the same file, so lines of two runs never overwrite each other.
    return WriteAll(fd_, bytes);
  }

 private:
  int fd_;
};

}  // namespace

std::string LinuxSystemServices::ExecutablePath() {
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

// TMPDIR when it is set: the user chose it. Without it the folder is the
// user's own, as on a system whose temporary folder is per user: the
// session's runtime folder (XDG_RUNTIME_DIR) when it is a directory of the
// user's with no access for group or others, else a folder of the user's in
// the shared temporary one, made with mode 0700 and checked the way the
// lock files' folder is (never a link, never another user's). The shared
// folder itself is never used: a file there of another user would leave the
// run without a log.
std::optional<std::string> LinuxSystemServices::TemporaryDirectory() {
  std::string dir;
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
    dir = tmp;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  } else {
    const uid_t user = ::geteuid();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' &&
        OpenLockDirectory(runtime, user, DirectoryKind::Private).check == DirectoryCheck::Usable) {
      dir = runtime;
    } else {
      CheckedDirectory own = OpenUserTempDirectory(tempRoot_, user, true);
      if (own.check != DirectoryCheck::Usable) return std::nullopt;
      dir = own.path;
    }
  }
  if (dir.back() != '/') dir += '/';
  return dir;
}

void LinuxSystemServices::TerminalNote(std::string_view line) {
  if (::isatty(STDERR_FILENO) != 1) return;
  std::string text(line);
  text += '\n';
  std::fflush(stderr);  // after what the console interface wrote
  WriteAll(STDERR_FILENO, text);
}

DateTime LinuxSystemServices::UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  ::gmtime_r(&now, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string LinuxSystemServices::LocalDateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  ::localtime_r(&now, &tm);
  // %x and %X are the user's short date and time formats (LC_TIME).
  char buffer[128];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%x %X", &tm);
  return std::string(buffer, n);
}

void LinuxSystemServices::DebugOutput(std::string_view line) {
  static const bool enabled = std::getenv("DOWNLOADER_DEBUG_OUTPUT") != nullptr;
  if (!enabled) return;
  // Lines end with CR LF; a terminator wants only the LF.
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
    line.remove_suffix(2);
    WriteAll(STDERR_FILENO, std::string(line) + "\n");
  } else {
    WriteAll(STDERR_FILENO, line);
  }
}

int LinuxSystemServices::LastError() { return errno; }

std::string LinuxSystemServices::ErrorText(int code) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in buffer.
  const char* text = ::strerror_r(code, buffer, sizeof buffer);
  if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) return {};
  return text;
}

std::optional<std::string> LinuxSystemServices::Environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

OsVersionInfo LinuxSystemServices::VersionInfo() {
  // Linux answers like a current NT system: a class without the "Global\" prefix.
  return OsVersionInfo{true, OsVersionInfo::Family::NT, 10, 0};
}

std::unique_ptr<AppendOnlyFile> LinuxSystemServices::OpenLogFile(const std::string& path) {
  // The temporary folder may be shared by every user: never follow a link
  // planted at the log's name, and only write to a regular file of our own.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink > 1) {
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::make_unique<FdAppendFile>(fd);
}

}  // namespace platform
