/*
 * Registers three ways of sending the same bundle to the same queue: the program's
 * RawDataToPrinter, its SendPrintJob, and the lp command as the yardstick. Each is a callable that
 * returns whether the sending worked; the shared Register wraps it in a benchmark that lets
 * DeliveryLab run it and report the times. Registration only stores the callables, so the lab, the
 * application and the inputs have to outlive the benchmark run.
 */
#include "bench/DeliveryBenchmarks.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/support/process/RunProgram.h"

namespace {

constexpr const char* kDocument = "Corvane Printer Update";

// The program's full path from PATH, empty when it is not there.
std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry in PATH means the current directory.
    const std::string candidate = (std::filesystem::path(folder.empty() ? "." : folder) / program).string();
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Each repetition is a single delivery, timed by the lab and not by the benchmark's own clock.
// Only aggregates are reported when there are several repetitions; a single one has none, so its
// own result is shown.
void Register(const char* name, DeliveryLab& lab, const ByteStream& expected, int repetitions,
              std::function<bool()> send) {
  benchmark::RegisterBenchmark(name,
                               [&lab, &expected, send](benchmark::State& state) {
                                 double handoff = 0;
                                 for (auto _ : state) {
                                   const DeliveryTiming timing = lab.Deliver(send, expected);
                                   if (!timing.ok) {
                                     // Marks the run as failed with the lab's reason; the loop has
                                     // to be left by hand after that.
                                     state.SkipWithError(timing.error.c_str());
                                     break;
                                   }
                                   state.SetIterationTime(timing.totalSeconds);
                                   handoff += timing.handoffSeconds;
                                 }
                                 // Averaged over the iterations, next to the total time that is
                                 // the benchmark's result.
                                 state.counters["handoff_s"] =
                                     benchmark::Counter(handoff, benchmark::Counter::kAvgIterations);
                                 state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                                         static_cast<int64_t>(expected.size()));
                               })
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->ReportAggregatesOnly(repetitions > 1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

void RegisterDeliveryBenchmarks(DeliveryLab& lab, BenchApp& app, const BenchInputs& inputs, int repetitions) {
  const ByteStream& bundle = inputs.DeliveryBundle();
  CDownloaderApp& program = app.App();

  Register(kRawDataBenchmark, lab, bundle, repetitions, [&program, &bundle] {
    // The length is passed as 32 bits, so the bundle has to stay below 4 GiB.
    return program.RawDataToPrinter(DeliveryLab::kQueue, bundle.data(), static_cast<uint32_t>(bundle.size()),
                                    kDocument);
  });

  Register(kSendPrintJobBenchmark, lab, bundle, repetitions, [&program] {
    // Passes just the file's name, so the bundle has to lie beside the executable path that
    // BenchApp was given.
    return program.SendPrintJob(DeliveryLab::kQueue, BenchInputs::kDeliveryBundleName, IO_NETWORK, kDocument);
  });

  // The path and file name are copied into the callable, because these locals are gone when it
  // runs.
  const std::string lp = FindInPath("lp");
  const std::string file = inputs.DeliveryBundleFile();
  Register(kLpBenchmark, lab, bundle, repetitions, [lp, file] {
    // Without lp the yardstick counts as a failed send, while the program's own deliveries are
    // still registered.
    if (lp.empty()) return false;
    ProgramRun run;
    run.program = lp;
    run.arguments = {"-d", DeliveryLab::kQueue, "-o", "raw", file};
    run.deadline = std::chrono::minutes(10);
    const ProgramResult result = RunProgram(run);
    // Being ended by a signal or returning a non-zero status both count as failure.
    return result.exited && result.exitStatus == 0;
  });
}
