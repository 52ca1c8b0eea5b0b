#include <gtest/gtest.h>

#include "app/ProgramInformation.h"

namespace {

TEST(ProgramInformationTest, OnlyTheExactOptionsAfterTheProgramsName) {
  EXPECT_FALSE(ProgramInformation({"downloader"}));
  EXPECT_FALSE(ProgramInformation({"--help"}));  // the program's own name
  EXPECT_FALSE(ProgramInformation({"downloader", "-help", "--Help", "--version=1", "-v", "-H", "/h", "?"}));
  EXPECT_EQ(ProgramInformation({"downloader", "--version"}), "downloader 0.1.0.15\n");
  EXPECT_EQ(ProgramInformation({"downloader", "-manifest", "--help"})->rfind("Usage: downloader", 0), 0u);
}

class HelpSwitchTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpSwitchTest, GivesTheUsage) {
  const auto help = ProgramInformation({"downloader", GetParam()});
  ASSERT_TRUE(help);
  EXPECT_EQ(help->rfind("Usage: downloader", 0), 0u);
  EXPECT_NE(help->find("-h, -?, /?"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Switches, HelpSwitchTest, ::testing::Values("--help", "-h", "-?", "/?"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string name = info.param;
                           if (name == "--help") return std::string("DoubleDashHelp");
                           if (name == "-h") return std::string("DashH");
                           if (name == "-?") return std::string("DashQuestionMark");
                           return std::string("SlashQuestionMark");
                         });

}  // namespace
