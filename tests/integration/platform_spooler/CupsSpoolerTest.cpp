// CupsSpooler against a private CUPS scheduler whose raw queues print to a
// listener in the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <cups/cups.h>

#include "platform/spooler/CupsHandles.h"
#include "platform/spooler/CupsSpooler.h"
#include "tests/support/cups/PrivateCups.h"
#include "tests/support/cups/RawListener.h"
#include "tests/support/cups/ScopedCupsServer.h"

namespace {

using platform::CupsSpooler;
using platform::SpoolHandle;
using test_support::CupsJob;
using test_support::CupsJobState;
using test_support::PrivateCups;
using test_support::RawListener;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

using Bytes = std::vector<uint8_t>;

// SetUp adds the queue of this name for each CupsSpoolerTest. OpenPrinterWantsTheExactName tries
// close variants of it, so a new name here needs new variants there.
constexpr const char* kQueue = "Brivora";
constexpr const char* kDocument = "Corvane Printer Update";

// The 30 seconds count from the call, so each wait gets its own. A polling loop has to keep one
// result instead of calling this again on each turn, or it would never run out.
std::chrono::steady_clock::time_point Deadline() { return std::chrono::steady_clock::now() + std::chrono::seconds(30); }

// The size is also the seed: one size gives the same bytes on every call. Two documents that a
// test must tell apart therefore need different sizes, such as 100000 and 100001 in
// PrintersOpenTogetherKeepTheirJobsApart.
Bytes RandomBytes(std::size_t size) {
  std::mt19937 generator(static_cast<unsigned>(size));
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes data(size);
  for (uint8_t& b : data) b = static_cast<uint8_t>(byte(generator));
  return data;
}

auto JobIs(CupsJobState state) { return Field(&CupsJob::state, state); }

// The steps of one raw job as the delivery code takes them, each checked.
void SendJob(CupsSpooler& spooler, const std::vector<Bytes>& writes, const std::string& queue = kQueue) {
  // A failed ASSERT leaves just this function, not the test that called it, so callers wrap the
  // call in ASSERT_NO_FATAL_FAILURE. Those macros also need a void return type.
  const SpoolHandle printer = spooler.OpenPrinter(queue);
  ASSERT_NE(printer, 0u) << spooler.LastErrorText();
  ASSERT_TRUE(spooler.StartDoc(printer, kDocument)) << spooler.LastErrorText();
  ASSERT_TRUE(spooler.StartPage(printer)) << spooler.LastErrorText();
  for (const Bytes& data : writes) {
    std::size_t written = 0;
    ASSERT_TRUE(spooler.Write(printer, data.data(), data.size(), written)) << spooler.LastErrorText();
    // Success has to mean that the whole block was taken: there is no loop here to send a
    // remainder.
    ASSERT_EQ(written, data.size());
  }
  ASSERT_TRUE(spooler.EndPage(printer)) << spooler.LastErrorText();
  ASSERT_TRUE(spooler.EndDoc(printer)) << spooler.LastErrorText();
  spooler.ClosePrinter(printer);
}

// Starts a private scheduler and a listener for each test and joins them with one raw queue, so a
// document sent through spooler_ ends up in listener_.Received(). As googletest builds a new
// fixture for each test, the job lists start empty and tests can name the exact jobs they expect.
class CupsSpoolerTest : public ::testing::Test {
 protected:
  explicit CupsSpoolerTest(const PrivateCups::Options& options = {}) : cups_(options) {}

  // Both servers are checked before the queue is added, because its URI comes from the listener. A
  // fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(cups_.Ok()) << cups_.Error();
    ASSERT_TRUE(listener_.Ok()) << listener_.Error();
    ASSERT_TRUE(cups_.AddRawQueue(kQueue, listener_.QueueUri())) << cups_.Error();
  }

