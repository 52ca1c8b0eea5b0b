/*
 * Converts between UTF-8 and the character set of the process's current locale, which is looked up
 * on each call. Until the program calls setlocale, that is the "C" locale and both directions
 * return their input unchanged.
 */
#include "platform/text/LocaleText.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

bool PassesUnchanged(const char* codeset) {
  // ANSI_X3.4-1968 is glibc's name for the "C" locale's character set.
  return codeset == nullptr || std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
         std::strcmp(codeset, "ASCII") == 0;
}

std::string Convert(std::string_view input, const char* to, const char* from, char replacement) {
  iconv_t cd = ::iconv_open(to, from);
  // No converter for this pair of character sets: the input goes back unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(input);
  std::string output;
  output.reserve(input.size() + input.size() / 2);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result = ::iconv(cd, &in, &inLeft, &out, &outLeft);
    // Comes before the error check, because iconv may have converted text ahead of the place where
    // it stopped.
    output.append(buffer, sizeof buffer - outLeft);
    // E2BIG only means the buffer is full; the next round continues where iconv left in.
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte or character that does not convert: replace it and go on.
      output += replacement;
      ++in;
      --inLeft;
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  ::iconv_close(cd);
  return output;
}

}  // namespace

std::string LocaleBytesToUtf8(std::string_view bytes) {
  const char* codeset = ::nl_langinfo(CODESET);
  if (PassesUnchanged(codeset)) return std::string(bytes);
  return Convert(bytes, "UTF-8", codeset, '?');
}

std::string Utf8ToLocaleBytes(std::string_view utf8) {
  const char* codeset = ::nl_langinfo(CODESET);
  if (PassesUnchanged(codeset)) return std::string(utf8);
  return Convert(utf8, codeset, "UTF-8", '?');
}

}  // namespace platform
