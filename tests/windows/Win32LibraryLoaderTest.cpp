// Libraries loaded with the system's loader: a library of the system, an
// entry point it has and one it lacks, and a library that is not there.
#include "platform/win32/Win32LibraryLoader.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Win32LibraryLoaderTest, FindsTheEntryPointsOfALoadedLibrary) {
  Win32LibraryLoader loader;
  std::string error = "left over";
  auto library = loader.Load("kernel32.dll", error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_EQ(error, "");
  EXPECT_NE(library->Symbol("GetTickCount"), nullptr);
  EXPECT_EQ(library->Symbol("NoSuchEntryPoint"), nullptr);
}

TEST(Win32LibraryLoaderTest, AMissingLibrarySaysWhy) {
  Win32LibraryLoader loader;
  std::string error;
  EXPECT_EQ(loader.Load("no-such-library-here.dll", error), nullptr);
  EXPECT_NE(error.find("no-such-library-here.dll: "), std::string::npos) << error;
  EXPECT_NE(error.find("(error 126)"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
