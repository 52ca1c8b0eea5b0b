#include "bench/PackagingBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "delivery/ByteSum.h"

namespace {

void Configure(benchmark::internal::Benchmark* benchmark, int repetitions) {
  // Wall-clock time, also for the bytes_per_second column: page faults and
  // file reads count as they do for a job.
  benchmark->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(repetitions)
      ->ReportAggregatesOnly(repetitions > 1);
}

void CountBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Memory already touched, so that only the work on it is measured.
std::vector<uint8_t> TouchedBuffer(std::size_t size) { return std::vector<uint8_t>(size, 0x5A); }

// Reads the whole file into `at`; the number of bytes read.
std::size_t ReadWhole(const std::string& path, uint8_t* at, std::size_t room) {
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(at), static_cast<std::streamsize>(room));
  return static_cast<std::size_t>(file.gcount());
}

// The yardstick: one plain copy of as many bytes as the bundle has.
void CopyBytes(benchmark::State& state, std::size_t bytes) {
  const std::vector<uint8_t> from = TouchedBuffer(bytes);
  std::vector<uint8_t> to = TouchedBuffer(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  CountBytes(state, bytes);
}

enum class Stream { Fresh, Reused };

// Packaging into a new stream each time, as a job does, or into one whose
// memory is already there: the difference is what fresh memory costs.
template <Stream kind>
void PackageInto(benchmark::State& state, RFUPackager* packager, BundleSources sources, std::size_t bytes) {
  ByteStream bundle;
  for (auto _ : state) {
    if constexpr (kind == Stream::Fresh) {
      ByteStream().swap(bundle);
    } else {
      bundle.clear();
    }
    if (!packager->package(bundle, sources.localization, sources.firmware)) {
      state.SkipWithError("RFUPackager::package failed");
      break;
    }
    benchmark::DoNotOptimize(bundle.data());
  }
  CountBytes(state, bytes);
}

// Reading the two files into memory that is already there, nothing else.
void ReadFilesOnly(benchmark::State& state, BundleSources sources, std::size_t bytes) {
  std::vector<uint8_t> to = TouchedBuffer(bytes);
  for (auto _ : state) {
    const std::size_t first = ReadWhole(sources.localization, to.data(), bytes);
    ReadWhole(sources.firmware, to.data() + first, bytes - first);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  CountBytes(state, bytes);
}

// The packager's byte sum over data in memory.
void ByteSumOnly(benchmark::State& state, std::size_t bytes) {
  const std::vector<uint8_t> data = TouchedBuffer(bytes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(AddBytes(0, data.data(), data.size()));
  }
  CountBytes(state, bytes);
}

}  // namespace

void RegisterPackagingBenchmarks(RFUPackager& packager, const BenchInputs& inputs, int repetitions) {
  const std::size_t bytes = inputs.PackagingBundleSize();
  const BundleSources sources = inputs.Packaging();
  Configure(benchmark::RegisterBenchmark(kMemcpyBenchmark, CopyBytes, bytes), repetitions);
  Configure(benchmark::RegisterBenchmark(kPackageBenchmark, PackageInto<Stream::Fresh>, &packager, sources, bytes),
            repetitions);
  Configure(benchmark::RegisterBenchmark("Packaging/package_into_reused_stream", PackageInto<Stream::Reused>,
                                         &packager, sources, bytes),
            repetitions);
  Configure(benchmark::RegisterBenchmark("Packaging/read_files_only", ReadFilesOnly, sources, bytes), repetitions);
  Configure(benchmark::RegisterBenchmark("Packaging/byte_sum_only", ByteSumOnly, bytes), repetitions);
}
