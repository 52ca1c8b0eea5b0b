// Display texts sorted as the reader's language sorts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/qt/LocaleAwareLess.h"

namespace {

using Names = std::vector<std::string>;

Names Sorted(Names names, const platform::LocaleAwareLess& less) {
  std::sort(names.begin(), names.end(), less);
  return names;
}

TEST(LocaleAwareLessTest, FollowsTheLanguageNotTheCodePoints) {
  const Names countries{"Zypern", "Österreich", "Polen", "Ägypten", "Belgien"};
  // German puts the umlauts with their base letters; code points put them
  // after "Z".
  EXPECT_EQ(Sorted(countries, platform::LocaleAwareLess("de_DE")),
            (Names{"Ägypten", "Belgien", "Österreich", "Polen", "Zypern"}));
  // Swedish sorts Ä and Ö as letters of their own after Z.
  EXPECT_EQ(Sorted(countries, platform::LocaleAwareLess("sv_SE")),
            (Names{"Belgien", "Polen", "Zypern", "Ägypten", "Österreich"}));
}

TEST(LocaleAwareLessTest, IgnoresCaseAtFirstAndIsAStrictOrder) {
  const platform::LocaleAwareLess less("en_US");
  EXPECT_EQ(Sorted({"korean", "Japanese", "kazakh", "English"}, less),
            (Names{"English", "Japanese", "kazakh", "korean"}));
  EXPECT_FALSE(less("Thai", "Thai"));
  EXPECT_EQ(less.Compare("Thai", "Thai"), 0);
  EXPECT_NE(less("Chinese (Simplified)", "Chinese (Traditional)"),
            less("Chinese (Traditional)", "Chinese (Simplified)"));
}

TEST(LocaleAwareLessTest, CopiesShareTheOrder) {
  const platform::LocaleAwareLess german("de_DE");
  platform::LocaleAwareLess copy("sv_SE");
  copy = german;
  EXPECT_TRUE(copy("Österreich", "Polen"));
}

}  // namespace
