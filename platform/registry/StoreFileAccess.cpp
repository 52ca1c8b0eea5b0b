#include "platform/registry/StoreFileAccess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/system/WriteAll.h"

namespace platform {
namespace {

// Runs a system call again while a signal interrupts it.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

bool Fail(FileFailure& failure, std::string step) {
  failure = {errno, std::move(step)};
  return false;
}

// A temporary file that is removed unless it was renamed into place.
class PendingFile {
 public:
  explicit PendingFile(std::string path) : path_(std::move(path)) {}
  ~PendingFile() {
    if (!committed_) ::unlink(path_.c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  void Commit() { committed_ = true; }

 private:
  std::string path_;
  bool committed_ = false;
};

}  // namespace

WholeFileRead ReadWholeFile(const std::string& path, std::size_t limit, std::string& bytes,
                            FileAttributes& attributes, FileFailure& failure) {
  bytes.clear();
  // O_NONBLOCK: a FIFO at the store's name is opened at once (and refused
  // below) instead of waiting for a writer.
  UniqueFd fd(RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
  if (!fd.Valid()) {
    if (errno == ENOENT) return WholeFileRead::Missing;
    Fail(failure, "cannot open it");
    return WholeFileRead::Failed;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    Fail(failure, "cannot read its attributes");
    return WholeFileRead::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    failure = {EINVAL, S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file"};
    return WholeFileRead::NotARegularFile;
  }
  if (const int flags = ::fcntl(fd.Get(), F_GETFL); flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  attributes = {static_cast<mode_t>(info.st_mode & 07777), true, info.st_uid, info.st_gid};
  if (static_cast<std::size_t>(info.st_size) > limit) return WholeFileRead::TooLarge;
  // Read one byte past the limit so that a file growing meanwhile is noticed.
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > limit) return WholeFileRead::TooLarge;
      bytes.resize(std::min(bytes.size() * 2, limit + 1));
    }
    const ssize_t n = RetryOnInterrupt(
        [&] { return ::read(fd.Get(), bytes.data() + filled, bytes.size() - filled); });
    if (n < 0) {
      Fail(failure, "cannot read it");
      return WholeFileRead::Failed;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return WholeFileRead::Ok;
}

UniqueFd LockFileExclusively(const std::string& lockPath, mode_t mode, FileFailure& failure) {
  UniqueFd fd(RetryOnInterrupt(
      [&] { return ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode); }));
  if (!fd.Valid()) {
    Fail(failure, "cannot open the lock file " + lockPath);
    return {};
  }
  if (RetryOnInterrupt([&] { return ::flock(fd.Get(), LOCK_EX); }) != 0) {
    Fail(failure, "cannot lock " + lockPath);
    return {};
  }
  return fd;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const FileAttributes& attributes, FileFailure& failure) {
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // A hidden name beside the store, so the rename never crosses a file system.
  std::string hiddenName(1, '.');
  hiddenName.append(target.filename().string()).append(".XXXXXX");
  std::string temporary = (folder / hiddenName).string();
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.Valid()) return Fail(failure, "cannot create a temporary file in " + folder.string());
  PendingFile pending(temporary);
  if (attributes.ownerKnown) {
    // Only a privileged process may give the file back to another owner; for
    // any other the new file stays its own, so a refusal is no failure.
    if (::fchown(fd.Get(), attributes.owner, attributes.group) != 0) errno = 0;
  }
  if (::fchmod(fd.Get(), attributes.mode) != 0) return Fail(failure, "cannot set the file mode");
  if (!WriteAll(fd.Get(), bytes)) return Fail(failure, "cannot write " + temporary);
  if (::fsync(fd.Get()) != 0) return Fail(failure, "cannot flush " + temporary);
  if (fd.Close() != 0) return Fail(failure, "cannot close " + temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    return Fail(failure, "cannot rename " + temporary + " to " + path);
  }
  pending.Commit();
  UniqueFd folderFd(
      RetryOnInterrupt([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  // The new file is in place; a folder that cannot be flushed only weakens
  // what survives a power cut, so it is not a failure of the write.
  if (folderFd.Valid()) (void)::fsync(folderFd.Get());
  return true;
}

std::optional<StoreFileIdentity> IdentityOfFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  StoreFileIdentity identity;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.size = info.st_size;
  identity.modifiedSeconds = info.st_mtim.tv_sec;
  identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
  identity.changedSeconds = info.st_ctim.tv_sec;
  identity.changedNanoseconds = info.st_ctim.tv_nsec;
  return identity;
}

}  // namespace platform
