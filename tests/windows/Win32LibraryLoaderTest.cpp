// Libraries loaded with the system's loader: a library of the system, an
// entry point it has and one it lacks, a library that is not there, and one
// that lies only in the current folder (bin/planted), which a bare name must
// not reach.
#include "platform/win32/Win32LibraryLoader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/WideText.h"
#include "TestPlaces.h"

namespace platform {
namespace {

using windows_test::ProgramFolder;

// Makes the folder the current one while it lives.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder) {
    wchar_t previous[MAX_PATH] = {};
    previous_.assign(previous, ::GetCurrentDirectoryW(MAX_PATH, previous));
    EXPECT_TRUE(::SetCurrentDirectoryW(ToWide(folder).c_str())) << folder;
  }
  ~CurrentFolder() { ::SetCurrentDirectoryW(previous_.c_str()); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::wstring previous_;
};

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

TEST(Win32LibraryLoaderTest, ABareNameIsNeverLookedForInTheCurrentFolder) {
  Win32LibraryLoader loader;
  std::string error;
  const std::string folder = ProgramFolder() + "planted";
  {
    CurrentFolder current(folder);
    EXPECT_EQ(loader.Load("planted-library.dll", error), nullptr);
  }
  // A path reaches it, absolute or relative to the current folder.
  for (const std::string& path : {folder + "\\planted-library.dll", std::string("planted\\planted-library.dll"),
                                  std::string("planted/planted-library.dll")}) {
    SCOPED_TRACE(path);
    CurrentFolder current(ProgramFolder());
    auto library = loader.Load(path, error);
    ASSERT_NE(library, nullptr) << error;
    const auto entry = reinterpret_cast<int (*)()>(library->Symbol("PlantedEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), 42);
  }
}

}  // namespace
}  // namespace platform
