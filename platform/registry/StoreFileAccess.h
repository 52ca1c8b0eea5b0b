#pragma once
// File operations of a store that several processes read and write: reading
// it whole with a size limit, an exclusive lock between writers, and atomic
// replacement. Failures report the errno value and the step that failed.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/UniqueFd.h"

namespace platform {

struct FileFailure {
  int code = 0;      // errno value
  std::string step;  // what was being done, e.g. "cannot create the lock file /x.lock"
};

struct FileAttributes {
  mode_t mode = 0;          // permission bits only
  bool ownerKnown = false;  // owner and group are those of an existing file
  uid_t owner = 0;
  gid_t group = 0;
};

// NotARegularFile: a folder, a FIFO, a device (failure says which).
enum class WholeFileRead { Ok, Missing, TooLarge, NotARegularFile, Failed };

// What tells one state of a file from another: a replacement gives another
// inode, a write in place another size or times.
struct StoreFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  long long changedSeconds = 0;
  long changedNanoseconds = 0;

  bool operator==(const StoreFileIdentity&) const = default;
};

// The identity of the regular file at path, after links; none when there is
// no such file or it is not a regular one.
std::optional<StoreFileIdentity> IdentityOfFile(const std::string& path);

// Reads the regular file at path whole when it holds at most limit bytes.
WholeFileRead ReadWholeFile(const std::string& path, std::size_t limit, std::string& bytes,
                            FileAttributes& attributes, FileFailure& failure);

// Opens (creating with the mode when missing) the lock file and waits for its
// exclusive lock; the lock lasts while the descriptor is open. Invalid on
// failure.
UniqueFd LockFileExclusively(const std::string& lockPath, mode_t mode, FileFailure& failure);

// Replaces the file at path (or creates it) with the bytes, atomically: a
// temporary file in the same folder is written, given the attributes, flushed
// to disk and renamed over path, then the folder is flushed. On failure the
// file at path is as it was and the temporary file is gone. A known owner is
// kept when the process may set it.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           const FileAttributes& attributes, FileFailure& failure);

}  // namespace platform
