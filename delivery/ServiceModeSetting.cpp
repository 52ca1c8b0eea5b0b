/*
 * Settles which service-mode value the bundle header uses, so that its users always get nine
 * upper-case letters. A registry setting of the right type is converted from UTF-16 and put
 * through the same check as a value passed in directly. Refusals are logged, while a setting that
 * cannot be queried gives way to the built-in value silently.
 */
#include "delivery/ServiceModeSetting.h"

#include "app/CDebug.h"
#include "delivery/RFUPackager.h"
#include "discovery/RegistryKeys.h"
#include "platform/registry/Registry.h"
#include "platform/text/TextConversion.h"

namespace {

constexpr std::size_t kServiceModeLength = 9;

// Compares with the ASCII range directly, so the locale cannot let other letters in.
bool IsNineUpperCaseLetters(const std::string& value) {
  if (value.size() != kServiceModeLength) return false;
  for (char c : value) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

void LogRefused(CDebug* log) {
  if (log != nullptr) {
    log->Write("RFUPackager - the ServiceModeValue setting was refused (not nine upper-case letters A to Z), "
               "the built-in value is used");
  }
}

}  // namespace

std::string AcceptedServiceModeValue(std::string value, CDebug* log) {
  if (IsNineUpperCaseLetters(value)) return value;
  LogRefused(log);
  return RFUPackager::kDefaultServiceModeValue;
}

std::string ReadServiceModeValue(platform::Registry& registry, CDebug* log) {
  platform::RegValue value;
  if (registry.QueryValue(kProgramRegistryKey, "ServiceModeValue", value) != platform::RegStatus::Ok) {
    return RFUPackager::kDefaultServiceModeValue;
  }
  if (value.type != platform::RegType::Sz) {
    LogRefused(log);
    return RFUPackager::kDefaultServiceModeValue;
  }
  // Cut at the first NUL, so a terminator stored with the string does not count as a tenth
  // character.
  return AcceptedServiceModeValue(
      platform::Utf16LeTextUpToNul(std::string(value.data.begin(), value.data.end())), log);
}
