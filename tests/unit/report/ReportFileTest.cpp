// The atomic write of the report file.
#include "report/ReportFile.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class ReportFileTest : public ::testing::Test {
 protected:
  ReportFileTest() : folder(fs::path(::testing::TempDir()) / ("report-file-" + std::to_string(::getpid()))) {
    fs::create_directories(folder);
  }
  ~ReportFileTest() override { fs::remove_all(folder); }
  std::string Read(const fs::path& path) const {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
  }
  fs::path folder;
};

TEST_F(ReportFileTest, ReplacesTheFileWholeAndLeavesNothingElse) {
  std::ofstream(folder / "run.json") << "old";
  std::string failure;
  ASSERT_TRUE(WriteFileAtomically((folder / "run.json").string(), "{}\n", &failure)) << failure;
  EXPECT_EQ(Read(folder / "run.json"), "{}\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"run.json"});
}

TEST_F(ReportFileTest, ATemporaryNameTakenByALinkIsNotFollowed) {
  std::ofstream(folder / "victim") << "keep";
  fs::create_symlink(folder / "victim", folder / ".run.json.tmp0");
  std::string failure;
  ASSERT_TRUE(WriteFileAtomically((folder / "run.json").string(), "new", &failure)) << failure;
  EXPECT_EQ(Read(folder / "victim"), "keep");
  EXPECT_EQ(Read(folder / "run.json"), "new");
}

TEST_F(ReportFileTest, AMissingFolderIsAFailureWithItsReason) {
  std::string failure;
  EXPECT_FALSE(WriteFileAtomically((folder / "none" / "run.json").string(), "x", &failure));
  EXPECT_THAT(failure, ::testing::HasSubstr("cannot create"));
  EXPECT_THAT(failure, ::testing::HasSubstr("No such file or directory"));
}

}  // namespace
