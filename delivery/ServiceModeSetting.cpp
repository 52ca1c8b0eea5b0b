#include "delivery/ServiceModeSetting.h"

#include "app/CDebug.h"
#include "delivery/RFUPackager.h"
#include "discovery/RegistryKeys.h"
#include "platform/registry/Registry.h"
#include "platform/text/TextConversion.h"

namespace {

// A value that can stand in the PJL line: printable, no blank, not empty.
bool IsUsable(const std::string& value) {
  if (value.empty() || value.size() > 64) return false;
  for (char c : value) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

std::string ReadServiceModeValue(platform::Registry& registry, CDebug* log) {
  platform::RegValue value;
  if (registry.QueryValue(kProgramRegistryKey, "ServiceModeValue", value) != platform::RegStatus::Ok ||
      value.type != platform::RegType::Sz) {
    return RFUPackager::kDefaultServiceModeValue;
  }
  const std::string text = platform::Utf16LeTextUpToNul(std::string(value.data.begin(), value.data.end()));
  if (IsUsable(text)) return text;
  if (log != nullptr) log->Write("RFUPackager - the registry's ServiceModeValue is not usable, the built-in value is used");
  return RFUPackager::kDefaultServiceModeValue;
}
