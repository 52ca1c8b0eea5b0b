// Text exchanged with the printer in the system's ANSI code page, checked
// where that page is the Western European one (the default of an English or
// unset locale under Wine).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/text/LocaleText.h"

namespace platform {
namespace {

TEST(Win32LocaleTextTest, WesternEuropeanCodePage) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << ::GetACP();
  struct Case {
    std::string utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"Printer 500", "Printer 500"},
      {"café Größe", "caf\xE9 Gr\xF6\xDF" "e"},
      {"€ 10", "\x80 10"},
      // What the page cannot hold becomes "?".
      {"日本 ok", "?? ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToLocaleBytes(c.utf8), c.bytes);
  }
  for (const Case& c : {cases[1], cases[2], cases[3]}) {
    EXPECT_EQ(LocaleBytesToUtf8(c.bytes), c.utf8);
  }
}

}  // namespace
}  // namespace platform
