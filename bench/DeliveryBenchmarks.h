#pragma once
// Delivering the large bundle through the private scheduler to the printer's
// port: the program's RawDataToPrinter (bundle in memory) and SendPrintJob
// (bundle file beside the program) against `lp -o raw` of the same file.
#include "bench/BenchApp.h"
#include "bench/BenchInputs.h"
#include "bench/DeliveryLab.h"

inline constexpr const char* kRawDataBenchmark = "Delivery/RawDataToPrinter";
inline constexpr const char* kSendPrintJobBenchmark = "Delivery/SendPrintJob";
inline constexpr const char* kLpBenchmark = "Delivery/lp_raw";

// The objects must outlive the run of the benchmarks.
void RegisterDeliveryBenchmarks(DeliveryLab& lab, BenchApp& app, const BenchInputs& inputs, int repetitions);
