/*
 * Holds one process-wide lock across text, line feed and flush, so concurrent callers cannot split
 * a line.
 */
#include "tools/printer-sim/EventLog.h"

#include <cstdio>
#include <mutex>

namespace printer_sim {

void WriteOutputLine(std::string_view line) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace printer_sim
