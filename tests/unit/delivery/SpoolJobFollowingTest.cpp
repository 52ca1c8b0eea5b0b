// What becomes of a job after its hand-over: the spooler's word on it and its
// queue, read under the virtual clock, decides between delivered and failed,
// and a failed job never stays in the queue.
#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DeliveryFixture.h"
#include "delivery/SpoolJobWatch.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using platform::SpoolStatus;
using Step = platform::RecordingSpooler::Step;

namespace {

using Queue = SpoolStatus::Queue;
using Job = SpoolStatus::Job;

SpoolStatus Status(Queue queue, Job job, std::vector<std::string> queueReasons = {}, std::string jobMessage = {},
                   std::vector<std::string> jobReasons = {}) {
  SpoolStatus status;
  status.queue = queue;
  status.queueReasons = std::move(queueReasons);
  status.job = job;
  status.jobMessage = std::move(jobMessage);
  status.jobReasons = std::move(jobReasons);
  return status;
}

// The spooler's answers for phases of the follow, each given for as long as
// it lasts (in the follow's own reading rhythm); the last stays. The first
// answer is the queue's before anything is sent.
struct Phase {
  SpoolStatus status;
  uint32_t ms;
};
std::vector<SpoolStatus> Answers(const SpoolStatus& before, const std::vector<Phase>& phases) {
  std::vector<SpoolStatus> answers{before};
  uint32_t elapsed = 0;
  for (const Phase& phase : phases) {
    const uint32_t end = elapsed + phase.ms;
    do {
      answers.push_back(phase.status);
      elapsed += SpoolJobWatch::PollIntervalMs(elapsed);
    } while (elapsed < end);
  }
  return answers;
}

const SpoolStatus kIdle = Status(Queue::Idle, Job::None);

struct FollowCase {
  const char* name;
  SpoolStatus before;
  std::vector<Phase> phases;
  bool delivered;
  std::string logged;      // a line of the log contains it
  uint32_t leastMs = 0;    // the follow took at least this long (virtual time)
  bool sent = true;        // the job reached the spooler at all
};

class SpoolJobFollowingTest : public DeliveryFixture, public ::testing::WithParamInterface<FollowCase> {
 protected:
  SpoolJobFollowingTest() { fake.spooler.SetPrinters({"Brivora"}); }
};

TEST_P(SpoolJobFollowingTest, TheSpoolersWordDecides) {
  const FollowCase& c = GetParam();
  fake.spooler.AnswerStatus(Answers(c.before, c.phases));
  const uint32_t start = fake.loop.TickCount();
  const uint8_t data[] = {'@', 'P', 'J', 'L'};
  EXPECT_EQ(app.RawDataToPrinter("Brivora", data, sizeof(data), "Corvane Printer Update"), c.delivered);
  EXPECT_GE(fake.loop.TickCount() - start, c.leastMs);
  EXPECT_THAT(fake.LogLines(), Contains(HasSubstr(c.logged)));
  ASSERT_EQ(fake.spooler.FinishedJobs().size(), c.sent ? 1u : 0u);
  if (c.sent) {
    // A failed job is cancelled, so that it cannot print some day later.
    EXPECT_EQ(fake.spooler.FinishedJobs()[0].cancelled, !c.delivered);
  }
  EXPECT_EQ(fake.spooler.OpenPrinterCount(), 0u);
  if (c.delivered) {
    EXPECT_THAT(fake.LogLines(), Not(Contains(HasSubstr("failed"))));
  }
}

const FollowCase kFollowCases[] = {
    {"CompletedAtOnce", kIdle, {{Status(Queue::Idle, Job::Completed), 0}}, true, "[queue idle; job completed]"},
    {"PrintedAfterWaitingBehindAnotherJobForTwentyMinutes",
     kIdle,
     {{Status(Queue::Processing, Job::Pending), 20 * 60 * 1000},
      {Status(Queue::Processing, Job::Processing), 5000},
      {Status(Queue::Idle, Job::Completed), 0}},
     true,
     "job completed",
     20 * 60 * 1000},
    {"AStoppedQueueGetsNothing",
     Status(Queue::Stopped, Job::None, {"paused"}),
     {},
     false,
     "Downloader - RawDataToPrinter: the queue takes no job now [queue stopped (paused)]",
     0,
     false},
    {"AQueueStoppedByItsFailingBackend",
     kIdle,
     {{Status(Queue::Processing, Job::Processing), 3000},
      {Status(Queue::Stopped, Job::Pending, {"paused"}, "", {"printer-stopped"}), 0}},
     false,
     "the printer did not take the job [queue stopped (paused); job pending (printer-stopped)]"},
    {"AHeldJob", kIdle, {{Status(Queue::Idle, Job::Held, {}, "", {"job-hold-until-specified"}), 0}}, false,
     "[job held (job-hold-until-specified)]"},
    {"AnAbortedJob", kIdle,
     {{Status(Queue::Idle, Job::Aborted, {}, "The printer is not responding.", {"aborted-by-system"}), 0}}, false,
     "[job aborted (aborted-by-system): The printer is not responding.]"},
    {"ACancelledJob", kIdle, {{Status(Queue::Idle, Job::Cancelled, {}, "", {"job-canceled-by-user"}), 0}}, false,
     "[job cancelled (job-canceled-by-user)]"},
    {"ADocumentThePrinterRefused",
     kIdle,
     {{Status(Queue::Idle, Job::Completed, {}, "Unable to add document to print job.", {"processing-to-stop-point"}),
       0}},
     false,
     "[completed with errors: job completed (processing-to-stop-point): Unable to add document to print job.]"},
    {"ACompletedJobWithErrors", kIdle,
     {{Status(Queue::Idle, Job::Completed, {}, "", {"job-completed-with-errors"}), 0}}, false,
     "completed with errors: job completed (job-completed-with-errors)"},
    {"APrinterThatCannotBeFound",
     kIdle,
     {{Status(Queue::Processing, Job::Processing, {}, "Unable to locate printer.", {"job-printing"}), 0}},
     false,
     "the job did not finish printing within 61 s",
     61 * 1000},
    {"ABackendThatKeepsFailingToConnect",
     kIdle,
     {{Status(Queue::Processing, Job::Processing, {"connecting-to-device"}), 0}},
     false,
     "the printer kept failing for 60 s: queue printing (connecting-to-device)",
     60 * 1000},
    {"APrinterOfflineForAWhileThatComesBack",
     kIdle,
     {{Status(Queue::Processing, Job::Pending, {"offline-report"}), 40 * 1000},
      {Status(Queue::Processing, Job::Processing), 2000},
      {Status(Queue::Idle, Job::Completed), 0}},
     true,
     "job completed"},
    {"AJobTheQueueNeverStarts",
     kIdle,
     {{Status(Queue::Idle, Job::Pending, {}, "", {"job-incoming"}), 0}},
     false,
     "the queue did not start the job within 60 s",
     60 * 1000},
    {"AQueueBusyWithOtherJobsForHalfAnHour",
     kIdle,
     {{Status(Queue::Processing, Job::Pending), 0}},
     false,
     "the job did not end within 30 minutes",
     30 * 60 * 1000},
    {"ASpoolerThatDoesNotFollowJobs", kIdle, {{kIdle, 0}}, true, "Downloader: RawDataToPrinter()"},
};

INSTANTIATE_TEST_SUITE_P(Readings, SpoolJobFollowingTest, ::testing::ValuesIn(kFollowCases),
                         [](const ::testing::TestParamInfo<FollowCase>& info) { return info.param.name; });

class SpoolJobCancelTest : public DeliveryFixture {
 protected:
  SpoolJobCancelTest() { fake.spooler.SetPrinters({"Brivora"}); }
};

TEST_F(SpoolJobCancelTest, ACancelThatFailsIsLogged) {
  fake.spooler.AnswerStatus({kIdle, Status(Queue::Idle, Job::Held)});
  fake.spooler.FailAt(Step::CancelHandedOverJob, 0x0503, "Cannot reconnect to the print scheduler");
  const uint8_t data[] = {1};
  EXPECT_FALSE(app.RawDataToPrinter("Brivora", data, 1, "Test Page"));
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader - RawDataToPrinter: the job could not be cancelled: 1283 (Cannot reconnect to the "
                       "print scheduler)"));
}

