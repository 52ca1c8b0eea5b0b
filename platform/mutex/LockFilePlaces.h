#pragma once
// Where the lock files of the named mutexes live, and what a mutex name
// becomes as a file name.
//
// A user's names live in a folder that only the user can write, found from
// the user id alone, so that every process of the user finds the same one
// whatever its environment (TMPDIR, XDG_RUNTIME_DIR or HOME may differ
// between processes): <runtime root>/<uid> (/run/user/<uid>, made by the
// login manager) when it is a directory of the user's own with no access
// for group or others, else <temp root>/corvane-downloader-<uid> (in /tmp),
// made with mode 0700 when missing and checked the same way before use.
//
// Machine-wide names live directly in the first shared folder that is a
// directory of root's with the sticky bit, writable by all (/run/lock, else
// /tmp): the sticky bit keeps anyone but a file's owner from removing or
// replacing it.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/system/UniqueFd.h"

namespace platform {

// What a folder for lock files was found to be.
enum class DirectoryCheck {
  Usable,         // fit for lock files
  Missing,        // nothing of that name
  NotADirectory,  // a file, or a symbolic link (never followed)
  WrongOwner,     // not owned by the expected user
  WrongMode,      // private: some access for group or others; shared: not sticky and writable by all
  Failed,         // could not be opened or made
};

// How a folder must be set up to hold lock files.
enum class DirectoryKind {
  Private,  // the owner's alone: no permission bit for group or others
  Shared,   // everyone's: sticky and writable by all
};

struct CheckedDirectory {
  DirectoryCheck check = DirectoryCheck::Failed;
  std::string path;
  UniqueFd fd;  // the folder opened for openat when Usable
};

struct LockPlaces {
  std::string runtimeRoot = "/run/user";
  std::string tempRoot = "/tmp";
  std::vector<std::string> sharedFolders = {"/run/lock", "/tmp"};
  uid_t sharedFolderOwner = 0;  // root
};

// Opens the folder (never through a symbolic link) and checks its type,
// owner and mode.
CheckedDirectory OpenLockDirectory(const std::string& path, uid_t owner, DirectoryKind kind);

// The user's own folder, as above. When the runtime folder is not usable and
// the temporary one is missing, it is made when `create` is set; otherwise
// the result is Missing and nothing is made.
CheckedDirectory OpenUserLockDirectory(const LockPlaces& places, uid_t uid, bool create);

// The user's own folder under the temporary root alone,
// <temp root>/corvane-downloader-<uid>, made and checked as above (also the
// log's folder when TMPDIR is not set).
CheckedDirectory OpenUserTempDirectory(const std::string& tempRoot, uid_t uid, bool create);

// The first usable shared folder; the check of the last one tried when none is.
CheckedDirectory OpenSharedLockDirectory(const LockPlaces& places);

// The file name for a mutex name: the prefix, then the name with letters,
// digits, "-" and "_" kept and every other byte written "%XX" (so no name
// can reach out of the folder through "/" or ".."), then ".lock". Names stay
// apart exactly as given, case included. Empty for an empty name or when the
// result is longer than a file name may be.
std::string LockFileName(std::string_view prefix, std::string_view name);

}  // namespace platform
