// The spooler double that the delivery tests rely on: what it records, keeps
// and fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/platform/spooler/RecordingSpooler.h"

namespace {

using platform::RecordingSpooler;
using platform::SpoolHandle;
using Step = RecordingSpooler::Step;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Bytes = std::vector<uint8_t>;

constexpr const char* kPrinter = "Brivora";

// Runs every step of one job; stops at the first that fails, without unwinding.
bool RunJob(RecordingSpooler& spooler, const Bytes& data, std::size_t& written) {
  // Zero is the handle of a failed open, so it is neither used for a step nor closed.
  const SpoolHandle printer = spooler.OpenPrinter(kPrinter);
  // The && chain means that no step after a failed one is called. ClosePrinter lies outside it and
  // runs for every opened printer, also after a failure.
  const bool ok = printer != 0 && spooler.StartDoc(printer, "Test Page") && spooler.StartPage(printer) &&
                  spooler.Write(printer, data.data(), data.size(), written) && spooler.EndPage(printer) &&
                  spooler.EndDoc(printer);
  if (printer != 0) spooler.ClosePrinter(printer);
  return ok;
}

TEST(RecordingSpoolerTest, RecordsTheCallsAndKeepsTheFinishedJob) {
  RecordingSpooler spooler({"Other", kPrinter});
  const Bytes data{1, 2, 3, 0, 255};
  std::size_t written = 0;

  ASSERT_TRUE(RunJob(spooler, data, written));

  EXPECT_EQ(written, data.size());
  EXPECT_THAT(spooler.Steps(), ElementsAre(Step::OpenPrinter, Step::StartDoc, Step::StartPage, Step::Write,
                                           Step::EndPage, Step::EndDoc, Step::ClosePrinter));
  // Calls are indexed in the order of the steps above: 0 is the open, 1 StartDoc and 3 the write.
  EXPECT_EQ(spooler.Calls()[0].text, kPrinter);
  EXPECT_EQ(spooler.Calls()[1].text, "Test Page");
  EXPECT_EQ(spooler.Calls()[3].length, data.size());
  ASSERT_EQ(spooler.FinishedJobs().size(), 1u);
  EXPECT_EQ(spooler.FinishedJobs()[0].printer, kPrinter);
  EXPECT_EQ(spooler.FinishedJobs()[0].documentName, "Test Page");
  EXPECT_EQ(spooler.FinishedJobs()[0].data, data);
  EXPECT_EQ(spooler.OpenPrinterCount(), 0u);
}

TEST(RecordingSpoolerTest, FailsAtTheStepItIsToldWithThatError) {
  // ClosePrinter is not in the list because RunJob does not look at its outcome.
  for (const Step step : {Step::OpenPrinter, Step::StartDoc, Step::StartPage, Step::Write, Step::EndPage,
                          Step::EndDoc}) {
    SCOPED_TRACE(static_cast<int>(step));
    RecordingSpooler spooler({kPrinter});
    spooler.FailAt(step, 1801, "Access is denied.");
    std::size_t written = 0;

    EXPECT_FALSE(RunJob(spooler, Bytes{7, 8}, written));

    // The failing call is itself recorded. A failed open yields no handle and so no close, which
    // leaves OpenPrinter as the last step; after any other failure the close comes last.
    EXPECT_EQ(spooler.Steps().back(), step == Step::OpenPrinter ? Step::OpenPrinter : Step::ClosePrinter);
    // For the later steps ClosePrinter has run in between, so a close must leave the error of the
    // failed step in place.
    EXPECT_EQ(spooler.LastErrorCode(), 1801);
    EXPECT_EQ(spooler.LastErrorText(), "Access is denied.");
    EXPECT_THAT(spooler.FinishedJobs(), IsEmpty());
  }
}

TEST(RecordingSpoolerTest, NamesAreMatchedExactly) {
  RecordingSpooler spooler({kPrinter});
  EXPECT_EQ(spooler.OpenPrinter("brivora"), 0u);
  EXPECT_NE(spooler.LastErrorCode(), 0);
  EXPECT_NE(spooler.OpenPrinter(kPrinter), 0u);
}

TEST(RecordingSpoolerTest, AShortWriteKeepsOnlyTheAcceptedBytes) {
  RecordingSpooler spooler({kPrinter});
  spooler.AcceptAtMost(3);
  std::size_t written = 0;

  // A short write still counts as success. Only `written` tells that 3 of the 5 bytes were taken,
  // so a caller must compare it with the length it passed.
  EXPECT_TRUE(RunJob(spooler, Bytes{1, 2, 3, 4, 5}, written));

  EXPECT_EQ(written, 3u);
  ASSERT_EQ(spooler.FinishedJobs().size(), 1u);
  EXPECT_EQ(spooler.FinishedJobs()[0].data, (Bytes{1, 2, 3}));
}

TEST(RecordingSpoolerTest, JobsThatCannotPrintAreNotKept) {
  {
    SCOPED_TRACE("no data: nothing to print, and no failure");
    RecordingSpooler spooler({kPrinter});
    std::size_t written = 0;
    EXPECT_TRUE(RunJob(spooler, Bytes{}, written));
    // Index 5 is EndDoc, after open, StartDoc, StartPage, Write and EndPage: the empty job went
    // through every step.
    EXPECT_EQ(spooler.Steps().at(5), Step::EndDoc);
    EXPECT_THAT(spooler.FinishedJobs(), IsEmpty());
  }
  {
    SCOPED_TRACE("closed without EndDoc");
    RecordingSpooler spooler({kPrinter});
    const SpoolHandle printer = spooler.OpenPrinter(kPrinter);
    const uint8_t byte = 9;
    std::size_t written = 0;
    ASSERT_TRUE(spooler.StartDoc(printer, "Test Page"));
    ASSERT_TRUE(spooler.Write(printer, &byte, 1, written));
    // Bytes were accepted, but only EndDoc finishes a job. Closing drops it and still releases the
    // handle.
    spooler.ClosePrinter(printer);
    EXPECT_THAT(spooler.FinishedJobs(), IsEmpty());
    EXPECT_EQ(spooler.OpenPrinterCount(), 0u);
  }
}

}  // namespace
