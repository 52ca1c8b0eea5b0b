// Where the log goes: TMPDIR when it is set, else a folder of the user's
// own (the session's runtime folder, or one under the shared temporary
// folder made for the user), never the shared folder itself.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/system/LinuxSystemServices.h"
#include "tests/support/process/ScopedVariable.h"

namespace {

namespace fs = std::filesystem;

// A case: the folders as a test sets them up (inside `root`), the variables,
// and the folder the log must go to ("" for none).
struct LogFolderCase {
  const char* name;
  std::function<void(const fs::path& root)> prepare;
  std::optional<std::string> tmpdir;   // relative to root
  std::optional<std::string> runtime;  // relative to root, or as written when it begins with "!"
  std::string expected;                // relative to root, "" for no folder
};

void PrintTo(const LogFolderCase& c, std::ostream* out) { *out << c.name; }

std::string Own() { return "tmp/corvane-downloader-" + std::to_string(::geteuid()); }

void MakeFolder(const fs::path& path, mode_t mode) {
  fs::create_directories(path);
  ::chmod(path.c_str(), mode);
}

class LogFolderTest : public ::testing::TestWithParam<LogFolderCase> {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("logfolder-" + std::to_string(::getpid()));
    fs::remove_all(root);
    MakeFolder(root / "tmp", 01777);
  }
  void TearDown() override { fs::remove_all(root); }

  std::optional<std::string> Variable(const std::optional<std::string>& value) const {
    if (!value) return std::nullopt;
    if (!value->empty() && (*value)[0] == '!') return value->substr(1);
    return (root / *value).string();
  }

  fs::path root;
};

TEST_P(LogFolderTest, FolderOfTheLog) {
  const LogFolderCase& c = GetParam();
  if (c.prepare) c.prepare(root);
  ScopedVariable tmpdir("TMPDIR", Variable(c.tmpdir));
  ScopedVariable runtime("XDG_RUNTIME_DIR", Variable(c.runtime));
  platform::LinuxSystemServices system((root / "tmp").string());
  const std::optional<std::string> folder = system.TemporaryDirectory();
  if (c.expected.empty()) {
    EXPECT_FALSE(folder) << *folder;
    return;
  }
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, (root / c.expected).string() + "/");
  // A folder the program made is the user's alone.
  if (c.expected == Own()) {
    struct stat info {};
    ASSERT_EQ(::lstat((root / c.expected).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
  }
}

const LogFolderCase kCases[] = {
    {"TmpdirWhenSet", [](const fs::path& r) { MakeFolder(r / "chosen", 0755); }, "chosen", "runtime", "chosen"},
    {"RuntimeFolderWithoutTmpdir", [](const fs::path& r) { MakeFolder(r / "runtime", 0700); }, std::nullopt,
     "runtime", "runtime"},
    {"EmptyTmpdirCountsAsUnset", [](const fs::path& r) { MakeFolder(r / "runtime", 0700); }, "!", "runtime",
     "runtime"},
    {"OwnFolderMadeWithoutEither", nullptr, std::nullopt, std::nullopt, Own()},
    {"RuntimeFolderOpenToOthersIsNotTaken", [](const fs::path& r) { MakeFolder(r / "runtime", 0755); },
     std::nullopt, "runtime", Own()},
    {"MissingRuntimeFolder", nullptr, std::nullopt, "runtime", Own()},
    {"RelativeRuntimeFolder", nullptr, std::nullopt, "!runtime", Own()},
    {"OwnFolderKept", [](const fs::path& r) { MakeFolder(r / Own(), 0700); }, std::nullopt, std::nullopt, Own()},
    {"OwnFolderOpenToOthersIsRefused", [](const fs::path& r) { MakeFolder(r / Own(), 0777); }, std::nullopt,
     std::nullopt, ""},
    {"PlantedLinkIsRefused",
     [](const fs::path& r) {
       MakeFolder(r / "elsewhere", 0700);
       fs::create_directory_symlink(r / "elsewhere", r / Own());
     },
     std::nullopt, std::nullopt, ""},
    {"PlantedFileIsRefused", [](const fs::path& r) { std::FILE* f = std::fopen((r / Own()).c_str(), "w"); std::fclose(f); },
     std::nullopt, std::nullopt, ""},
};

INSTANTIATE_TEST_SUITE_P(Places, LogFolderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LogFolderCase>& info) { return info.param.name; });

// A folder of that name that another user made is never the log's: as root,
// the folder is given to another user; otherwise it would be another user's
// already when planted, which a test cannot do.
TEST(LogFolderOwnerTest, AnotherUsersFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const fs::path root = fs::path(::testing::TempDir()) / ("logfolder-owner-" + std::to_string(::getpid()));
  fs::remove_all(root);
  MakeFolder(root / "tmp", 01777);
  const fs::path planted = root / Own();
  MakeFolder(planted, 0700);
  ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
  ScopedVariable tmpdir("TMPDIR", std::nullopt);
  ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  platform::LinuxSystemServices system((root / "tmp").string());
  EXPECT_FALSE(system.TemporaryDirectory());
  fs::remove_all(root);
}

}  // namespace
