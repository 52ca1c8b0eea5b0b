/*
 * Walks the text line by line, without copying it, until a line with the token is long enough, and
 * leaves the check that the result is eight digits to a separate call.
 */
#include "tools/bundle-check/FirmwareDatecode.h"

#include <algorithm>

#include "platform/text/TextConversion.h"

namespace bundle_check {

std::optional<std::string> FindDatecode(std::span<const std::uint8_t> bytes, std::size_t maxLines) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t offset = 0;
  for (std::size_t lineNumber = 0; offset < text.size() && (maxLines == 0 || lineNumber < maxLines);
       ++lineNumber) {
    std::size_t end = text.find('\n', offset);
    // Without a final LF, next becomes the text's size, so the last line is still examined and the
    // loop then ends.
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    end = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(offset, end - offset);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (line.find(kDatecodeToken) != std::string_view::npos) {
      // Counted in characters of the UTF-8 text, as the updater counts them.
      const std::u16string characters = platform::Utf8ToUtf16(line);
      // "DATECODE=20240131" has 17 characters, one short of the minimum of 18, so the search goes
      // on with the next line.
      if (characters.size() >= kDatecodeLineMinLength) {
        return platform::Utf16ToUtf8(std::u16string_view(characters).substr(characters.size() - 8));
      }
    }
    offset = next;
  }
  return std::nullopt;
}

bool IsDatecode(std::string_view text) {
  return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace bundle_check
