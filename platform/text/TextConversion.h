#pragma once
// Text inside the program is UTF-8; it becomes UTF-16 only where it leaves the
// program (the log file, the registry store). Lengths that the printer
// protocols and limits give in characters count UTF-16 code units.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Invalid UTF-8 sequences become U+FFFD, so nothing is ever dropped silently.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Number of UTF-16 code units the UTF-8 text needs.
std::size_t Utf16Length(std::string_view utf8);

// UTF-16LE bytes (no byte order mark) of the UTF-8 text.
std::string Utf8ToUtf16LeBytes(std::string_view utf8);
// UTF-8 text of UTF-16LE bytes; an odd last byte is ignored.
std::string Utf16LeBytesToUtf8(std::string_view bytes);
// As above, up to the first NUL character (a registry text with its terminator).
std::string Utf16LeTextUpToNul(std::string_view bytes);

}  // namespace platform
