// Case-blind comparison of display texts by the system's own case table, the
// one its list controls search with.
#include <windows.h>

#include "platform/text/CaseFolding.h"
#include "platform/win32/WideText.h"

namespace platform {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  const std::wstring wholeText = ToWide(text);
  const std::wstring start = ToWide(prefix);
  if (start.size() > wholeText.size()) return false;
  if (start.empty()) return true;
  return ::CompareStringOrdinal(wholeText.data(), static_cast<int>(start.size()), start.data(),
                                static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace platform
