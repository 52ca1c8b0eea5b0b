/*
 * Puts a text on the disk through a temporary file that takes the target's name only after write,
 * flush and close have all succeeded. The helpers answer with true or false, and
 * WriteFileAtomically turns errno into the reason. The Descriptor closes the file on every path,
 * but the temporary file itself has to be removed explicitly.
 */
#include "report/ReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// An open descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  // A copy would own the same descriptor and close it a second time.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  bool Close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    // Cleared before the system call, so that the destructor does nothing after an explicit Close
    // and cannot close a number that has since been given to another file.
    fd_ = -1;
#ifdef _WIN32
    return ::_close(fd) == 0;
#else
    return ::close(fd) == 0;
#endif
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
#ifdef _WIN32
    const int n = ::_write(fd, text.data() + done, static_cast<unsigned>(text.size() - done));
#else
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
#endif
    // A call interrupted by a signal is repeated. A short write is no error either: if 6 of 10
    // bytes are taken, the next round sends the last 4. Zero bytes count as failure, or the loop
    // could run forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool Flush(int fd) {
#ifdef _WIN32
  return ::_commit(fd) == 0;
#else
  return ::fsync(fd) == 0;
#endif
}

std::string Reason(const std::string& step) { return step + ": " + std::strerror(errno); }

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* failure) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  // A bare name such as report.json has no parent path and means the current folder. Staying in
  // the target's folder keeps the rename within one file system.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // A fresh name of our own; O_EXCL never follows a link someone put there.
  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // For report.json the names run from .report.json.tmp0 to .report.json.tmp99. Only a name
    // already taken leads to the next attempt; any other error ends the loop.
    temporary = folder / ("." + target.filename().string() + ".tmp" + std::to_string(attempt));
#ifdef _WIN32
    fd = ::_open(temporary.string().c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
#endif
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    if (failure) *failure = Reason("cannot create " + temporary.string());
    return false;
  }
  Descriptor file(fd);
  std::error_code ignored;
  const auto fail = [&](const std::string& step) {
    // The reason is taken first, because closing and removing can change errno.
    if (failure) *failure = Reason(step);
    file.Close();
    fs::remove(temporary, ignored);
    return false;
  };
  if (!WriteAll(file.Get(), text)) return fail("cannot write " + temporary.string());
  if (!Flush(file.Get())) return fail("cannot flush " + temporary.string());
  // Closed before the rename: close can still report a write that failed, and Windows does not
  // rename a file held open this way.
  if (!file.Close()) return fail("cannot close " + temporary.string());
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) {
    if (failure) *failure = "cannot rename " + temporary.string() + " to " + path + ": " + error.message();
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}
