// Loading the desktop module: what the program is told when it is missing,
// is no module of this program or cannot start, and the front end it makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/DesktopModule.h"
#include "tests/support/platform/library/FakeLibraryLoader.h"
#include "platform/loop/SystemMessageLoop.h"
#include "tests/support/platform/ui/ScriptedUi.h"

using ::testing::HasSubstr;

namespace {

constexpr const char* kPath = "/opt/downloader/libdownloader-desktop.so";

// The front end of a stand-in module; counts the ones alive.
class StandInFrontEnd final : public platform::DesktopFrontEnd {
 public:
  StandInFrontEnd() { ++alive; }
  ~StandInFrontEnd() override {
    --alive;
    modulesLoadedAtTheEnd = loader != nullptr ? loader->LoadedNow() : -1;
  }
  platform::Ui& WindowsUi() override { return ui; }
  void SetLogNote(std::function<void(const std::string&)>) override {}
  bool RaiseTopLevelWindow(const std::string&, std::chrono::milliseconds) override { return false; }

  static inline int alive = 0;
  static inline std::string lastProgramName;
  static inline const platform::FakeLibraryLoader* loader = nullptr;
  static inline int modulesLoadedAtTheEnd = -1;
  platform::ScriptedUi ui;
};

platform::DesktopFrontEnd* MakeStandIn(const char* programName, platform::SystemMessageLoop* loop) {
  if (loop == nullptr) return nullptr;
  StandInFrontEnd::lastProgramName = programName;
  return new StandInFrontEnd;
}

platform::DesktopFrontEnd* MakeNothing(const char*, platform::SystemMessageLoop*) { return nullptr; }

struct FailureCase {
  const char* name;
  bool loads;
  platform::MakeDesktopFrontEnd entry;  // null: the library has no entry
  const char* reason;
};

const FailureCase kFailures[] = {
    {"Missing", false, nullptr, "cannot open shared object file"},
    {"WithoutTheEntry", true, nullptr, "/opt/downloader/libdownloader-desktop.so has no downloader_make_desktop"},
    {"ToolkitDoesNotStart", true, MakeNothing, "the desktop user interface could not be started"},
};

class DesktopModuleFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DesktopModuleFailureTest, GivesNoModuleAndSaysWhy) {
  const FailureCase& c = GetParam();
  platform::FakeLibraryLoader loader;
  if (!c.loads) {
    loader.FailToLoad(kPath, c.reason);
  } else if (c.entry != nullptr) {
    loader.Provide(kPath, {{platform::kDesktopModuleEntry, platform::FakeLibraryLoader::FunctionSymbol(c.entry)}});
  } else {
    loader.Provide(kPath, {});
  }
  platform::SystemMessageLoop loop;
  std::string why;
  EXPECT_EQ(DesktopModule::Load(loader, kPath, "downloader", loop, why), nullptr);
  EXPECT_THAT(why, HasSubstr(c.reason));
  EXPECT_EQ(loader.LoadedNow(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopModuleFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopModuleTest, MakesTheFrontEndOnTheLoopAndDropsItFirst) {
  platform::FakeLibraryLoader loader;
  loader.Provide(kPath, {{platform::kDesktopModuleEntry, platform::FakeLibraryLoader::FunctionSymbol(MakeStandIn)}});
  StandInFrontEnd::loader = &loader;
  platform::SystemMessageLoop loop;
  std::string why;
  std::unique_ptr<DesktopModule> module = DesktopModule::Load(loader, kPath, "/opt/downloader/downloader", loop, why);
  ASSERT_NE(module, nullptr) << why;
  EXPECT_EQ(StandInFrontEnd::alive, 1);
  EXPECT_EQ(StandInFrontEnd::lastProgramName, "/opt/downloader/downloader");
  EXPECT_EQ(&module->FrontEnd().WindowsUi(), &static_cast<StandInFrontEnd&>(module->FrontEnd()).ui);
  module.reset();
  EXPECT_EQ(StandInFrontEnd::alive, 0);
  EXPECT_EQ(StandInFrontEnd::modulesLoadedAtTheEnd, 1) << "the module was unloaded before its front end";
  EXPECT_EQ(loader.LoadedNow(), 0);
  StandInFrontEnd::loader = nullptr;
}

TEST(DesktopModuleTest, LiesBesideTheProgram) {
  EXPECT_EQ(DesktopModulePath("/opt/downloader/downloader"), kPath);
  EXPECT_EQ(DesktopModulePath("downloader"), "./libdownloader-desktop.so");
}

}  // namespace
