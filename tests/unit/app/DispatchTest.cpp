// The dispatcher: manifests loaded one after the other, jobs created in
// document order, one at a time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/CDownloaderApp.h"
#include "tests/support/platform/FakePlatform.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

// Runs the whole program on manifests written to the test folder and reduces its log to the lines
// that tell about manifests, nodes and jobs, so that their order can be compared.
class DispatchTest : public ::testing::Test {
 protected:
  std::string Manifest(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps the line feeds as written.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Goes through start-up and shut-down and returns the reduced log. The app is destroyed on
  // return, so a test that reads fake.LogLines() afterwards also sees the closing line.
  std::vector<std::string> Run(std::vector<std::string> arguments) {
    CDownloaderApp app(fake.services, std::move(arguments));
    app.InitInstance();
    app.ExitInstance();
    std::vector<std::string> interesting;
    for (const std::string& line : fake.LogLines()) {
      // A job's own lines are reduced to "<job> ran".
      std::string job;
      for (const char* name : {"AutoFwDl", "FwLocDl", "CustomPrnDl"}) {
        // rfind from position 0 matches only at the start of the line, so "Downloader - Found node
        // AutoFwDl" is not taken for the job's own output.
        if (line.rfind(name, 0) == 0 && line.find("start") != std::string::npos) job = std::string(name) + " ran";
      }
      if (!job.empty()) {
        // A job may log several lines with "start"; neighbours of the same job count as one run.
        // Two jobs of the same kind in a row still stay apart, because the "Found node" line of
        // the second comes between them.
        if (interesting.empty() || interesting.back() != job) interesting.push_back(job);
      } else if (line.find("Found node") != std::string::npos || line.find("manifest file") != std::string::npos ||
                 line.find("Manifest file") != std::string::npos) {
        interesting.push_back(line);
      }
    }
    return interesting;
  }

  FakePlatform fake;
};

TEST_F(DispatchTest, JobsRunInDocumentOrderAndOtherNodesAreOnlyLogged) {
  const std::string path = Manifest("order.xml",
                                    "<?xml version=\"1.0\"?>\n<PrintJobs>\n"
                                    "  <AutoFwDl name=\"a\"/>\n  <!-- between -->\n  <Unknown/>\n"
                                    "  <FwLocDl name=\"b\"/>\n  <CustomPrnDl/>\n  <CustomPrnDl/>\n</PrintJobs>\n");
  const auto lines = Run({"downloader", "-manifest", path});
  // Each job's entry comes before the next node's line, which shows that a job runs before the
  // next node is looked at. Comments and unknown elements are logged but start nothing, and the
  // white space between elements gives no line. The node lines end in a blank.
  EXPECT_THAT(lines, ElementsAre("Downloader - Loading manifest file [" + path + "]",
                                 "Downloader - Manifest file [" + path + "] successfully loaded",
                                 "Downloader - Found node AutoFwDl ", "AutoFwDl ran",
                                 "Downloader - Found node #comment ", "Downloader - Found node Unknown ",
                                 "Downloader - Found node FwLocDl ", "FwLocDl ran",
                                 "Downloader - Found node CustomPrnDl ",
                                 "CustomPrnDl ran",
                                 "Downloader - Found node CustomPrnDl ",
                                 "CustomPrnDl ran"));
}

TEST_F(DispatchTest, BadManifestsAreSkippedAndTheRestStillRun) {
  const std::string broken = Manifest("broken.xml", "<PrintJobs><AutoFwDl></PrintJobs>");
  const std::string otherRoot = Manifest("other.xml", "<Jobs><AutoFwDl/></Jobs>");
  const std::string good = Manifest("good.xml", "<PrintJobs><CustomPrnDl/></PrintJobs>");
  // Five manifests, as many as the settings keep: one with mismatched tags, one that does not
  // exist, one with another root element, one with an empty path and a good one. The one with the
  // other root counts as loaded, yet its jobs are not run.
  const auto lines = Run({"downloader", "-manifest", broken, "missing.xml", otherRoot, "", good});
  EXPECT_THAT(lines, IsSupersetOf(std::vector<std::string>{"Downloader - Unable to load manifest file " + broken + ". Exiting",
                                   "Downloader - Unable to load manifest file missing.xml. Exiting",
                                   "Downloader - Manifest file [" + otherRoot + "] successfully loaded",
                                   "Downloader - Unable to load manifest file . Exiting",
                                   "Downloader - Found node CustomPrnDl "}));
  EXPECT_THAT(lines, Contains("CustomPrnDl ran"));
  // Both the broken manifest and the one with the other root hold an AutoFwDl, so one such line
  // would show that either was wrongly carried out.
  for (const std::string& line : lines) EXPECT_NE(line, "AutoFwDl ran");
}

TEST_F(DispatchTest, RunLogEndsWithTheLastErrorAndTheClosingLines) {
  // Set before the run, so the code has to reach the log at shut-down, where it is written with
  // the system's text for it.
  fake.system.lastError = 2;
  Run({"downloader", "-manifest", "nowhere.xml"});
  const std::vector<std::string> lines = fake.LogLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Downloader - GetLastError 2 (No such file or directory)");
  EXPECT_EQ(lines[lines.size() - 2], "Downloader: ExitInstance");
  EXPECT_EQ(lines.back(), "Downloader: Leaving");
  EXPECT_EQ(lines[0], "Downloader: Entering");
  EXPECT_EQ(lines[2], "Downloader - Application Version [0.1.0.15]");
  EXPECT_EQ(lines[3], "Downloader - Today's date (DDMMYYYY): 15.12.2026. Tickcount:1000000");
}

}  // namespace
