#include "platform/text/UserCollation.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>

#include <cstring>

namespace platform {

struct UserCollation::Locale {
  explicit Locale(const char* name)
      : handle(::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) {
    // Texts inside the program are UTF-8; a locale of another character
    // set would order their bytes as something else.
    if (handle != static_cast<locale_t>(nullptr) && std::strcmp(::nl_langinfo_l(CODESET, handle), "UTF-8") != 0) {
      ::freelocale(handle);
      handle = static_cast<locale_t>(nullptr);
    }
  }
  ~Locale() {
    if (handle != static_cast<locale_t>(nullptr)) ::freelocale(handle);
  }
  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;

  locale_t handle;
};

UserCollation::UserCollation() : locale_(std::make_unique<Locale>("")) {}

UserCollation::UserCollation(const std::string& localeName) : locale_(std::make_unique<Locale>(localeName.c_str())) {}

UserCollation::~UserCollation() = default;

int UserCollation::Compare(const std::string& left, const std::string& right) const {
  if (locale_->handle != static_cast<locale_t>(nullptr)) {
    const int order = ::strcoll_l(left.c_str(), right.c_str(), locale_->handle);
    if (order != 0) return order;
  }
  // Texts the locale counts as equal still get one fixed order.
  return left.compare(right);
}

}  // namespace platform
