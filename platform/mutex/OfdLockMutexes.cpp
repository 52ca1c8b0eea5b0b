#include "platform/mutex/OfdLockMutexes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>
#include <utility>

namespace platform {
namespace {

constexpr std::string_view kGlobalPrefix = "Global\\";
constexpr std::string_view kSharedFilePrefix = "corvane-downloader-";
// O_NONBLOCK and O_NOCTTY: whatever sits at the name, opening it never waits
// and never takes a terminal; it is refused afterwards unless a regular file.
constexpr int kFileFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
constexpr int kAttemptsToOpenSharedFile = 3;

// The folder and the file name of a mutex name.
struct LockFileLocation {
  CheckedDirectory folder;
  std::string file;  // empty when the name can have no file
  bool shared = false;
};

LockFileLocation Locate(std::string_view name, const LockPlaces& places, uid_t uid, bool create) {
  LockFileLocation location;
  location.shared = name.starts_with(kGlobalPrefix);
  if (location.shared) {
    location.file = LockFileName(kSharedFilePrefix, name.substr(kGlobalPrefix.size()));
  } else {
    location.file = LockFileName("", name);
  }
  if (location.file.empty()) return location;
  location.folder = location.shared ? OpenSharedLockDirectory(places) : OpenUserLockDirectory(places, uid, create);
  return location;
}

bool IsRegularFile(const UniqueFd& fd, struct stat& info) {
  return ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode);
}

// The user's lock file, made when missing; only a regular file of the user's.
UniqueFd OpenUserLockFile(int folder, const std::string& file, uid_t uid) {
  constexpr mode_t kUserMode = S_IRUSR | S_IWUSR;
  UniqueFd fd(::openat(folder, file.c_str(), O_RDWR | O_CREAT | kFileFlags, kUserMode));
  struct stat info {};
  if (!fd || !IsRegularFile(fd, info) || info.st_uid != uid) return {};
  // The umask may have taken the owner's own permission to open it again.
  if ((info.st_mode & kUserMode) != kUserMode && ::fchmod(fd.Get(), kUserMode) != 0) return {};
  return fd;
}

// A machine-wide lock file, made when missing. An existing one is opened
// without O_CREAT: the kernel's protection of sticky folders
// (fs.protected_regular) refuses O_CREAT on another user's file there.
UniqueFd OpenSharedLockFile(int folder, const std::string& file) {
  constexpr mode_t kSharedMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  for (int attempt = 0; attempt < kAttemptsToOpenSharedFile; ++attempt) {
    UniqueFd fd(::openat(folder, file.c_str(), O_RDWR | kFileFlags));
    if (!fd && errno == ENOENT) {
      fd.Reset(::openat(folder, file.c_str(), O_RDWR | O_CREAT | O_EXCL | kFileFlags, kSharedMode));
      if (!fd && errno == EEXIST) continue;  // made by another process meanwhile
      // Every user must be able to open it for writing to lock it, whatever our umask.
      if (fd && ::fchmod(fd.Get(), kSharedMode) != 0) return {};
    }
    struct stat info {};
    if (!fd || !IsRegularFile(fd, info)) return {};
    return fd;
  }
  return {};
}

struct flock WholeFileWriteLock() {
  struct flock lock {};  // l_start 0 and l_len 0: the whole file; l_pid must be 0
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return lock;
}

}  // namespace

OfdLockMutexes::OfdLockMutexes() : OfdLockMutexes(LockPlaces{}, ::geteuid()) {}

OfdLockMutexes::OfdLockMutexes(LockPlaces places, uid_t uid) : places_(std::move(places)), uid_(uid) {}

MutexCreateResult OfdLockMutexes::Create(std::string_view name) {
  try {
    held_.reserve(held_.size() + 1);  // so that keeping the lock cannot fail
  } catch (const std::exception&) {
    return MutexCreateResult::Failed;
  }
  const LockFileLocation location = Locate(name, places_, uid_, true);
  if (location.file.empty() || location.folder.check != DirectoryCheck::Usable) return MutexCreateResult::Failed;
  const int folder = location.folder.fd.Get();
  UniqueFd fd = location.shared ? OpenSharedLockFile(folder, location.file)
                                : OpenUserLockFile(folder, location.file, uid_);
  if (!fd) return MutexCreateResult::Failed;
  struct flock lock = WholeFileWriteLock();
  if (::fcntl(fd.Get(), F_OFD_SETLK, &lock) == 0) {
    held_.push_back(std::move(fd));
    return MutexCreateResult::Created;
  }
  return errno == EAGAIN || errno == EACCES ? MutexCreateResult::AlreadyExists : MutexCreateResult::Failed;
}

MutexOpenResult OfdLockMutexes::Open(std::string_view name) {
  const LockFileLocation location = Locate(name, places_, uid_, false);
  if (location.file.empty()) return MutexOpenResult::Failed;
  // No folder of the user's yet: no process of the user has held any name.
  if (!location.shared && location.folder.check == DirectoryCheck::Missing) return MutexOpenResult::NotFound;
  if (location.folder.check != DirectoryCheck::Usable) return MutexOpenResult::Failed;
  UniqueFd fd(::openat(location.folder.fd.Get(), location.file.c_str(), O_RDONLY | kFileFlags));
  if (!fd) return errno == ENOENT ? MutexOpenResult::NotFound : MutexOpenResult::Failed;
  struct stat info {};
  if (!IsRegularFile(fd, info)) return MutexOpenResult::Failed;
  struct flock lock = WholeFileWriteLock();
  if (::fcntl(fd.Get(), F_OFD_GETLK, &lock) != 0) return MutexOpenResult::Failed;
  return lock.l_type == F_UNLCK ? MutexOpenResult::NotFound : MutexOpenResult::Exists;
}

}  // namespace platform