  // The jobs of the queue as the scheduler sees them now.
  std::vector<CupsJob> Jobs() {
    // This method returns a value, so it can't use ASSERT. When the question fails, the EXPECT
    // marks the test as failed and the caller gets an empty list instead of reading an empty
    // optional.
    std::optional<std::vector<CupsJob>> jobs = cups_.Jobs(kQueue);
    EXPECT_TRUE(jobs) << cups_.Error();
    return jobs.value_or(std::vector<CupsJob>{});
  }
  // The jobs of the queue once the scheduler has nothing left to do.
  std::vector<CupsJob> JobsWhenIdle() {
    // After a timeout the list is still fetched, so the caller's matcher shows which state the
    // jobs were stuck in.
    EXPECT_TRUE(cups_.WaitUntilIdle(Deadline())) << cups_.Error();
    return Jobs();
  }

  // The order matters: members go in reverse, so the spooler is destroyed while the listener and
  // the scheduler it talks to still exist.
  PrivateCups cups_;
  RawListener listener_;
  CupsSpooler spooler_;
};

class CupsSpoolerSizeTest : public CupsSpoolerTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CupsSpoolerSizeTest, DeliversTheDocumentByteForByte) {
  const Bytes data = RandomBytes(GetParam());
  ASSERT_NO_FATAL_FAILURE(SendJob(spooler_, {data}));

  ASSERT_TRUE(listener_.WaitForConnections(1, Deadline()));
  const std::vector<Bytes> received = listener_.Received();
  ASSERT_EQ(received.size(), 1u);
  // The size gets a check of its own because the comparison below reports no more than true or
  // false. That one keeps the document's bytes out of the failure message.
  EXPECT_EQ(received[0].size(), data.size());
  EXPECT_TRUE(received[0] == data);
  // The listener can have all the bytes before the scheduler marks the job completed, hence the
  // wait for an idle scheduler.
  EXPECT_THAT(JobsWhenIdle(), ElementsAre(AllOf(JobIs(CupsJobState::Completed), Field(&CupsJob::title, kDocument))));
}

// One byte is the smallest document with data. 65535, 65536 and 65537 lie on both sides of 64 KiB,
// and 3 * 1024 * 1024 + 7 = 3145735 is a large size that is no multiple of it. The generator names
// the cases, for example 65536Bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, CupsSpoolerSizeTest,
                         ::testing::Values(1, 65535, 65536, 65537, 3 * 1024 * 1024 + 7),
                         [](const auto& info) { return std::to_string(info.param) + "Bytes"; });

TEST_F(CupsSpoolerTest, AQueueWithADriverPassesTheDocumentOnUnchanged) {
  // The driver has no filter: not even data that looks like PostScript or
  // text is converted.
  ASSERT_TRUE(cups_.AddRawQueue("Brivora-Driver", listener_.QueueUri(), "Corvane Brivora 500 PCL")) << cups_.Error();
  const std::string postScript = "%!PS-Adobe-3.0\n/Times-Roman findfont 12 scalefont setfont\nshowpage\n";
  Bytes data(postScript.begin(), postScript.end());
  const Bytes tail = RandomBytes(3 * 1024 * 1024 + 7);
  data.insert(data.end(), tail.begin(), tail.end());
  ASSERT_NO_FATAL_FAILURE(SendJob(spooler_, {data}, "Brivora-Driver"));

  ASSERT_TRUE(listener_.WaitForConnections(1, Deadline()));
  // The queue from SetUp prints to the same listener but gets no job here, so the first document
  // received is the one sent through the driver queue.
  EXPECT_TRUE(listener_.Received().at(0) == data);
}

// The writes add up to 10 + 70000 + 5 = 70015 bytes, with a block above 64 KiB between two tiny
// ones. Bytes lost, repeated or swapped at a seam would make the comparison fail.
TEST_F(CupsSpoolerTest, SeveralWritesArriveAsOneDocumentInOrder) {
  const std::vector<Bytes> writes{RandomBytes(10), RandomBytes(70000), RandomBytes(5)};
  ASSERT_NO_FATAL_FAILURE(SendJob(spooler_, writes));

  Bytes expected;
  for (const Bytes& data : writes) expected.insert(expected.end(), data.begin(), data.end());
  ASSERT_TRUE(listener_.WaitForConnections(1, Deadline()));
  EXPECT_TRUE(listener_.Received().at(0) == expected);
}

