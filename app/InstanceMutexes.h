#pragma once
// Named mutexes that keep the jobs of several processes of the program
// apart. A created mutex is held until the process ends; nothing waits on
// them, they are only tested for existence.
#include <string>
#include <string_view>

#include "platform/system/SystemServices.h"

namespace platform {
class NamedMutexes;
}

inline constexpr std::string_view kFwLocMutex = "FWLOC_MUTEX";
inline constexpr std::string_view kFwLocDownloadMutex = "FWLOC_DNLD_MUTEX";
inline constexpr std::string_view kCustomPrintMutex = "CUSTOMPRN_MUTEX";

// Results of CreateInstanceMutex and CheckInstanceMutex.
inline constexpr int kMutexCreated = 1;       // Create: this process holds it now
inline constexpr int kMutexExisted = 0;       // Create: another process holds it
inline constexpr int kMutexExists = 0;        // Check: a process holds it
inline constexpr int kMutexNotFound = 1;      // Check: nobody holds it
inline constexpr int kMutexFailure = 16;

// The class of the operating system from its version information: 0 when it
// cannot be read, 2 Win32s, 3 and 4 the 9x family, 5 to 7 the early NT
// versions (6 and 7: 2000 and XP), 1 for everything later or else.
int OperatingSystemClass(const platform::OsVersionInfo& version);

// The name as created: "Global\" in front on the classes 6 and 7 when the
// global namespace is asked for. Empty when the result is too long.
std::string InstanceMutexName(std::string_view name, bool global, int osClass);

// On kMutexFailure, `failure` (when given) says why, for the log.
int CreateInstanceMutex(platform::NamedMutexes& mutexes, const platform::OsVersionInfo& version,
                        std::string_view name, bool global, std::string* failure = nullptr);
int CheckInstanceMutex(platform::NamedMutexes& mutexes, const platform::OsVersionInfo& version,
                       std::string_view name, bool global, std::string* failure = nullptr);
