// Case-blind prefixes of display texts.
#include <gtest/gtest.h>

#include "platform/text/CaseFolding.h"

namespace {

struct PrefixCase {
  const char* text;
  const char* prefix;
  bool starts;
};

TEST(CaseFoldingTest, StartsWithIgnoringCase) {
  const PrefixCase cases[] = {
      {"English", "ENG", true},
      {"English", "English", true},
      {"English", "", true},
      {"", "", true},
      {"Eng", "English", false},
      {"Ångström", "åNGS", true},           // beyond ASCII
      {"Ελληνικά", "ΕΛΛ", true},             // another script
      {"Straße", "STRASSE", false},         // one letter stays one letter
      {"Chinese (Simplified)", "chinese (s", true},
      {"Chinese (Simplified)", "Chinese (T", false},
      {"😀 smile", "😀 S", true},            // outside the basic plane
  };
  for (const PrefixCase& c : cases) {
    EXPECT_EQ(platform::StartsWithIgnoringCase(c.text, c.prefix), c.starts) << c.text << " / " << c.prefix;
  }
}

}  // namespace
