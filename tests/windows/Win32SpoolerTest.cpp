// The Windows spooler under Wine, whose spooler hands RAW jobs to CUPS: a
// private scheduler (CUPS_SERVER, from the fixture windows_printers) with a
// raw queue to the printer simulator's raw port, where each job is kept byte
// for byte.
#include "platform/win32/Win32Spooler.h"

#include <gtest/gtest.h>
#include <windows.h>
// The interface's operations carry the names of the system's calls.
#undef OpenPrinter
#undef StartDoc

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Win32PrintQueues.h"
#include "platform/win32/Win32Registry.h"

namespace platform {
namespace {

// The Unix folder of the fixture as Wine shows it, on drive Z:.
std::filesystem::path FixtureFolder() {
  std::string path = std::string("Z:") + PRINTERS_DIR;
  std::replace(path.begin(), path.end(), '/', '\\');
  return std::filesystem::path(path);
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits until the printer has kept a job with exactly these bytes. The
// printer takes the job only after CUPS has run its backend, so this is the
// one wait of the test; its limit only ends a broken run.
bool PrinterReceived(const std::vector<uint8_t>& bytes, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const std::filesystem::path spool = FixtureFolder() / "spool";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(spool, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("job-", 0) != 0 || entry.path().extension() != ".bin") continue;
      if (entry.file_size(error) == bytes.size() && ReadAll(entry.path()) == bytes) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// A job no other job sends: every byte value, line ends of both kinds, a PJL
// escape, and more than one write's worth, with its name and this process's
// number in it.
std::vector<uint8_t> UniqueJob(const std::string& name = "job") {
  std::vector<uint8_t> bytes;
  const std::string head =
      "\x1b%-12345X@PJL COMMENT " + name + " of process " + std::to_string(::GetCurrentProcessId()) + "\r\n";
  bytes.insert(bytes.end(), head.begin(), head.end());
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));
  bytes.push_back('\n');
  for (std::size_t i = 0; bytes.size() < (3u << 19); ++i) bytes.push_back(static_cast<uint8_t>((i * 7919u) >> 3));
  bytes.push_back(0);
  return bytes;
}

TEST(Win32SpoolerTest, ListsTheQueueOfTheScheduler) {
  Win32Spooler spooler;
  std::vector<std::string> names;
  ASSERT_TRUE(spooler.EnumeratePrinters(names)) << spooler.LastErrorText();
  EXPECT_NE(std::find(names.begin(), names.end(), PRINTER_QUEUE), names.end());
}

TEST(Win32SpoolerTest, ARawJobReachesThePrinterByteForByte) {
  const std::vector<uint8_t> job = UniqueJob();
  Win32Spooler spooler;
  const SpoolHandle printer = spooler.OpenPrinter(PRINTER_QUEUE);
  ASSERT_NE(printer, 0u) << spooler.LastErrorText();
  ASSERT_TRUE(spooler.StartDoc(printer, "Corvane Printer Update")) << spooler.LastErrorText();
  ASSERT_TRUE(spooler.StartPage(printer)) << spooler.LastErrorText();
  std::size_t written = 0;
  ASSERT_TRUE(spooler.Write(printer, job.data(), job.size(), written)) << spooler.LastErrorText();
  EXPECT_EQ(written, job.size());
  ASSERT_TRUE(spooler.EndPage(printer)) << spooler.LastErrorText();
  ASSERT_TRUE(spooler.EndDoc(printer)) << spooler.LastErrorText();
  spooler.ClosePrinter(printer);
  EXPECT_TRUE(PrinterReceived(job));
}

// Sends a whole job through every step.
void Print(Win32Spooler& spooler, const std::vector<uint8_t>& job) {
  const SpoolHandle printer = spooler.OpenPrinter(PRINTER_QUEUE);
  ASSERT_NE(printer, 0u) << spooler.LastErrorText();
  std::size_t written = 0;
  ASSERT_TRUE(spooler.StartDoc(printer, "Test Page") && spooler.StartPage(printer) &&
              spooler.Write(printer, job.data(), job.size(), written) && spooler.EndPage(printer) &&
              spooler.EndDoc(printer))
      << spooler.LastErrorText();
  spooler.ClosePrinter(printer);
}

bool RunsOnWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Jobs leave the queue in order: once a job sent after a cancelled one has
// arrived, the cancelled one would have arrived before it.
TEST(Win32SpoolerTest, AJobNotEndedIsCancelledNotPrinted) {
  if (RunsOnWine()) {
    // Wine 8's AbortPrinter does nothing, its SetJob ignores every command,
    // and closing a printer with an open document schedules the job.
    GTEST_SKIP() << "Wine's spooler cannot cancel a job: it prints whatever was written";
  }
  const std::vector<uint8_t> closedOpen = UniqueJob("closed while open");
  const std::vector<uint8_t> spoolerGone = UniqueJob("spooler gone while open");
  const std::vector<uint8_t> marker = UniqueJob("marker");
  Win32Spooler spooler;
  std::size_t written = 0;
  const SpoolHandle printer = spooler.OpenPrinter(PRINTER_QUEUE);
  ASSERT_NE(printer, 0u) << spooler.LastErrorText();
  ASSERT_TRUE(spooler.StartDoc(printer, "Cancelled") && spooler.StartPage(printer) &&
              spooler.Write(printer, closedOpen.data(), closedOpen.size(), written))
      << spooler.LastErrorText();
  spooler.ClosePrinter(printer);
  {
    Win32Spooler leaving;
    const SpoolHandle left = leaving.OpenPrinter(PRINTER_QUEUE);
    ASSERT_NE(left, 0u) << leaving.LastErrorText();
    ASSERT_TRUE(leaving.StartDoc(left, "Cancelled") && leaving.StartPage(left) &&
                leaving.Write(left, spoolerGone.data(), spoolerGone.size(), written))
        << leaving.LastErrorText();
  }
  // A job without a byte is cancelled too, and that is no failure.
  const SpoolHandle empty = spooler.OpenPrinter(PRINTER_QUEUE);
  ASSERT_NE(empty, 0u) << spooler.LastErrorText();
  ASSERT_TRUE(spooler.StartDoc(empty, "Empty") && spooler.StartPage(empty) && spooler.EndPage(empty));
  EXPECT_TRUE(spooler.EndDoc(empty)) << spooler.LastErrorText();
  spooler.ClosePrinter(empty);

  Print(spooler, marker);
  ASSERT_TRUE(PrinterReceived(marker));
  EXPECT_FALSE(PrinterReceived(closedOpen, std::chrono::seconds(0)));
  EXPECT_FALSE(PrinterReceived(spoolerGone, std::chrono::seconds(0)));
}

TEST(Win32SpoolerTest, AnUnknownPrinterDoesNotOpen) {
  Win32Spooler spooler;
  for (const std::string name : {"No Such Printer", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(spooler.OpenPrinter(name), 0u);
    EXPECT_NE(spooler.LastErrorCode(), 0);
    EXPECT_FALSE(spooler.LastErrorText().empty());
  }
}

TEST(Win32SpoolerTest, StepsOutOfOrderFailWithoutTouchingTheSpooler) {
  Win32Spooler spooler;
  const uint8_t byte = 0;
  std::size_t written = 1;
  EXPECT_FALSE(spooler.StartDoc(42, "x"));
  EXPECT_FALSE(spooler.Write(42, &byte, 1, written));
  EXPECT_EQ(written, 0u);
  const SpoolHandle printer = spooler.OpenPrinter(PRINTER_QUEUE);
  ASSERT_NE(printer, 0u) << spooler.LastErrorText();
  EXPECT_FALSE(spooler.StartPage(printer));
  EXPECT_FALSE(spooler.Write(printer, &byte, 1, written));
  EXPECT_FALSE(spooler.EndDoc(printer));
  spooler.ClosePrinter(printer);
}

TEST(Win32SpoolerTest, TheQueuesCarryTheDriverAndPortOfTheSpoolersKeys) {
  Win32Registry registry;
  Win32PrintQueues queues(registry);
  std::vector<PrintQueue> found;
  ASSERT_TRUE(queues.ListLocalQueues(found)) << queues.LastProblem();
  const auto queue = std::find_if(found.begin(), found.end(), [](const PrintQueue& q) { return q.name == PRINTER_QUEUE; });
  ASSERT_NE(queue, found.end());
  EXPECT_FALSE(queue->makeAndModel.empty());
  EXPECT_FALSE(queue->deviceUri.empty());
  // Wine names the driver after the queue and the port after the CUPS queue
  // ("CUPS:" + the queue's name).
  RecordProperty("driver", queue->makeAndModel);
  RecordProperty("port", queue->deviceUri);
}

}  // namespace
}  // namespace platform
