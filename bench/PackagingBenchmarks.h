#pragma once
// Packaging a bundle against copying the same number of bytes in memory,
// and the parts of packaging on their own.
#include "bench/BenchInputs.h"

inline constexpr const char* kPackageBenchmark = "Packaging/RFUPackager::package";
inline constexpr const char* kMemcpyBenchmark = "Packaging/memcpy";

// The objects must outlive the run of the benchmarks.
void RegisterPackagingBenchmarks(RFUPackager& packager, const BenchInputs& inputs, int repetitions);
