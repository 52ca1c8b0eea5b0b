// downloader_bench: how fast the program packages a bundle and delivers it,
// and how much memory a delivery takes, each against a yardstick. It
// measures and reports; it never fails because a goal is missed.
//
//   downloader_bench [--package-mib=N] [--delivery-mib=N] [--repetitions=N] [--skip-peak-memory]
//                    [benchmark flags]
//
// The delivery goes through a private CUPS scheduler (never the machine's)
// to a listener standing in for the printer's port.
#include <benchmark/benchmark.h>

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchApp.h"
#include "bench/BenchFolder.h"
#include "bench/BenchInputs.h"
#include "bench/BenchSummary.h"
#include "bench/DeliveryBenchmarks.h"
#include "bench/DeliveryLab.h"
#include "bench/PackagingBenchmarks.h"
#include "bench/PeakMemory.h"
#include "bench/ResultCollector.h"

namespace {

struct BenchOptions {
  std::size_t packageMiB = 64;
  std::size_t deliveryMiB = 256;
  int repetitions = 3;
  bool peakMemory = true;
};

// Takes this program's own options out of argv (the rest are Google
// Benchmark's). False on a malformed value.
bool TakeOptions(int& argc, char** argv, BenchOptions& options) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto take = [&](std::string_view prefix, auto& value) {
      if (!argument.starts_with(prefix)) return false;
      const std::string_view text = argument.substr(prefix.size());
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
        std::cerr << "downloader_bench: bad value in " << argument << "\n";
        argc = -1;
      }
      return true;
    };
    if (take("--package-mib=", options.packageMiB) || take("--delivery-mib=", options.deliveryMiB) ||
        take("--repetitions=", options.repetitions)) {
      if (argc < 0) return false;
      continue;
    }
    if (argument == "--skip-peak-memory") {
      options.peakMemory = false;
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  return true;
}

std::vector<PeakMeasurement> MeasurePeaks(DeliveryLab& lab, const BenchFolder& folder, const BenchInputs& inputs) {
  const std::string dir = folder.Path().string();
  const ByteStream& bundle = inputs.DeliveryBundle();
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    bool hasGoal;
  };
  const std::vector<Case> cases{
      {"package + RawDataToPrinter",
       {"package-deliver", dir, DeliveryLab::kQueue, inputs.Delivery().localization, inputs.Delivery().firmware},
       true},
      {"SendPrintJob of the bundle file", {"send", dir, DeliveryLab::kQueue, BenchInputs::kDeliveryBundleName}, true},
      {"addFile (single file) + RawDataToPrinter",
       {"single-file", dir, DeliveryLab::kQueue, inputs.DeliveryBundleFile()},
       false},
  };
  std::vector<PeakMeasurement> peaks;
  for (const Case& c : cases) {
    PeakMeasurement peak{c.what, {}, bundle.size(), c.hasGoal};
    const DeliveryTiming timing = lab.Deliver(
        [&] {
          peak.report = MeasurePeakInChild(c.arguments);
          return peak.report.ok;
        },
        bundle);
    if (!timing.ok && peak.report.ok) {
      peak.report.ok = false;
      peak.report.error = timing.error;
    }
    peaks.push_back(std::move(peak));
  }
  return peaks;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == kPeakChildFlag) {
    return RunPeakChild(std::vector<std::string>(argv + 2, argv + argc));
  }
  BenchOptions options;
  if (!TakeOptions(argc, argv, options)) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  BenchFolder folder;
  if (!folder.Ok()) {
    std::cerr << "downloader_bench: cannot create a folder under /tmp\n";
    return 1;
  }
  // The scheduler first: it selects itself for this process's CUPS clients.
  DeliveryLab lab;
  BenchApp app(folder.Path().string());
  RFUPackager packager(&app.App());
  std::cout << "Preparing " << options.packageMiB << " MiB and " << options.deliveryMiB << " MiB of inputs in "
            << folder.Path().string() << std::endl;
  const BenchInputs inputs(folder, options.packageMiB << 20, options.deliveryMiB << 20, packager);
  if (!inputs.Ok()) {
    std::cerr << "downloader_bench: " << inputs.Error() << "\n";
    return 1;
  }

  RegisterPackagingBenchmarks(packager, inputs, options.repetitions);
  SummaryInputs summary;
  summary.packagingBundleBytes = inputs.PackagingBundleSize();
  summary.deliveryBundleBytes = inputs.DeliveryBundle().size();
  if (lab.Ok()) {
    RegisterDeliveryBenchmarks(lab, app, inputs, options.repetitions);
  } else {
    summary.deliveryUnavailable = lab.Error();
  }

  ResultCollector results;
  benchmark::RunSpecifiedBenchmarks(&results);
  if (lab.Ok() && options.peakMemory) summary.peaks = MeasurePeaks(lab, folder, inputs);
  PrintSummary(std::cout, results, summary);
  benchmark::Shutdown();
  return 0;
}
