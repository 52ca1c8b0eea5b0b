// Files and bytes to the spooler, and the unwinding of every failed step.
#include <gmock/gmock.h>

#include <filesystem>

#include "DeliveryFixture.h"
#include "tests/support/platform/system/WatchedFifo.h"

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Step = platform::RecordingSpooler::Step;

namespace {

// Sends files and byte blocks through the app to a recording spooler, which keeps the sequence of
// calls and the jobs that were completed. The tests compare both, since a job can fail and still
// have to close what it opened. One printer is known, and its name is the one that succeeds below.
class RawPrintJobsTest : public DeliveryFixture {
 protected:
  RawPrintJobsTest() { fake.spooler.SetPrinters({"Brivora"}); }
};

TEST_F(RawPrintJobsTest, AFileArrivesWhole) {
  std::string bytes(300000, '\0');
  // Since 7 and 256 share no factor, each run of 256 bytes holds every byte value once. Zeros,
  // line ends and control bytes are therefore all in the file, and any text handling or stop at a
  // zero on the way would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(app.SendPrintJob("Brivora", File("page.prn", bytes), IO_NETWORK, "Test Page"));
  ASSERT_EQ(fake.spooler.FinishedJobs().size(), 1u);
  const auto& job = fake.spooler.FinishedJobs()[0];
  EXPECT_EQ(std::string(job.data.begin(), job.data.end()), bytes);
  EXPECT_EQ(job.documentName, "Test Page");
  // A printer handle left open would not spoil the job itself, so it is counted separately.
  EXPECT_EQ(fake.spooler.OpenPrinterCount(), 0u);
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - SendPrintJob - Using file (full path) [" + Path("page.prn") + "]"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - SendPrintJob - eIoType [1] Document Name [Test Page]"));
}

// Firmware, a localization or a page of no bytes programs or prints
// nothing: it is not handed to the spooler, and the send fails.
TEST_F(RawPrintJobsTest, AnEmptyFileIsNotSent) {
  for (const std::string name : {"empty.rfu", "empty.prn"}) {
    EXPECT_FALSE(app.SendPrintJob("Brivora", File(name, ""), IO_NETWORK, "Test Page")) << name;
    EXPECT_TRUE(fake.spooler.Calls().empty()) << name;
    EXPECT_EQ(fake.LogLines().back(),
              "Downloader - SendPrintJob - File [" + Path(name) + "] is empty: nothing to send to the printer, exiting.");
  }
  // With data it goes as any file.
  EXPECT_TRUE(app.SendPrintJob("Brivora", File("fw.rfu", "x"), IO_NETWORK, "Corvane Printer Update"));
  EXPECT_EQ(fake.spooler.FinishedJobs().size(), 1u);
}

// Names that stand for no regular file: refused at once, never waited on,
// each with what it is in the log.
struct NoFileCase {
  const char* name;
  const char* what;  // "@fifo", "@folder" or an absolute path
  const char* line;
};

const NoFileCase kNoFileCases[] = {
    {"Fifo", "@fifo", "is not a regular file (a FIFO, a device or a socket)"},
    {"Folder", "@folder", "is a folder, not a file"},
    {"Device", "/dev/zero", "is not a regular file (a FIFO, a device or a socket)"},
};

class NoFileTest : public DeliveryFixture, public ::testing::WithParamInterface<NoFileCase> {
 protected:
  NoFileTest() { fake.spooler.SetPrinters({"Brivora"}); }
};

TEST_P(NoFileTest, IsRefusedAtOnceAndNamed) {
  const NoFileCase& c = GetParam();
  std::unique_ptr<WatchedFifo> fifo;
  std::string name = c.what;
  if (name != "@folder" && !WatchedFifo::kAvailable) GTEST_SKIP() << "no FIFOs or devices on this system";
  if (name == "@fifo") {
    fifo = std::make_unique<WatchedFifo>(folder / "page.prn");
    ASSERT_TRUE(fifo->Made());
  } else if (name == "@folder") {
    std::filesystem::create_directory(folder / "page.prn");
  } else {
    std::filesystem::create_symlink(name, folder / "page.prn");
  }
  EXPECT_FALSE(app.SendPrintJob("Brivora", "page.prn", IO_NETWORK, "Test Page"));
  EXPECT_TRUE(fake.spooler.Calls().empty());
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - ReadFileWithAlloc: CreateFile() (open existing) failed"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - ReadFileWithAlloc: [" + Path("page.prn") + "] " + c.line));
  EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("too large"))));
  if (fifo) {
    EXPECT_FALSE(fifo->Released()) << "the read waited for a writer of the FIFO";
  }

  // The firmware's datecode is not looked for in it either.
  std::string datecode;
  EXPECT_FALSE(app.ReadDateCodeFromRFUFile("page.prn", datecode));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader- ReadDateCodeFromRFUFile - [" + Path("page.prn") + "] " + c.line));
  if (fifo) {
    EXPECT_FALSE(fifo->Released()) << "the datecode reader waited for a writer of the FIFO";
  }
}

