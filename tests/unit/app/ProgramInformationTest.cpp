/*
 * Checks that a text comes back only when --version or --help stands, spelled exactly so, anywhere
 * after the first argument; otherwise the result is empty.
 */
#include <gtest/gtest.h>

#include "app/ProgramInformation.h"

namespace {

TEST(ProgramInformationTest, OnlyTheExactLongOptionsAfterTheProgramsName) {
  EXPECT_FALSE(ProgramInformation({"downloader"}));
  EXPECT_FALSE(ProgramInformation({"--help"}));  // the program's own name
  EXPECT_FALSE(ProgramInformation({"downloader", "-help", "--Help", "--version=1", "-v"}));
  EXPECT_EQ(ProgramInformation({"downloader", "--version"}), "downloader 0.1.0.15\n");
  EXPECT_EQ(ProgramInformation({"downloader", "-manifest", "--help"})->rfind("Usage: downloader", 0), 0u);
}

}  // namespace
