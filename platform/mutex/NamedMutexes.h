#pragma once
// Named mutexes shared by the processes of the program. A created mutex is
// held until the process ends; the kernel releases it however it ends.
#include <string>
#include <string_view>

namespace platform {

enum class MutexCreateResult { Created, AlreadyExists, Failed };
enum class MutexOpenResult { Exists, NotFound, Failed };

class NamedMutexes {
 public:
  virtual ~NamedMutexes() = default;
  virtual MutexCreateResult Create(std::string_view name) = 0;
  virtual MutexOpenResult Open(std::string_view name) = 0;
  // Why the last Create or Open failed, for the log; empty when not known.
  virtual std::string FailureText() const { return {}; }
};

}  // namespace platform
