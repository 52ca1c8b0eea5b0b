// The user's order of display texts.
#include <gmock/gmock.h>

#include "platform/text/UserCollation.h"

namespace {

TEST(UserCollationTest, OrdersAndFallsBack) {
  // Without a locale of that name the texts sort by code point.
  const platform::UserCollation missing("xx_NOWHERE.UTF-8");
  EXPECT_LT(missing.Compare("Austria", "Belgium"), 0);
  EXPECT_LT(missing.Compare("Zambia", "Ägypten"), 0);
  EXPECT_EQ(missing.Compare("Chile", "Chile"), 0);
  const platform::UserCollation utf8("C.UTF-8");
  EXPECT_TRUE(utf8("", "Afghanistan"));
  EXPECT_FALSE(utf8("Afghanistan", ""));
  // The user's own locale, whatever it is, gives one strict order.
  const platform::UserCollation user;
  EXPECT_EQ(user.Compare("France", "France"), 0);
  EXPECT_EQ(user.Compare("France", "Germany") < 0, user.Compare("Germany", "France") > 0);
}

}  // namespace
