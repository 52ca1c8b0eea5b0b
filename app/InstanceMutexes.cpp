#include "app/InstanceMutexes.h"

#include "platform/mutex/NamedMutexes.h"
#include "platform/text/TextConversion.h"

#include <utility>

namespace {

constexpr std::size_t kMaxNameChars = 254;

int Failure(std::string* failure, std::string why) {
  if (failure != nullptr) *failure = why.empty() ? "the system gave no reason" : std::move(why);
  return kMutexFailure;
}

}  // namespace

int OperatingSystemClass(const platform::OsVersionInfo& version) {
  using Family = platform::OsVersionInfo::Family;
  if (!version.readable) return 0;
  switch (version.family) {
    case Family::Win32s:
      return 2;
    case Family::Windows9x:
      return version.minor == 0 ? 3 : 4;
    case Family::NT:
      if (version.major <= 4) return 5;
      if (version.major == 5 && version.minor == 0) return 6;
      if (version.major == 5 && version.minor == 1) return 7;
      // Version 5.2 and majors from 6 up end here.
      return 1;
    case Family::Other:
      return 1;
  }
  return 1;
}

std::string InstanceMutexName(std::string_view name, bool global, int osClass) {
  std::string full = global && (osClass == 6 || osClass == 7) ? "Global\\" : "";
  full += name;
  // The prefix counts towards the limit: its 7 characters leave 247 UTF-16 units for the name
  // itself.
  if (platform::Utf16Length(full) > kMaxNameChars) return {};
  return full;
}

int CreateInstanceMutex(platform::NamedMutexes& mutexes, const platform::OsVersionInfo& version,
                        std::string_view name, bool global, std::string* failure) {
  const int osClass = OperatingSystemClass(version);
  if (osClass == 0) return Failure(failure, "the system's version cannot be read");
  const std::string fullName = InstanceMutexName(name, global, osClass);
  if (fullName.empty()) return Failure(failure, "the name is too long");
  switch (mutexes.Create(fullName)) {
    case platform::MutexCreateResult::Created: return kMutexCreated;
    case platform::MutexCreateResult::AlreadyExists: return kMutexExisted;
    case platform::MutexCreateResult::Failed: break;
  }
  return Failure(failure, mutexes.FailureText());
}

int CheckInstanceMutex(platform::NamedMutexes& mutexes, const platform::OsVersionInfo& version,
                       std::string_view name, bool global, std::string* failure) {
  const int osClass = OperatingSystemClass(version);
  if (osClass == 0) return Failure(failure, "the system's version cannot be read");
  const std::string fullName = InstanceMutexName(name, global, osClass);
  if (fullName.empty()) return Failure(failure, "the name is too long");
  switch (mutexes.Open(fullName)) {
    case platform::MutexOpenResult::Exists: return kMutexExists;
    case platform::MutexOpenResult::NotFound: return kMutexNotFound;
    case platform::MutexOpenResult::Failed: break;
  }
  return Failure(failure, mutexes.FailureText());
}
