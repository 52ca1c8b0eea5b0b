/*
 * Turns collected timings and peak-memory reports into rows of ready-made text and prints them as
 * an aligned table. PrintSummary picks the rows; each row function computes its ratio, judges it
 * against a goal and formats the cells, and PrintRows only lays them out. A measurement that is
 * missing still gets a row, with the reason in its last column.
 */
#include "bench/BenchSummary.h"

#include <fmt/format.h>

#include <optional>

#include "bench/DeliveryBenchmarks.h"
#include "bench/PackagingBenchmarks.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kPackagingGoal = 0.5;     // at least half the bandwidth of memcpy
constexpr double kDeliveryGoal = 0.9;      // at most 0.9 times the time of lp
// 32 MiB, or 33,554,432 bytes. The goal text in PeakRow spells this figure out, so the two have to
// change together.
constexpr uint64_t kPeakAllowance = 32u << 20;  // over the bundle

// The row functions fill this by position, so reordering the fields would move their cells to the
// wrong columns.
struct Row {
  std::string what;
  std::string value;
  std::string yardstick;
  std::string ratio;
  std::string goal;
  std::string met;
};

std::string Met(bool met) { return met ? "yes" : "NO"; }

std::string Seconds(double s) { return fmt::format("{:.3f} s", s); }
std::string MiB(double bytes) { return fmt::format("{:.1f} MiB", bytes / kMiB); }
// Decimal gigabytes, unlike the binary MiB used for sizes.
std::string Bandwidth(double bytes, double s) { return fmt::format("{:.2f} GB/s", bytes / s / 1e9); }

// A row that could not be measured says why.
Row Missing(const std::string& what, const std::string& why) { return Row{what, "-", "-", "-", "-", why}; }

// The first name's error wins when both have one, so callers pass the program's own benchmark
// first and the yardstick second.
std::string WhyMissing(const ResultCollector& results, const std::string& first, const std::string& second) {
  for (const std::string& name : {first, second}) {
    const std::string error = results.Error(name);
    if (!error.empty()) return name + ": " + error;
  }
  return "not measured";
}

Row PackagingRow(const ResultCollector& results, uint64_t bytes) {
  const std::string what = fmt::format("packaging {} (bandwidth), package vs memcpy", MiB(static_cast<double>(bytes)));
  const std::optional<double> package = results.Seconds(kPackageBenchmark);
  const std::optional<double> copy = results.Seconds(kMemcpyBenchmark);
  if (!package || !copy) return Missing(what, WhyMissing(results, kPackageBenchmark, kMemcpyBenchmark));
  // The yardstick's time is on top, so higher is better: 0.010 s for memcpy against 0.016 s for
  // package gives 0.625, which meets the goal of 0.5.
  const double ratio = *copy / *package;  // bandwidth ratio for the same bytes
  return Row{what,
             Bandwidth(static_cast<double>(bytes), *package),
             Bandwidth(static_cast<double>(bytes), *copy),
             fmt::format("{:.2f}", ratio),
             fmt::format(">= {:.2f}", kPackagingGoal),
             Met(ratio >= kPackagingGoal)};
}

// Without a goal the row is informative only and is never marked as met or missed. The label uses
// the part of the name after the first slash; a name without one is shown whole, since npos + 1
// wraps to 0.
Row DeliveryRow(const ResultCollector& results, const std::string& name, uint64_t bytes, bool hasGoal) {
  const std::string what = fmt::format("delivery {} (time to port), {} vs lp", MiB(static_cast<double>(bytes)),
                                       name.substr(name.find('/') + 1));
  const std::optional<double> program = results.Seconds(name);
  const std::optional<double> lp = results.Seconds(kLpBenchmark);
  if (!program || !lp) return Missing(what, WhyMissing(results, name, kLpBenchmark));
  // Here the program's time is on top, so lower is better: 1.7 s against 2.0 s for lp gives 0.85,
  // within the 0.9 allowed.
  const double ratio = *program / *lp;
  return Row{what,
             Seconds(*program),
             Seconds(*lp),
             fmt::format("{:.2f}", ratio),
             hasGoal ? fmt::format("<= {:.2f}", kDeliveryGoal) : "(info)",
             hasGoal ? Met(ratio <= kDeliveryGoal) : "-"};
}

// The ratio is shown for reading only; the goal is judged on the absolute peak. For a bundle of
// 200 MiB the limit is 232 MiB, so a peak of 230 MiB passes with a ratio of 1.15.
Row PeakRow(const PeakMeasurement& peak) {
  const std::string what = "peak memory, " + peak.what;
  if (!peak.report.ok) return Missing(what, peak.report.error);
  const double bundle = static_cast<double>(peak.payloadBytes);
  return Row{what,
             fmt::format("{} (start {})", MiB(static_cast<double>(peak.report.peakBytes)),
                         MiB(static_cast<double>(peak.report.startBytes))),
             "bundle " + MiB(bundle),
             fmt::format("{:.2f}", static_cast<double>(peak.report.peakBytes) / bundle),
             peak.hasGoal ? "<= bundle + 32 MiB" : "(info)",
             peak.hasGoal ? Met(peak.report.peakBytes <= peak.payloadBytes + kPeakAllowance) : "-"};
}

void PrintRows(std::ostream& out, const std::vector<Row>& rows) {
  // The headings are a row like the others, so they count towards the column widths and print
  // through the same format.
  Row widths{"measurement", "value", "yardstick", "ratio", "goal", "met"};
  std::vector<Row> all{widths};
  all.insert(all.end(), rows.begin(), rows.end());
  std::size_t w[6] = {};
  for (const Row& r : all) {
    // The order here fixes which width belongs to which column and has to match the arguments of
    // the print below.
    const std::string* cells[6] = {&r.what, &r.value, &r.yardstick, &r.ratio, &r.goal, &r.met};
    for (int i = 0; i < 6; ++i) w[i] = std::max(w[i], cells[i]->size());
  }
  for (const Row& r : all) {
    // Each cell but the last is followed by its width, which fills the nested braces. The last
    // column is not padded, so a long reason for a missing row widens nothing after it.
    out << fmt::format("{:<{}}  {:>{}}  {:>{}}  {:>{}}  {:<{}}  {}\n", r.what, w[0], r.value, w[1], r.yardstick, w[2],
                       r.ratio, w[3], r.goal, w[4], r.met);
  }
}

}  // namespace

void PrintSummary(std::ostream& out, const ResultCollector& results, const SummaryInputs& inputs) {
  std::vector<Row> rows{PackagingRow(results, inputs.packagingBundleBytes)};
  if (inputs.deliveryUnavailable.empty()) {
    rows.push_back(DeliveryRow(results, kRawDataBenchmark, inputs.deliveryBundleBytes, true));
    rows.push_back(DeliveryRow(results, kSendPrintJobBenchmark, inputs.deliveryBundleBytes, false));
  } else {
    // One row stands for both deliveries, as the reason applies to them alike.
    rows.push_back(Missing("delivery", inputs.deliveryUnavailable));
  }
  for (const PeakMeasurement& peak : inputs.peaks) rows.push_back(PeakRow(peak));

  out << "\nSummary (medians of the runs; ratio = value / yardstick)\n";
  PrintRows(out, rows);
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
  out << "Note: this is not a release build without sanitizers; the numbers say little. Use bench/run.\n";
#endif
}
