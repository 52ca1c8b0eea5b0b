// Files and bytes to the spooler, and the unwinding of every failed step.
#include <gmock/gmock.h>

#include <filesystem>

#include "DeliveryFixture.h"

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Step = platform::RecordingSpooler::Step;

namespace {

class RawPrintJobsTest : public DeliveryFixture {
 protected:
  RawPrintJobsTest() { fake.spooler.SetPrinters({"Brivora"}); }
};

TEST_F(RawPrintJobsTest, AFileArrivesWhole) {
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(app.SendPrintJob("Brivora", File("page.prn", bytes), IO_NETWORK, "Test Page"));
  ASSERT_EQ(fake.spooler.FinishedJobs().size(), 1u);
  const auto& job = fake.spooler.FinishedJobs()[0];
  EXPECT_EQ(std::string(job.data.begin(), job.data.end()), bytes);
  EXPECT_EQ(job.documentName, "Test Page");
  EXPECT_EQ(fake.spooler.OpenPrinterCount(), 0u);
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - SendPrintJob - Using file (full path) [" + Path("page.prn") + "]"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - SendPrintJob - eIoType [1] Document Name [Test Page]"));
}

TEST_F(RawPrintJobsTest, AnEmptyFileIsSentAsNothingAndSucceeds) {
  ASSERT_TRUE(app.SendPrintJob("Brivora", File("empty.prn", ""), IO_NETWORK, "Test Page"));
  EXPECT_THAT(fake.spooler.Steps(),
              ElementsAreArray({Step::OpenPrinter, Step::QueryStatus, Step::StartDoc, Step::StartPage, Step::Write,
                                Step::EndPage, Step::EndDoc, Step::QueryStatus, Step::ClosePrinter}));
  EXPECT_TRUE(fake.spooler.FinishedJobs().empty());
  const auto lines = fake.LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "Downloader - RawDataToPrinter: no data, nothing sent to the printer; the empty job was cancelled");
  EXPECT_EQ(lines.back(),
            "Downloader - SendPrintJob - Live, back from download of binary (RFU), apparently successful");
}

TEST_F(RawPrintJobsTest, FileConnectionSendsNothingAndReadsNothing) {
  EXPECT_TRUE(app.SendPrintJob("Nobody", "missing.prn", IO_FILE, "Test Page"));
  EXPECT_TRUE(fake.spooler.Calls().empty());
  EXPECT_EQ(fake.LogLines().back(), "Downloader - SendPrintJob - eIoType File. Return");
}