// Two jobs overlap on one spooler: half of the first, all of the second, then the rest of the
// first. The second also ends first. Data or job state shared between handles would mix the
// documents. StartPage and EndPage are left out, so the writes must work without them.
TEST_F(CupsSpoolerTest, PrintersOpenTogetherKeepTheirJobsApart) {
  ASSERT_TRUE(cups_.AddRawQueue("Second", listener_.QueueUri())) << cups_.Error();
  const SpoolHandle first = spooler_.OpenPrinter(kQueue);
  const SpoolHandle second = spooler_.OpenPrinter("Second");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  ASSERT_TRUE(spooler_.StartDoc(first, "first"));
  ASSERT_TRUE(spooler_.StartDoc(second, "second"));
  const Bytes a = RandomBytes(100000);
  const Bytes b = RandomBytes(100001);
  std::size_t written = 0;
  ASSERT_TRUE(spooler_.Write(first, a.data(), 50000, written));
  ASSERT_TRUE(spooler_.Write(second, b.data(), b.size(), written));
  ASSERT_TRUE(spooler_.Write(first, a.data() + 50000, a.size() - 50000, written));
  ASSERT_TRUE(spooler_.EndDoc(second)) << spooler_.LastErrorText();
  ASSERT_TRUE(spooler_.EndDoc(first)) << spooler_.LastErrorText();
  spooler_.ClosePrinter(first);
  spooler_.ClosePrinter(second);

  ASSERT_TRUE(listener_.WaitForConnections(2, Deadline()));
  // The two queues print independently, so either document may reach the listener first.
  EXPECT_THAT(listener_.Received(), UnorderedElementsAre(a, b));
}

TEST_F(CupsSpoolerTest, EnumeratePrintersListsTheQueues) {
  ASSERT_TRUE(cups_.AddRawQueue("Second-Queue", listener_.QueueUri())) << cups_.Error();
  // The entry put in beforehand must be gone after a success: the list is replaced, not extended.
  // After a failure it must stay, as the tests that start with "kept" check.
  std::vector<std::string> names{"left over"};
  ASSERT_TRUE(spooler_.EnumeratePrinters(names)) << spooler_.LastErrorText();
  EXPECT_THAT(names, UnorderedElementsAre(kQueue, "Second-Queue"));
}

