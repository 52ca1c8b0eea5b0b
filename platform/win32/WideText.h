#pragma once
// Text for the wide-character calls of the system: UTF-16 in wchar_t, which
// is 16 bits wide on Windows. Conversions go through the program's own UTF-8
// and UTF-16 conversions, so invalid UTF-8 becomes U+FFFD here as well.
#include <string>
#include <string_view>

namespace platform {

std::wstring ToWide(std::string_view utf8);
std::string FromWide(std::wstring_view wide);

// The system's message for an error code, on one line (without its CR LF);
// empty when the system has none.
std::string SystemErrorText(unsigned long code);

}  // namespace platform
