#include "platform/system/LinuxSystemServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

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

std::optional<std::string> LinuxSystemServices::TemporaryDirectory() {
  std::string dir;
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
    dir = tmp;
  } else {
    dir = "/tmp";
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  if (dir.back() != '/') dir += '/';
  return dir;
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
    ::write(STDERR_FILENO, line.data(), line.size());
    ::write(STDERR_FILENO, "\n", 1);
  } else {
    ::write(STDERR_FILENO, line.data(), line.size());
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
