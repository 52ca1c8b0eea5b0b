// The loader double that the channel logic's tests use in place of dlopen:
// what it hands out, what it refuses, and that every library it hands out is
// counted back when it goes.
#include <gtest/gtest.h>

#include "platform/usb/BulkChannelApi.h"
#include "tests/support/platform/library/FakeLibraryLoader.h"

namespace {

uint32_t FortyTwoBytes() { return 42; }

TEST(FakeLibraryLoaderTest, HandsOutGivenSymbolsAndCountsUnloads) {
  platform::FakeLibraryLoader loader;
  loader.Provide(platform::kBulkChannelLibraryName,
                 {{"BytesAvailable", platform::FakeLibraryLoader::FunctionSymbol(FortyTwoBytes)}});
  std::string errorText = "stale";
  {
    auto library = loader.Load(platform::kBulkChannelLibraryName, errorText);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(errorText.empty());
    auto bytesAvailable = reinterpret_cast<BytesAvailableFunction>(library->Symbol("BytesAvailable"));
    ASSERT_NE(bytesAvailable, nullptr);
    EXPECT_EQ(bytesAvailable(), 42u);
    EXPECT_EQ(library->Symbol("OpenBulk"), nullptr);
    EXPECT_EQ(loader.LoadedNow(), 1);
  }
  EXPECT_EQ(loader.Loads(), 1);
  EXPECT_EQ(loader.Unloads(), 1);
}

TEST(FakeLibraryLoaderTest, FailsWithTheGivenTextOrForUnknownNames) {
  platform::FakeLibraryLoader loader;
  loader.FailToLoad(platform::kBulkChannelLibraryName, "permission denied");
  std::string errorText;
  EXPECT_EQ(loader.Load(platform::kBulkChannelLibraryName, errorText), nullptr);
  EXPECT_EQ(errorText, "permission denied");
  EXPECT_EQ(loader.Load("libother.so", errorText), nullptr);
  EXPECT_NE(errorText.find("libother.so"), std::string::npos);
  EXPECT_EQ(loader.Attempts(), 2);
  EXPECT_EQ(loader.Loads(), 0);
}

}  // namespace
