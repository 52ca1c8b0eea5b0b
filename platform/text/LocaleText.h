#pragma once
// Bytes exchanged with the printer are text in the user's character set (the
// locale's LC_CTYPE). Inside the program text is UTF-8. With a UTF-8 locale,
// or the plain "C" locale, the bytes pass unchanged.
#include <string>
#include <string_view>

namespace platform {

std::string LocaleBytesToUtf8(std::string_view bytes);
// Characters the character set cannot hold become "?".
std::string Utf8ToLocaleBytes(std::string_view utf8);

}  // namespace platform
