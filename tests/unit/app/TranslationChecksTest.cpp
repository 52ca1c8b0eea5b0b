// A translation keeps the value placeholders, access keys and line breaks of
// its English text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "resources/TranslationChecks.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Marks are counted on both sides, not compared by position or letter, so "&Weiter" and "続行(&C)"
// both satisfy "&Continue". A doubled "&&" is a literal ampersand and counts as no access key,
// which gives "&Weiter && &mehr >" 2 keys. "[#slf]" does not count as "[#s]", so swapping one for
// the other yields two problems, "[#s]" first.
TEST(TranslationChecksTest, MarksThatMustSurvive) {
  struct Case {
    const char* english;
    const char* translation;
    // Compared as a whole, so wording and order matter; empty means the translation passes.
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"About [#s] minute(s).", "Etwa [#s] Minute(n).", {}},
      {"About [#s] minute(s).", "Etwa ein paar Minuten.",
       {"\"[#s]\": 1 in the original, 0 in the translation"}},
      {"a[#slf]b", "a b", {"\"[#slf]\": 1 in the original, 0 in the translation"}},
      {"a[#slf]b", "a[#s]b",
       {"\"[#s]\": 0 in the original, 1 in the translation", "\"[#slf]\": 1 in the original, 0 in the translation"}},
      {"&Continue", "&Weiter", {}},
      {"&Continue", "続行(&C)", {}},
      {"&Continue", "Weiter", {"access keys \"&\": 1 in the original, 0 in the translation"}},
      {"&Next >", "&Weiter && &mehr >", {"access keys \"&\": 1 in the original, 2 in the translation"}},
      {"Fish && chips", "Fisch && Pommes", {}},
      {"one\ntwo", "eins zwei", {"line breaks: 1 in the original, 0 in the translation"}},
      {"one\n\rtwo", "eins\n\rzwei", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslationProblems(c.english, c.translation), c.problems) << c.english << " -> " << c.translation;
  }
}

}  // namespace
