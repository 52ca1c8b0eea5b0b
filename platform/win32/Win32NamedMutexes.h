#pragma once
// Named mutexes as the system's named mutex objects. Create makes (or finds)
// the object and keeps its handle while this object lives, which the program
// keeps until the process ends; the system closes the handle however the
// process ends, and the name goes with the last handle. Open only asks
// whether the name exists: its handle is closed at once, so a check never
// keeps a name alive.
//
// A name is the session's own unless it begins "Global\", which makes it
// machine-wide; the caller decides which (see app/InstanceMutexes).
#include <windows.h>

#include <vector>

#include "platform/mutex/NamedMutexes.h"

namespace platform {

class Win32NamedMutexes : public NamedMutexes {
 public:
  Win32NamedMutexes() = default;
  ~Win32NamedMutexes() override;
  Win32NamedMutexes(const Win32NamedMutexes&) = delete;
  Win32NamedMutexes& operator=(const Win32NamedMutexes&) = delete;

  // Created when the object is new; AlreadyExists when the name was there
  // already (in this process too), also when it belongs to another user who
  // keeps us from opening it. Failed for an empty name or any other failure.
  MutexCreateResult Create(std::string_view name) override;
  // Exists when some process holds the name (also one we may not open);
  // NotFound when none does; Failed for an empty name or another failure.
  MutexOpenResult Open(std::string_view name) override;
  std::string FailureText() const override { return failure_; }

 private:
  std::vector<HANDLE> held_;
  std::string failure_;  // the system's text of the last failure  // objects this process made, closed with it
};

}  // namespace platform
