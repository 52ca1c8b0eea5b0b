#pragma once
// Named mutexes as Unix-domain sockets bound in the abstract namespace: the
// mutex "NAME" is the address "\0NAME" (the name's bytes exactly as given).
// A bound name cannot be bound again while its socket lives, and the kernel
// frees it however the holding process ends. Created mutexes stay held until
// this object goes (the program keeps it until the process ends). The
// sockets are close-on-exec, so started programs do not inherit them.
// Abstract names are per network namespace.
#include <string_view>
#include <vector>

#include "platform/mutex/NamedMutexes.h"

namespace platform {

class AbstractSocketMutexes : public NamedMutexes {
 public:
  AbstractSocketMutexes() = default;
  ~AbstractSocketMutexes() override;
  AbstractSocketMutexes(const AbstractSocketMutexes&) = delete;
  AbstractSocketMutexes& operator=(const AbstractSocketMutexes&) = delete;

  // Binds the name and keeps it: Created; AlreadyExists when another socket
  // holds it; Failed for an empty name, one with a NUL byte, one longer than
  // an abstract address holds (107 bytes), or any other failure.
  MutexCreateResult Create(std::string_view name) override;
  // Exists when the name is held. Checks by binding the name for a moment:
  // when that succeeds the name was free and is released at once.
  MutexOpenResult Open(std::string_view name) override;

 private:
  std::vector<int> held_;  // bound sockets, closed with the object
};

}  // namespace platform