INSTANTIATE_TEST_SUITE_P(Names, NoFileTest, ::testing::ValuesIn(kNoFileCases),
                         [](const ::testing::TestParamInfo<NoFileCase>& info) { return info.param.name; });

TEST_F(RawPrintJobsTest, FileConnectionSendsNothingAndReadsNothing) {
  // Neither the printer nor the file exists, so true can only mean that the connection kind is
  // checked before either is touched.
  EXPECT_TRUE(app.SendPrintJob("Nobody", "missing.prn", IO_FILE, "Test Page"));
  EXPECT_TRUE(fake.spooler.Calls().empty());
  EXPECT_EQ(fake.LogLines().back(), "Downloader - SendPrintJob - eIoType File. Return");
}

TEST_F(RawPrintJobsTest, MissingFileOrUnknownPrinter) {
  EXPECT_FALSE(app.SendPrintJob("Brivora", "missing.prn", IO_NETWORK, "Test Page"));
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader - SendPrintJob - Failed to find or read file [" + Path("missing.prn") + "], exiting."));
  // The file is read before the printer is opened, so a missing file leaves no trace in the
  // spooler.
  EXPECT_TRUE(fake.spooler.Calls().empty());

  // The file exists this time and the name differs only in case from the known printer, so the
  // failure comes from opening the printer.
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
  // The write itself reports success here but takes only 2 of the 3 bytes. The count has to be
  // compared as well, or a truncated job would pass as sent.
  fake.spooler.AcceptAtMost(2);
  const uint8_t data[] = {1, 2, 3};
  EXPECT_FALSE(app.RawDataToPrinter("Brivora", data, 3, "Test Page"));
  EXPECT_THAT(fake.LogLines().back(), HasSubstr("Count and Written mismatch"));
}

// A file goes in pieces: one the spooler takes only in part leaves a job
// that must not print, so its document is never ended and the job is
// cancelled as the printer is released.
TEST_F(RawPrintJobsTest, AFileThatTheSpoolerTakesOnlyInPartIsCancelled) {
  fake.spooler.AcceptAtMost(2);
  EXPECT_FALSE(app.SendPrintJob("Brivora", File("page.prn", "abc"), IO_NETWORK, "Test Page"));
  EXPECT_THAT(fake.spooler.Steps(),
              ElementsAreArray({Step::OpenPrinter, Step::QueryStatus, Step::StartDoc, Step::StartPage, Step::Write,
                                Step::ClosePrinter}));
  EXPECT_TRUE(fake.spooler.FinishedJobs().empty());
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - RawDataToPrinter: Count and Written mismatch"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - RawDataToPrinter: the job was cancelled, the printer gets none of it"));
}

TEST_F(RawPrintJobsTest, FullPathReplacesOnlyTheProgramsOwnName) {
  struct Case {
    std::string executable, name, expected;
  };
  // Only the last path component is replaced: the second case has the program's name twice in its
  // folder, and that folder must survive. An empty name gives the folder with its closing slash.
  // An over-long or empty program path gives an empty result instead of a cut one.
  const Case cases[] = {
      {"/opt/downloader/bin/downloader", "fw/a.rfu", "/opt/downloader/bin/fw/a.rfu"},
      {"/srv/downloader-downloader/downloader", "page.prn", "/srv/downloader-downloader/page.prn"},
      {"/opt/tool/downloader", "", "/opt/tool/"},
      {"/" + std::string(300, 'x') + "/downloader", "a", ""},
      {"", "a", ""},
  };
  for (const Case& c : cases) {
    // Changed after the app was built, so the path has to be asked for on each call and not
    // remembered.
    fake.system.executablePath = c.executable;
    EXPECT_EQ(app.GetFullFilePath(c.name), c.expected) << c.executable.substr(0, 40);
  }
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - GetFullFilePath - GetModuleFileName failure."));
}

TEST_F(RawPrintJobsTest, ReadFileWithAllocWantsItsOutParameters) {
  uint32_t size = 0;
  ByteStream block;
  EXPECT_FALSE(app.ReadFileWithAlloc(Path(File("a", "abc")), nullptr, &block));
  // The file was created by the line above, so the missing block pointer is the only reason left
  // to fail.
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
    // A size that is too large ends in a short read, and a size of 0 is caught because more bytes
    // follow. The measured size alone is therefore never taken as the file's length.
    EXPECT_FALSE(app.ReadFileWithAlloc(c.path, &size, &block));
    EXPECT_THAT(fake.LogLines(), Contains(c.line));
  }
}

}  // namespace
