/*
 * Reads and writes text values of one registry key, which the constructor opens or creates. Only
 * the path and the outcome are kept, so each later call names the key again, and leaves the
 * registry alone when open_ is false. A value that cannot be read is stored from the default
 * through WriteString, so a read can change the registry.
 */
#include "discovery/CVORegistry.h"

#include "app/CDebug.h"
#include "platform/text/TextConversion.h"


CVORegistry::CVORegistry(platform::Registry& registry, CDebug* log, std::string subkey, bool create)
    : registry_(registry), log_(log), subkey_(std::move(subkey)) {
  const platform::RegStatus status = create ? registry_.CreateKey(subkey_, &created_) : registry_.OpenKey(subkey_);
  open_ = status == platform::RegStatus::Ok;
  if (open_) return;
  log_->Write(create ? "CVORegistry() Constructor: Unable to create subkey: %s\n"
                     : "CVORegistry() Constructor: Unable to open subkey: %s\n",
              subkey_);
  // The registry's own account is added only for an unreadable store or refused access; other
  // failures get the line above alone.
  if (status == platform::RegStatus::StoreUnreadable || status == platform::RegStatus::AccessDenied) {
    log_->Write("CVORegistry() Constructor: %s", registry_.LastProblem());
  }
}

CVOString CVORegistry::ReadString(const std::string& valueName, const char* defaultText) {
  if (open_) {
    platform::RegValue value;
    if (registry_.QueryValue(subkey_, valueName, value) == platform::RegStatus::Ok) {
      if (value.type == platform::RegType::Sz) return CVOString(platform::Utf16LeTextUpToNul(std::string(value.data.begin(), value.data.end())));
      // Another type: the default, and nothing is written.
      return CVOString(defaultText == nullptr ? std::string() : std::string(defaultText));
    }
  }
  // Reached when the key is not open or the query failed; without a default nothing is written.
  if (defaultText == nullptr) return CVOString();
  if (!WriteString(valueName, defaultText)) {
    log_->Write("CVORegistry(%s)::ReadString() Unable to write value %s to variable %s\n", displayName_.str(),
                std::string(defaultText), valueName);
  }
  return CVOString(defaultText);
}

bool CVORegistry::WriteString(const std::string& valueName, const char* text) {
  if (text == nullptr) {
    log_->Write("CVORegistry::WriteString() Invalid Value specified\n");
    return false;
  }
  return open_ && registry_.SetString(subkey_, valueName, text) == platform::RegStatus::Ok;
}
