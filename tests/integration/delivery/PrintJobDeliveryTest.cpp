// Files beside the program sent as RAW jobs through the real CUPS client: what
// arrives at the printer's port, and what stays in the queue when a job fails.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "CupsDeliveryFixture.h"

namespace {

using test_support::CupsJobState;
using test_support::PrivateCups;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::SizeIs;

constexpr const char* kGivenUp =
    "Downloader Failed to send data to printer, returning silently, possible vegetablization (way bad)";

class PrintJobSizeTest : public CupsDeliveryFixture, public ::testing::WithParamInterface<std::size_t> {};

// Around the spooler's 64 KiB write pieces and the 32-bit word, and a file of
// several megabytes.
TEST_P(PrintJobSizeTest, TheFileArrivesByteForByte) {
  const Bytes data = RandomBytes(GetParam());
  ASSERT_TRUE(app.SendPrintJob(kQueue, File("update.rfu", data), IO_NETWORK, kUpdateDocument));

  const std::optional<Bytes> received = OnlyDelivery();
  ASSERT_TRUE(received);
  ASSERT_EQ(received->size(), data.size());
  EXPECT_TRUE(*received == data);
  EXPECT_THAT(JobsWhenIdle(),
              ElementsAre(AllOf(JobIs(CupsJobState::Completed), ::testing::Field(&test_support::CupsJob::title,
                                                                                 kUpdateDocument))));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PrintJobSizeTest,
                         ::testing::Values(1, 3, 4, 65535, 65536, 65537, 3 * 1024 * 1024 + 5),
                         [](const auto& info) { return std::to_string(info.param) + "Bytes"; });

// An empty file prints or programs nothing: it is a failed send, the
// scheduler never sees a job, and the queue stays open for the next one.
TEST_F(CupsDeliveryFixture, AnEmptyFileIsAFailedSendAndMakesNoJob) {
  EXPECT_FALSE(app.SendPrintJob(kQueue, File("empty.prn", {}), IO_NETWORK, "Test Page"));
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(listener.ReceivedCount(), 0u);

  const Bytes next = RandomBytes(1000, 2);
  ASSERT_TRUE(app.SendPrintJob(kQueue, File("next.prn", next), IO_NETWORK, "Test Page"));
  const std::optional<Bytes> received = OnlyDelivery();
  ASSERT_TRUE(received);
  EXPECT_TRUE(*received == next);
}

// A job of no data handed to the spooler directly: the scheduler takes no
// empty document, so the job is cancelled rather than left held.
TEST_F(CupsDeliveryFixture, NoDataIsAJobCancelledNotHeld) {
  ASSERT_TRUE(app.RawDataToPrinter(kQueue, nullptr, 0, "Test Page"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - RawDataToPrinter: no data, nothing sent to the printer; the "
                                        "empty job was cancelled"));
  EXPECT_THAT(Jobs(), ElementsAre(JobIs(CupsJobState::Canceled)));
  EXPECT_EQ(listener.ReceivedCount(), 0u);
}

// A job that cannot be delivered: SendPrintJob says so, the step that failed
// is in the log, and no job is left held or pending in the scheduler.
struct FailureCase {
  const char* name;
  std::optional<std::size_t> limitRequestBody;  // the scheduler refuses larger documents
  bool queueRejectsJobs;
  const char* printer;
  std::size_t fileSize;
  const char* failedStep;
  std::size_t jobsCreated;  // in the scheduler before the failure
};

const FailureCase kFailures[] = {
    {"UnknownPrinter", std::nullopt, false, "Nobody", 10, "OpenPrinter", 0},
    {"QueueRejectsJobs", std::nullopt, true, kQueue, 10, "StartDocPrinter", 0},
    {"SchedulerRefusesTheData", 100000, false, kQueue, 4 * 1024 * 1024, "WritePrinter", 1},
};

class PrintJobFailureTest : public CupsDeliveryFixture, public ::testing::WithParamInterface<FailureCase> {
 protected:
  PrintJobFailureTest() : CupsDeliveryFixture(PrivateCups::Options{.limitRequestBody = GetParam().limitRequestBody}) {}
};

TEST_P(PrintJobFailureTest, FailsAndLeavesNoJobInTheQueue) {
  const FailureCase& c = GetParam();
  if (c.queueRejectsJobs) {
    ASSERT_TRUE(cups.RejectJobs(kQueue)) << cups.Error();
  }

  EXPECT_FALSE(app.SendPrintJob(c.printer, File("update.rfu", RandomBytes(c.fileSize)), IO_NETWORK, kUpdateDocument));

  EXPECT_THAT(fake.LogLines(), Contains("Downloader - RawDataToPrinter: " + std::string(c.failedStep) + "() failed"));
  EXPECT_EQ(fake.LogLines().back(), kGivenUp);
  EXPECT_THAT(Jobs(), AllOf(SizeIs(c.jobsCreated), Each(JobIs(CupsJobState::Canceled))));
  EXPECT_EQ(listener.ReceivedCount(), 0u);

  // The queue is not blocked by what went wrong: a small job still goes out.
  if (!c.queueRejectsJobs) {
    const Bytes next = RandomBytes(1000, 1);
    ASSERT_TRUE(app.SendPrintJob(kQueue, File("next.prn", next), IO_NETWORK, "Test Page"));
    const std::optional<Bytes> received = OnlyDelivery();
    ASSERT_TRUE(received);
    EXPECT_TRUE(*received == next);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintJobFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });


// A file that an installer changes while it is being sent: the change is
// found once the last byte went to the spooler, the job is cancelled before
// its document is ended, and the printer gets none of it.
struct ChangeCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> change;
  const char* line;  // after "Downloader - ReadFileWithAlloc: "
};

const ChangeCase kChanges[] = {
    {"TruncatedToNothing", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 0); },
     "ReadFile() failed"},
    {"TruncatedToHalf",
     [](const std::filesystem::path& file) { std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2); },
     "ReadFile() failed"},
    {"Grown", [](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary | std::ios::app) << "more"; },
     "file @ grew while it was read, not sent"},
    {"OverwrittenInPlace",
     [](const std::filesystem::path& file) {
       std::fstream stream(file, std::ios::binary | std::ios::in | std::ios::out);
       stream.seekp(2 * 1024 * 1024);
       stream << "patched";
     },
     "file @ changed while it was read, not sent"},
};

class ChangingFileTest : public CupsDeliveryFixture, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangingFileTest, IsCancelledAndThePrinterGetsNothing) {
  const ChangeCase& c = GetParam();
  const std::filesystem::path file = Path(File("update.rfu", RandomBytes(3 * 1024 * 1024 + 5)));
  // Written long ago, so that a change now always gives it another time.
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  interfering.AtNextWrite([&] { c.change(file); });

  EXPECT_FALSE(app.SendPrintJob(kQueue, "update.rfu", IO_NETWORK, kUpdateDocument));

  std::string line = std::string("Downloader - ReadFileWithAlloc: ") + c.line;
  if (const std::size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, file.string());
  EXPECT_THAT(fake.LogLines(), Contains(line));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - RawDataToPrinter: the job was cancelled, the printer gets none of it"));
  EXPECT_EQ(fake.LogLines().back(), kGivenUp);
  EXPECT_THAT(JobsWhenIdle(), ElementsAre(JobIs(CupsJobState::Canceled)));
  EXPECT_EQ(listener.ReceivedCount(), 0u);

  ExpectTheNextJobArrives(3);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangingFileTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
