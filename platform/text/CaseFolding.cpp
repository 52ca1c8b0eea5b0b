#include "platform/text/CaseFolding.h"

#include <locale.h>
#include <wctype.h>

#include <string>

#include "platform/text/TextConversion.h"

namespace platform {
namespace {

// Lower case by the Unicode tables of the C library, whatever the process's
// own locale is. Without that locale, only ASCII letters fold.
class LowerCase {
 public:
  LowerCase() : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
  ~LowerCase() {
    if (locale_ != static_cast<locale_t>(nullptr)) ::freelocale(locale_);
  }
  LowerCase(const LowerCase&) = delete;
  LowerCase& operator=(const LowerCase&) = delete;

  char16_t operator()(char16_t unit) const {
    // Surrogates are halves of characters outside the basic plane; they stay.
    if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
    if (locale_ == static_cast<locale_t>(nullptr)) {
      return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
    }
    const wint_t lower = ::towlower_l(static_cast<wint_t>(unit), locale_);
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : unit;
  }

 private:
  locale_t locale_;
};

}  // namespace

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  static const LowerCase lower;
  const std::u16string wholeText = Utf8ToUtf16(text);
  const std::u16string start = Utf8ToUtf16(prefix);
  if (start.size() > wholeText.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (lower(wholeText[i]) != lower(start[i])) return false;
  }
  return true;
}

}  // namespace platform