TEST_F(CupsSpoolerTest, OpenPrinterWantsTheExactName) {
  EXPECT_NE(spooler_.OpenPrinter(kQueue), 0u) << spooler_.LastErrorText();
  // Wrong case, a missing last letter, a trailing blank, an unknown name and an empty one: none
  // may fall back to a similar or default queue.
  for (const std::string name : {"brivora", "BRIVORA", "Brivor", "Brivora ", "Unknown", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(spooler_.OpenPrinter(name), 0u);
    EXPECT_EQ(spooler_.LastErrorCode(), IPP_STATUS_ERROR_NOT_FOUND);
    EXPECT_THAT(spooler_.LastErrorText(), Not(IsEmpty()));
  }
}

TEST_F(CupsSpoolerTest, AJobWithoutDataIsCancelled) {
  const SpoolHandle printer = spooler_.OpenPrinter(kQueue);
  ASSERT_TRUE(spooler_.StartDoc(printer, kDocument)) << spooler_.LastErrorText();
  ASSERT_TRUE(spooler_.StartPage(printer));
  // Starts at 1 so that the 0 expected below proves that Write set it. A null pointer is accepted
  // here together with a size of 0.
  std::size_t written = 1;
  ASSERT_TRUE(spooler_.Write(printer, nullptr, 0, written));
  EXPECT_EQ(written, 0u);
  ASSERT_TRUE(spooler_.EndPage(printer));

  // Nothing to print is no failure; the job does not stay held either.
  EXPECT_TRUE(spooler_.EndDoc(printer)) << spooler_.LastErrorText();
  spooler_.ClosePrinter(printer);

  // Asked without waiting for the scheduler to go idle: the job must already be cancelled when
  // EndDoc has returned.
  EXPECT_THAT(Jobs(), ElementsAre(JobIs(CupsJobState::Canceled)));
  EXPECT_EQ(listener_.ReceivedCount(), 0u);
}

// A job dropped before EndDoc, either way, is cancelled with what it had.
enum class Abandon { ClosePrinter, DestroySpooler };

class CupsSpoolerAbandonTest : public CupsSpoolerTest, public ::testing::WithParamInterface<Abandon> {};

TEST_P(CupsSpoolerAbandonTest, LeavesNoJobInTheQueue) {
  {
    // A spooler of its own rather than the fixture's, because the block's end has to destroy it
    // before the checks. In the DestroySpooler case that destructor alone must cancel the job; in
    // the other, ClosePrinter has done so before.
    CupsSpooler spooler;
    const SpoolHandle printer = spooler.OpenPrinter(kQueue);
    ASSERT_TRUE(spooler.StartDoc(printer, kDocument)) << spooler.LastErrorText();
    const Bytes data = RandomBytes(200000);
    std::size_t written = 0;
    ASSERT_TRUE(spooler.Write(printer, data.data(), data.size(), written)) << spooler.LastErrorText();
    if (GetParam() == Abandon::ClosePrinter) spooler.ClosePrinter(printer);
  }
  EXPECT_THAT(Jobs(), ElementsAre(JobIs(CupsJobState::Canceled)));
  EXPECT_EQ(listener_.ReceivedCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, CupsSpoolerAbandonTest, ::testing::Values(Abandon::ClosePrinter, Abandon::DestroySpooler),
                         [](const auto& info) {
                           return info.param == Abandon::ClosePrinter ? "ClosePrinter" : "DestroySpooler";
                         });

// Opening a rejecting queue still works; the refusal comes with StartDoc. After it there is no job
// for StartPage to continue, and the scheduler's list stays empty, without even a cancelled entry.
TEST_F(CupsSpoolerTest, StartDocFailsWhenTheQueueRejectsJobs) {
  ASSERT_TRUE(cups_.RejectJobs(kQueue)) << cups_.Error();
  const SpoolHandle printer = spooler_.OpenPrinter(kQueue);
  ASSERT_NE(printer, 0u);

  EXPECT_FALSE(spooler_.StartDoc(printer, kDocument));
  EXPECT_NE(spooler_.LastErrorCode(), IPP_STATUS_OK);
  EXPECT_THAT(spooler_.LastErrorText(), Not(IsEmpty()));
  EXPECT_FALSE(spooler_.StartPage(printer));
  spooler_.ClosePrinter(printer);
  EXPECT_THAT(Jobs(), IsEmpty());
}

TEST_F(CupsSpoolerTest, StepsOnAnUnknownHandleFail) {
  // No printer has been opened on this spooler yet, so no handle it gave out can have this value.
  const SpoolHandle unknown = 4711;
  std::size_t written = 1;
  const uint8_t byte = 0;
  EXPECT_FALSE(spooler_.StartDoc(unknown, kDocument));
  EXPECT_FALSE(spooler_.StartPage(unknown));
  EXPECT_FALSE(spooler_.Write(unknown, &byte, 1, written));
  // A failed Write must reset the count too, so a caller never takes a stale number for bytes
  // sent.
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(spooler_.EndPage(unknown));
  EXPECT_FALSE(spooler_.EndDoc(unknown));
  spooler_.ClosePrinter(unknown);
  EXPECT_EQ(spooler_.LastErrorCode(), IPP_STATUS_ERROR_NOT_FOUND);

  const SpoolHandle printer = spooler_.OpenPrinter(kQueue);
  spooler_.ClosePrinter(printer);
  EXPECT_FALSE(spooler_.StartDoc(printer, kDocument)) << "a closed handle stays closed";
}

// A scheduler that refuses documents above 100 kB makes the writing fail.
class CupsSpoolerWriteFailureTest : public CupsSpoolerTest {
 protected:
  CupsSpoolerWriteFailureTest() : CupsSpoolerTest(PrivateCups::Options{.limitRequestBody = 100000}) {}
};

TEST_F(CupsSpoolerWriteFailureTest, AFailedWriteCancelsTheJob) {
  const SpoolHandle printer = spooler_.OpenPrinter(kQueue);
  ASSERT_TRUE(spooler_.StartDoc(printer, kDocument)) << spooler_.LastErrorText();
  ASSERT_TRUE(spooler_.StartPage(printer));
  // 4 MiB is 4194304 bytes, about 42 times the limit of 100000, so the refusal must show during
  // this Write and not first at EndDoc.
  const Bytes data = RandomBytes(4 * 1024 * 1024);
  std::size_t written = 0;

  EXPECT_FALSE(spooler_.Write(printer, data.data(), data.size(), written));
  EXPECT_LT(written, data.size());
  EXPECT_NE(spooler_.LastErrorCode(), IPP_STATUS_OK);
  EXPECT_FALSE(spooler_.Write(printer, data.data(), 1, written)) << "the job stays failed";
  // The page steps don't report the failure again; EndDoc does. A caller that skipped the result
  // of Write still learns there that the job was lost.
  EXPECT_TRUE(spooler_.EndPage(printer));
  EXPECT_FALSE(spooler_.EndDoc(printer));
  spooler_.ClosePrinter(printer);

  EXPECT_THAT(Jobs(), ElementsAre(JobIs(CupsJobState::Canceled)));
  EXPECT_EQ(listener_.ReceivedCount(), 0u);
}

// A scheduler that hangs (its process stopped, the socket still taking
// connections): every question fails after the reply limit instead of
// holding the program, and a job caught in the middle is not left behind.
class CupsSpoolerHungSchedulerTest : public CupsSpoolerTest {
 protected:
  void SetUp() override {
    CupsSpoolerTest::SetUp();
    // Shortened after the base SetUp, so starting the scheduler and adding the queue don't run
    // under the one-second limit. The setting belongs to no spooler object and would outlast the
    // test, which is why TearDown puts back 30000 ms.
    platform::cups::SetReplyTimeout(std::chrono::milliseconds(1000));
    std::ifstream(cups_.Folder() / "cupsd.pid") >> scheduler_;
    // If the file can't be read, the value stays 0. It must not reach kill, where 0 means the
    // test's own process group.
    ASSERT_GT(scheduler_, 0);
  }
  void TearDown() override {
    // Comes first, since a stopped process doesn't act on an ordinary termination signal until it
    // is continued, and cups_ is destroyed after TearDown. A test may have resumed it already:
    // continuing a running process does no harm.
    Resume();
    platform::cups::SetReplyTimeout(std::chrono::milliseconds(30000));
  }
  void Hang() { ASSERT_EQ(::kill(scheduler_, SIGSTOP), 0); }
  void Resume() {
    if (scheduler_ > 0) ::kill(scheduler_, SIGCONT);
  }

  pid_t scheduler_ = 0;
};

TEST_F(CupsSpoolerHungSchedulerTest, QuestionsFailAtTheReplyLimit) {
  Hang();
  std::vector<std::string> names{"kept"};
  EXPECT_FALSE(spooler_.EnumeratePrinters(names));
  EXPECT_THAT(names, ElementsAre("kept"));
  // The 1000 ms in the text is the limit set in SetUp; change both together.
  EXPECT_THAT(spooler_.LastErrorText(), ::testing::HasSubstr("did not answer within 1000 ms"));
  EXPECT_EQ(spooler_.OpenPrinter(kQueue), 0u);
}

TEST_F(CupsSpoolerHungSchedulerTest, AJobCaughtInTheMiddleIsCancelledOnceTheSchedulerIsBack) {
  const SpoolHandle printer = spooler_.OpenPrinter(kQueue);
  ASSERT_TRUE(spooler_.StartDoc(printer, kDocument)) << spooler_.LastErrorText();
  ASSERT_TRUE(spooler_.StartPage(printer));
  Hang();
  const Bytes data = RandomBytes(16 * 1024 * 1024);  // far more than the socket holds
  std::size_t written = 0;
  EXPECT_FALSE(spooler_.Write(printer, data.data(), data.size(), written));
  EXPECT_LT(written, data.size());
  // The scheduler has to run again before EndDoc and ClosePrinter, or a request to cancel the job
  // would get no answer either.
  Resume();
  EXPECT_TRUE(spooler_.EndPage(printer));
  EXPECT_FALSE(spooler_.EndDoc(printer));
  spooler_.ClosePrinter(printer);

  // Unlike the other cancelling tests, this one waits for idle, because the resumed scheduler may
  // still have requests from the hang to work through.
  EXPECT_THAT(JobsWhenIdle(), ElementsAre(JobIs(CupsJobState::Canceled)));
  EXPECT_EQ(listener_.ReceivedCount(), 0u);
}

TEST(CupsSpoolerSchedulerTest, ASchedulerWithoutPrintersGivesAnEmptyList) {
  // Built without the fixture, whose SetUp would add a queue.
  PrivateCups cups;
  ASSERT_TRUE(cups.Ok()) << cups.Error();
  CupsSpooler spooler;
  std::vector<std::string> names{"left over"};
  EXPECT_TRUE(spooler.EnumeratePrinters(names)) << spooler.LastErrorText();
  EXPECT_THAT(names, IsEmpty());
}

TEST(CupsSpoolerSchedulerTest, AnUnreachableSchedulerFailsEveryQuestion) {
  // Nothing listens at this path. The object comes before the spooler, so the setting is in force
  // during the spooler's whole life. The error text must name the path.
  const test_support::ScopedCupsServer server("/nonexistent/private-cups/cups.sock");
  CupsSpooler spooler;
  std::vector<std::string> names{"kept"};
  EXPECT_FALSE(spooler.EnumeratePrinters(names));
  EXPECT_THAT(names, ElementsAre("kept"));
  EXPECT_THAT(spooler.LastErrorText(), ::testing::HasSubstr("/nonexistent/private-cups/cups.sock"));
  EXPECT_EQ(spooler.OpenPrinter(kQueue), 0u);
  EXPECT_EQ(spooler.LastErrorCode(), IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
}

}  // namespace

namespace {

using platform::SpoolStatus;

// Opens the printer and hands one job of `data` over; the printer stays open.
SpoolHandle HandOver(CupsSpooler& spooler, const Bytes& data) {
  const SpoolHandle printer = spooler.OpenPrinter(kQueue);
  EXPECT_NE(printer, 0u) << spooler.LastErrorText();
  std::size_t written = 0;
  // The chain stops at the first step that fails, so the error text printed belongs to that step.
  EXPECT_TRUE(spooler.StartDoc(printer, kDocument) && spooler.StartPage(printer) &&
              spooler.Write(printer, data.data(), data.size(), written) && spooler.EndPage(printer) &&
              spooler.EndDoc(printer))
      << spooler.LastErrorText();
  // Status and cancelling go through this handle, so it is returned open and the caller closes it.
  return printer;
}

TEST_F(CupsSpoolerTest, TheQueueAndTheJobHandedOverCanBeFollowedToTheirEnd) {
  const SpoolHandle printer = spooler_.OpenPrinter(kQueue);
  ASSERT_NE(printer, 0u) << spooler_.LastErrorText();
  SpoolStatus before;
  ASSERT_TRUE(spooler_.QueryStatus(printer, before)) << spooler_.LastErrorText();
  EXPECT_EQ(before.queue, SpoolStatus::Queue::Idle);
  EXPECT_TRUE(before.acceptingJobs);
  EXPECT_EQ(before.job, SpoolStatus::Job::None);
  spooler_.ClosePrinter(printer);

  const SpoolHandle sent = HandOver(spooler_, RandomBytes(100000));
  ASSERT_TRUE(listener_.WaitForConnections(1, Deadline()));
  SpoolStatus after;
  // The document's arrival at the listener doesn't mean the job has ended, so the status is asked
  // until it says Completed. The deadline is taken once, in the loop's head. When it passes, the
  // check below fails with the last state seen.
  for (auto deadline = Deadline(); std::chrono::steady_clock::now() < deadline;) {
    ASSERT_TRUE(spooler_.QueryStatus(sent, after)) << spooler_.LastErrorText();
    if (after.job == SpoolStatus::Job::Completed) break;
  }
  EXPECT_EQ(after.job, SpoolStatus::Job::Completed);
  EXPECT_EQ(after.jobMessage, "");
  // A job that has ended is no longer there to cancel; that is no failure.
  EXPECT_TRUE(spooler_.CancelHandedOverJob(sent)) << spooler_.LastErrorText();
  EXPECT_TRUE(spooler_.ClosePrinter(sent));
}

TEST_F(CupsSpoolerTest, AJobHandedOverToAPausedQueueWaitsThereUntilCancelled) {
  // Paused before the hand-over, so the job can't start printing and Pending is a stable state to
  // check.
  ASSERT_TRUE(cups_.PauseQueue(kQueue)) << cups_.Error();
  const SpoolHandle printer = HandOver(spooler_, RandomBytes(1000));
  SpoolStatus status;
  ASSERT_TRUE(spooler_.QueryStatus(printer, status)) << spooler_.LastErrorText();
  EXPECT_EQ(status.queue, SpoolStatus::Queue::Stopped);
  EXPECT_THAT(status.queueReasons, ::testing::Contains("paused"));
  EXPECT_EQ(status.job, SpoolStatus::Job::Pending);
  ASSERT_TRUE(spooler_.CancelHandedOverJob(printer)) << spooler_.LastErrorText();
  ASSERT_TRUE(spooler_.QueryStatus(printer, status)) << spooler_.LastErrorText();
  // The spooler's own status and the scheduler's job list are separate views with separate enums,
  // Cancelled and Canceled; the test checks both.
  EXPECT_EQ(status.job, SpoolStatus::Job::Cancelled);
  spooler_.ClosePrinter(printer);
  EXPECT_THAT(JobsWhenIdle(), ElementsAre(JobIs(CupsJobState::Canceled)));
}

// libcups names the locale's language in every request; a modifier in it
// made the scheduler refuse them all.
class CupsSpoolerLocaleTest : public CupsSpoolerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CupsSpoolerLocaleTest, EveryRequestIsAcceptedInTheUsersLocale) {
  // libcups reads the locale once per thread: a thread of its own, with the
  // user's locale, from the start.
  const char* before = std::getenv("LC_ALL");
  // Copied because the setenv below may invalidate the pointer from getenv. The optional keeps a
  // variable that was unset apart from one set to an empty text, so the right one can be restored.
  const std::optional<std::string> previous = before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("LC_ALL", GetParam(), 1);
  // Joined at once, so the thread has ended before the environment is changed back. An ASSERT
  // inside leaves only the lambda; the lines that restore LC_ALL still run.
  std::thread([this] {
    // libcups keeps its server setting per thread as well, so this new thread has to be pointed at
    // the private scheduler itself.
    test_support::ScopedCupsServer server(cups_.Socket());
    CupsSpooler spooler;
    std::vector<std::string> names;
    EXPECT_TRUE(spooler.EnumeratePrinters(names)) << spooler.LastErrorText();
    EXPECT_THAT(names, ElementsAre(kQueue));
    ASSERT_NO_FATAL_FAILURE(SendJob(spooler, {RandomBytes(1000)}));
  }).join();
  if (previous) {
    ::setenv("LC_ALL", previous->c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
  ASSERT_TRUE(listener_.WaitForConnections(1, Deadline()));
}

INSTANTIATE_TEST_SUITE_P(Locales, CupsSpoolerLocaleTest,
                         ::testing::Values("de_DE@euro", "sr_RS@latin", "ca_ES@valencia", "de_DE.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c; ++c) {
                             // Test names may hold only letters, digits and underscores:
                             // "de_DE@euro" becomes de_DE_euro and "de_DE.UTF-8" becomes
                             // de_DE_UTF_8. The cast is needed because isalnum is undefined for
                             // negative char values.
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
