/*
 * Turns lock places and mutex names into checked, opened folders and file names. The folder
 * lookups all end in OpenLockDirectory, which opens first and then inspects the descriptor, so the
 * folder checked is the very one handed on for openat. A user's lookup prefers the runtime folder
 * over the temporary one; the shared lookup takes the first usable folder in list order.
 */
#include "platform/mutex/LockFilePlaces.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <utility>

namespace platform {
namespace {

DirectoryCheck CheckOpenFailure(int error) {
  switch (error) {
    case ENOENT: return DirectoryCheck::Missing;
    case ENOTDIR:
    case ELOOP: return DirectoryCheck::NotADirectory;
    default: return DirectoryCheck::Failed;
  }
}

// Mode 0700 fits Private and 0750 does not; 1777 fits Shared, while 0777 and 1775 do not.
bool ModeFits(mode_t mode, DirectoryKind kind) {
  if (kind == DirectoryKind::Private) return (mode & (S_IRWXG | S_IRWXO)) == 0;
  return (mode & S_ISVTX) != 0 && (mode & S_IWOTH) != 0;
}

// Spelled-out ASCII ranges keep the file name the same in every locale, so processes agree on it.
bool KeptInFileName(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

CheckedDirectory OpenLockDirectory(const std::string& path, uid_t owner, DirectoryKind kind) {
  CheckedDirectory result;
  result.path = path;
  // O_PATH: the folder is only used to open files in it, so the owner's own
  // read permission is not needed; O_NOFOLLOW: a link is never the folder.
  UniqueFd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    result.check = CheckOpenFailure(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    result.check = DirectoryCheck::Failed;
  } else if (!S_ISDIR(info.st_mode)) {
    result.check = DirectoryCheck::NotADirectory;
  } else if (info.st_uid != owner) {
    result.check = DirectoryCheck::WrongOwner;
  } else if (!ModeFits(info.st_mode, kind)) {
    result.check = DirectoryCheck::WrongMode;
  } else {
    result.check = DirectoryCheck::Usable;
    result.fd = std::move(fd);
  }
  return result;
}

CheckedDirectory OpenUserLockDirectory(const LockPlaces& places, uid_t uid, bool create) {
  CheckedDirectory runtime = OpenLockDirectory(places.runtimeRoot + "/" + std::to_string(uid), uid, DirectoryKind::Private);
  // Any other outcome, not just Missing, falls through to the temporary folder, and the caller
  // then sees only that folder's check.
  if (runtime.check == DirectoryCheck::Usable) return runtime;
  return OpenUserTempDirectory(places.tempRoot, uid, create);
}

CheckedDirectory OpenUserTempDirectory(const std::string& tempRoot, uid_t uid, bool create) {
  const std::string path = tempRoot + "/corvane-downloader-" + std::to_string(uid);
  CheckedDirectory temp = OpenLockDirectory(path, uid, DirectoryKind::Private);
  // An existing folder with the wrong owner or mode is reported as it is, never repaired.
  if (temp.check != DirectoryCheck::Missing || !create) return temp;
  // Made here, or a moment ago by another process of the user, or planted by
  // someone else meanwhile: the check after decides, never mkdir's result.
  if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    temp.check = DirectoryCheck::Failed;
    return temp;
  }
  return OpenLockDirectory(path, uid, DirectoryKind::Private);
}

CheckedDirectory OpenSharedLockDirectory(const LockPlaces& places) {
  CheckedDirectory last;
  // With an empty list the answer is Missing, not the default Failed.
  last.check = DirectoryCheck::Missing;
  for (const std::string& folder : places.sharedFolders) {
    last = OpenLockDirectory(folder, places.sharedFolderOwner, DirectoryKind::Shared);
    if (last.check == DirectoryCheck::Usable) break;
  }
  return last;
}

std::string LockFileName(std::string_view prefix, std::string_view name) {
  if (name.empty()) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file(prefix);
  for (const char byte : name) {
    // Unsigned, so that bytes from 0x80 up index kHex within 0 to 15: 0xC3 becomes "%C3". "%"
    // itself becomes "%25", which keeps different names apart.
    const auto c = static_cast<unsigned char>(byte);
    if (KeptInFileName(c)) {
      file += byte;
    } else {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 0x0F];
    }
  }
  file += ".lock";
  // Counted after escaping: with no prefix, 250 kept bytes just fit in 255, but only 83 escaped
  // ones do.
  if (file.size() > NAME_MAX) return {};
  return file;
}

}  // namespace platform
