#include "platform/system/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

std::string SystemText(int error) { return std::strerror(error); }

int64_t Nanoseconds(const struct timespec& time) { return int64_t{time.tv_sec} * 1000000000 + time.tv_nsec; }

FileStamp StampOf(const struct stat& info) {
  return FileStamp{static_cast<uint64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

int OpenWithoutWaiting(const char* path) {
  for (;;) {
    // O_NONBLOCK: opening a FIFO for reading returns at once instead of
    // waiting for a writer, and a device is not woken up to wait on.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& path) {
  fd_ = OpenWithoutWaiting(path.c_str());
  if (fd_ < 0) {
    const int error = errno;
    errorCode_ = error;
    errorText_ = SystemText(error);
    struct stat info {};
    if (error == ENOENT || error == ENOTDIR) {
      kind_ = InputFileKind::Missing;
    } else if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
      kind_ = InputFileKind::Unopenable;
    } else {
      // A folder that may not be opened, or a socket (which open(2) never opens).
      kind_ = S_ISDIR(info.st_mode) ? InputFileKind::Folder : InputFileKind::NotRegular;
    }
    return;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    errorCode_ = errno;
    errorText_ = SystemText(errorCode_);
    kind_ = InputFileKind::Unopenable;
    Close();
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    kind_ = S_ISDIR(info.st_mode) ? InputFileKind::Folder : InputFileKind::NotRegular;
    Close();
    return;
  }
  // A regular file never makes a read wait; reads go back to the ordinary kind.
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  kind_ = InputFileKind::Regular;
  stamp_ = StampOf(info);
}

InputFile::~InputFile() { Close(); }

InputFile::InputFile(InputFile&& other) noexcept
    : kind_(other.kind_),
      errorCode_(other.errorCode_),
      errorText_(std::move(other.errorText_)),
      stamp_(other.stamp_),
      fd_(std::exchange(other.fd_, -1)) {
  other.kind_ = InputFileKind::Unopenable;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    kind_ = std::exchange(other.kind_, InputFileKind::Unopenable);
    errorCode_ = other.errorCode_;
    errorText_ = std::move(other.errorText_);
    stamp_ = other.stamp_;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void InputFile::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<FileStamp> InputFile::CurrentStamp() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
  return StampOf(info);
}

std::optional<std::size_t> InputFile::Read(void* into, std::size_t bytes) {
  if (fd_ < 0) return std::nullopt;
  for (;;) {
    const ssize_t n = ::read(fd_, into, bytes);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) {
      errorCode_ = errno;
      errorText_ = SystemText(errorCode_);
      return std::nullopt;
    }
  }
}

}  // namespace platform