TEST_F(RawPrintJobsTest, MissingFileOrUnknownPrinter) {
  EXPECT_FALSE(app.SendPrintJob("Brivora", "missing.prn", IO_NETWORK, "Test Page"));
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader - SendPrintJob - Failed to find or read file [" + Path("missing.prn") + "], exiting."));
  EXPECT_TRUE(fake.spooler.Calls().empty());

  EXPECT_FALSE(app.SendPrintJob("brivora", File("p.prn", "x"), IO_USB, "Test Page"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - RawDataToPrinter: OpenPrinter() failed"));
  EXPECT_EQ(fake.LogLines().back(),
            "Downloader Failed to send data to printer, returning silently, possible vegetablization (way bad)");
}

TEST_F(RawPrintJobsTest, EveryFailedStepUnwindsWhatWasTakenInReverse) {
  struct Case {
    Step failing;
    std::string line;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {Step::StartDoc,
       "StartDocPrinter() failed",
       {Step::OpenPrinter, Step::QueryStatus, Step::StartDoc, Step::ClosePrinter}},
      {Step::StartPage,
       "StartPagePrinter() failed",
       {Step::OpenPrinter, Step::QueryStatus, Step::StartDoc, Step::StartPage, Step::EndDoc, Step::ClosePrinter}},
      {Step::Write,
       "WritePrinter() failed",
       {Step::OpenPrinter, Step::QueryStatus, Step::StartDoc, Step::StartPage, Step::Write, Step::EndPage, Step::EndDoc,
        Step::ClosePrinter}},
      {Step::EndPage,
       "EndPagePrinter() failed",
       {Step::OpenPrinter, Step::QueryStatus, Step::StartDoc, Step::StartPage, Step::Write, Step::EndPage, Step::EndDoc,
        Step::ClosePrinter}},
      {Step::EndDoc,
       "EndDocPrinter() failed",
       {Step::OpenPrinter, Step::QueryStatus, Step::StartDoc, Step::StartPage, Step::Write, Step::EndPage, Step::EndDoc,
        Step::ClosePrinter}},
  };
  for (const Case& c : cases) {
    FakePlatform local;
    local.spooler.SetPrinters({"Brivora"});
    local.spooler.FailAt(c.failing);
    CDownloaderApp localApp(local.services, {"downloader"});
    localApp.InitInstance();
    const uint8_t data[] = {1, 2, 3};
    EXPECT_FALSE(localApp.RawDataToPrinter("Brivora", data, 3, "Corvane Printer Update")) << c.line;
    EXPECT_THAT(local.spooler.Steps(), ElementsAreArray(c.steps)) << c.line;
    EXPECT_THAT(local.LogLines(), Contains("Downloader - RawDataToPrinter: " + c.line));
    // After a failed page end the document is still ended, as the spooler
    // wants; every earlier failure leaves no job.
    if (c.failing != Step::EndPage) {
      EXPECT_TRUE(local.spooler.FinishedJobs().empty()) << c.line;
    }
    EXPECT_EQ(local.spooler.OpenPrinterCount(), 0u);
  }
}

TEST_F(RawPrintJobsTest, FewerBytesAcceptedIsAFailure) {
  fake.spooler.AcceptAtMost(2);
  const uint8_t data[] = {1, 2, 3};
  EXPECT_FALSE(app.RawDataToPrinter("Brivora", data, 3, "Test Page"));
  EXPECT_THAT(fake.LogLines().back(), HasSubstr("Count and Written mismatch"));
}

TEST_F(RawPrintJobsTest, FullPathReplacesOnlyTheProgramsOwnName) {
  struct Case {
    std::string executable, name, expected;
  };
  const Case cases[] = {
      {"/opt/downloader/bin/downloader", "fw/a.rfu", "/opt/downloader/bin/fw/a.rfu"},
      {"/srv/downloader-downloader/downloader", "page.prn", "/srv/downloader-downloader/page.prn"},
      {"/opt/tool/downloader", "", "/opt/tool/"},
      {"/" + std::string(300, 'x') + "/downloader", "a", ""},
      {"", "a", ""},
  };
  for (const Case& c : cases) {
    fake.system.executablePath = c.executable;
    EXPECT_EQ(app.GetFullFilePath(c.name), c.expected) << c.executable.substr(0, 40);
  }
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - GetFullFilePath - GetModuleFileName failure."));
}

TEST_F(RawPrintJobsTest, ReadFileWithAllocWantsItsOutParameters) {
  uint32_t size = 0;
  ByteStream block;
  EXPECT_FALSE(app.ReadFileWithAlloc(Path(File("a", "abc")), nullptr, &block));
  EXPECT_FALSE(app.ReadFileWithAlloc(Path("a"), &size, nullptr));
  EXPECT_TRUE(app.ReadFileWithAlloc(Path("a"), &size, &block));
  EXPECT_EQ(size, 3u);
  EXPECT_FALSE(app.ReadFileWithAlloc(folder.string(), &size, &block));  // a folder is no file
}

TEST_F(RawPrintJobsTest, AFileThatChangesSizeWhileReadIsNotSent) {
  // Files of the kernel whose measured size is not what they hold: what the
  // reader sees of a file that shrinks, or grows (an installer still copying
  // it), between measuring and reading.
  struct Case {
    const char* path;
    const char* line;
  };
  const Case cases[] = {
      {"/sys/devices/system/cpu/online", "Downloader - ReadFileWithAlloc: ReadFile() failed"},  // 4096 measured
      {"/proc/self/cmdline",  // 0 measured
       "Downloader - ReadFileWithAlloc: file /proc/self/cmdline grew while it was read, not sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (!std::filesystem::exists(c.path)) continue;  // a machine without that file system
    uint32_t size = 0;
    ByteStream block;
    EXPECT_FALSE(app.ReadFileWithAlloc(c.path, &size, &block));
    EXPECT_THAT(fake.LogLines(), Contains(c.line));
  }
}

}  // namespace