TEST_F(SpoolJobCancelTest, AJobGivenUpThatCouldNotBeCancelledIsLoggedWhenThePrinterIsReleased) {
  fake.spooler.FailAt(Step::Write);
  fake.spooler.FailAt(Step::ClosePrinter, 0x0503, "the job 7 could not be cancelled: Cannot reconnect");
  const uint8_t data[] = {1};
  EXPECT_FALSE(app.RawDataToPrinter("Brivora", data, 1, "Test Page"));
  const auto lines = fake.LogLines();
  EXPECT_THAT(lines, Contains("Downloader - RawDataToPrinter: ClosePrinter() failed"));
  EXPECT_THAT(lines, Contains("Downloader - RawDataToPrinter: spooler says 1283 (the job 7 could not be cancelled: "
                              "Cannot reconnect)"));
}

TEST_F(SpoolJobCancelTest, ASpoolerThatCannotSayHowItsQueueIsGetsNothing) {
  fake.spooler.FailAt(Step::QueryStatus, 0x0503, "Cannot connect to the print scheduler");
  const uint8_t data[] = {1};
  EXPECT_FALSE(app.RawDataToPrinter("Brivora", data, 1, "Test Page"));
  EXPECT_THAT(fake.LogLines(), Contains("Downloader - RawDataToPrinter: StartDocPrinter() failed"));
  EXPECT_THAT(fake.LogLines(),
              Contains("Downloader - RawDataToPrinter: spooler says 1283 (Cannot connect to the print scheduler)"));
  EXPECT_TRUE(fake.spooler.FinishedJobs().empty());
}

TEST(SpoolJobWatchTest, TheFirstReadingsComeQuicklyAndLaterOnesSeldom) {
  EXPECT_EQ(SpoolJobWatch::PollIntervalMs(0), 10u);
  EXPECT_EQ(SpoolJobWatch::PollIntervalMs(5000), 100u);
  EXPECT_EQ(SpoolJobWatch::PollIntervalMs(10 * 60 * 1000), 1000u);
}

TEST(SpoolJobWatchTest, TheLimitForPrintingGrowsWithTheJob) {
  SpoolJobWatch big(320u << 20);
  const SpoolStatus printing = Status(Queue::Processing, Job::Processing);
  EXPECT_EQ(big.Judge(printing, 0), SpoolJobWatch::Verdict::Waiting);
  EXPECT_EQ(big.Judge(printing, 379 * 1000), SpoolJobWatch::Verdict::Waiting);
  EXPECT_EQ(big.Judge(printing, 380 * 1000), SpoolJobWatch::Verdict::Failed);
}

}  // namespace
