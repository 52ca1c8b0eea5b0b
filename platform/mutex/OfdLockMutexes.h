#pragma once
// Named mutexes as open file description locks on lock files.
//
// Create takes a write lock on the whole of the name's lock file
// (F_OFD_SETLK) and keeps the file open: the lock lasts while this object
// lives (the program keeps it until the process ends), and the kernel drops
// it when the file's last descriptor goes, however the process ends. The
// descriptors are close-on-exec, so started programs do not inherit them.
// Open only asks whether another open file holds a conflicting lock
// (F_OFD_GETLK): it takes nothing and makes nothing, so a check never makes
// another process find the name taken. Locks of two open files conflict in
// one process as well: a second Create of a name held here finds it taken.
//
// A name is the user's own: its file lives in the user's folder (see
// LockFilePlaces.h), which other users can neither read nor write, so they
// can neither see nor hold it. A name beginning "Global\" is machine-wide:
// the rest of it names a file "corvane-downloader-<name>.lock" in the shared
// folder, which every user may open and lock; whoever made that file could
// remove it or keep others out, as anyone may hold a machine-wide name.
//
// Lock files are never removed: a file removed while held would let a new
// file of the same name be locked beside it.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/mutex/LockFilePlaces.h"
#include "platform/mutex/NamedMutexes.h"
#include "platform/system/UniqueFd.h"

namespace platform {

class OfdLockMutexes : public NamedMutexes {
 public:
  // The system's folders, for the process's effective user.
  OfdLockMutexes();
  OfdLockMutexes(LockPlaces places, uid_t uid);
  OfdLockMutexes(const OfdLockMutexes&) = delete;
  OfdLockMutexes& operator=(const OfdLockMutexes&) = delete;

  // Created when this object now holds the name; AlreadyExists when another
  // open file holds it; Failed for an empty name, one too long for a file
  // name, a folder or file that fails its checks, or any other failure.
  MutexCreateResult Create(std::string_view name) override;
  // Exists when some process holds the name; NotFound when none does (also
  // when its file or the user's temporary folder was never made); Failed as
  // for Create.
  MutexOpenResult Open(std::string_view name) override;
  // The folder or file at fault and the system's reason.
  std::string FailureText() const override { return failure_; }

 private:
  LockPlaces places_;
  uid_t uid_;
  std::vector<UniqueFd> held_;  // locked files, closed with the object
  std::string failure_;
};

}  // namespace platform
