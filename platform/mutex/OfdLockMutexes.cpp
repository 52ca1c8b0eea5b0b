#include "platform/mutex/OfdLockMutexes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

std::string FolderProblem(const CheckedDirectory& folder) {
  const std::string name = "the lock folder " + (folder.path.empty() ? std::string("(none)") : folder.path);
  switch (folder.check) {
    case DirectoryCheck::Usable: return {};
    case DirectoryCheck::Missing: return name + " is missing";
    case DirectoryCheck::NotADirectory: return name + " is not a folder (or is a symbolic link)";
    case DirectoryCheck::WrongOwner: return name + " belongs to another user";
    case DirectoryCheck::WrongMode: return name + " has the wrong permissions";
    case DirectoryCheck::Failed: break;
  }
  return name + " cannot be opened or made";
}

std::string SystemProblem(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }

bool IsRegularFile(const UniqueFd& fd, struct stat& info) {
  return ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode);
}

// The user's lock file, made when missing; only a regular file of the user's.
UniqueFd OpenUserLockFile(int folder, const std::string& file, uid_t uid, std::string& problem) {
  constexpr mode_t kUserMode = S_IRUSR | S_IWUSR;
  UniqueFd fd(::openat(folder, file.c_str(), O_RDWR | O_CREAT | kFileFlags, kUserMode));
  if (!fd) {
    problem = SystemProblem("the lock file " + file + " cannot be opened");
    return {};
  }
  struct stat info {};
  if (!IsRegularFile(fd, info) || info.st_uid != uid) {
    problem = "the lock file " + file + " is not a regular file of the user's";
    return {};
  }
  // The umask may have taken the owner's own permission to open it again.
  if ((info.st_mode & kUserMode) != kUserMode && ::fchmod(fd.Get(), kUserMode) != 0) {
    problem = SystemProblem("the lock file " + file + " cannot be given its permissions");
    return {};
  }
  return fd;
}

// A machine-wide lock file, made when missing. An existing one is opened
// without O_CREAT: the kernel's protection of sticky folders
// (fs.protected_regular) refuses O_CREAT on another user's file there.
UniqueFd OpenSharedLockFile(int folder, const std::string& file, std::string& problem) {
  constexpr mode_t kSharedMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  for (int attempt = 0; attempt < kAttemptsToOpenSharedFile; ++attempt) {
    UniqueFd fd(::openat(folder, file.c_str(), O_RDWR | kFileFlags));
    if (!fd && errno == ENOENT) {
      fd.Reset(::openat(folder, file.c_str(), O_RDWR | O_CREAT | O_EXCL | kFileFlags, kSharedMode));
      if (!fd && errno == EEXIST) continue;  // made by another process meanwhile
      // Every user must be able to open it for writing to lock it, whatever our umask.
      if (fd && ::fchmod(fd.Get(), kSharedMode) != 0) {
        problem = SystemProblem("the lock file " + file + " cannot be given its permissions");
        return {};
      }
    }
    if (!fd) {
      problem = SystemProblem("the lock file " + file + " cannot be opened");
      return {};
    }
    struct stat info {};
    if (!IsRegularFile(fd, info)) {
      problem = "the lock file " + file + " is not a regular file";
      return {};
    }
    return fd;
  }
  problem = "the lock file " + file + " keeps being made and removed by another process";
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
  failure_.clear();
  try {
    held_.reserve(held_.size() + 1);  // so that keeping the lock cannot fail
  } catch (const std::exception&) {
    failure_ = "out of memory";
    return MutexCreateResult::Failed;
  }
  const LockFileLocation location = Locate(name, places_, uid_, true);
  if (location.file.empty()) {
    failure_ = "the name cannot be a lock file's name";
    return MutexCreateResult::Failed;
  }
  if (location.folder.check != DirectoryCheck::Usable) {
    failure_ = FolderProblem(location.folder);
    return MutexCreateResult::Failed;
  }
  const int folder = location.folder.fd.Get();
  UniqueFd fd = location.shared ? OpenSharedLockFile(folder, location.file, failure_)
                                : OpenUserLockFile(folder, location.file, uid_, failure_);
  if (!fd) {
    failure_ = failure_ + " in " + location.folder.path;
    return MutexCreateResult::Failed;
  }
  struct flock lock = WholeFileWriteLock();
  if (::fcntl(fd.Get(), F_OFD_SETLK, &lock) == 0) {
    held_.push_back(std::move(fd));
    return MutexCreateResult::Created;
  }
  if (errno == EAGAIN || errno == EACCES) return MutexCreateResult::AlreadyExists;
  failure_ = SystemProblem("the lock file " + location.file + " in " + location.folder.path + " cannot be locked");
  return MutexCreateResult::Failed;
}

MutexOpenResult OfdLockMutexes::Open(std::string_view name) {
  failure_.clear();
  const LockFileLocation location = Locate(name, places_, uid_, false);
  if (location.file.empty()) {
    failure_ = "the name cannot be a lock file's name";
    return MutexOpenResult::Failed;
  }
  // No folder of the user's yet: no process of the user has held any name.
  if (!location.shared && location.folder.check == DirectoryCheck::Missing) return MutexOpenResult::NotFound;
  if (location.folder.check != DirectoryCheck::Usable) {
    failure_ = FolderProblem(location.folder);
    return MutexOpenResult::Failed;
  }
  const std::string where = "the lock file " + location.file + " in " + location.folder.path;
  UniqueFd fd(::openat(location.folder.fd.Get(), location.file.c_str(), O_RDONLY | kFileFlags));
  if (!fd) {
    if (errno == ENOENT) return MutexOpenResult::NotFound;
    failure_ = SystemProblem(where + " cannot be opened");
    return MutexOpenResult::Failed;
  }
  struct stat info {};
  if (!IsRegularFile(fd, info)) {
    failure_ = where + " is not a regular file";
    return MutexOpenResult::Failed;
  }
  struct flock lock = WholeFileWriteLock();
  if (::fcntl(fd.Get(), F_OFD_GETLK, &lock) != 0) {
    failure_ = SystemProblem(where + " cannot be asked for its lock");
    return MutexOpenResult::Failed;
  }
  return lock.l_type == F_UNLCK ? MutexOpenResult::NotFound : MutexOpenResult::Exists;
}

}  // namespace platform
