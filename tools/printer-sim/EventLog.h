#pragma once
// One line per event on standard output, whole lines from every thread,
// flushed at once so that a reading test or script sees them immediately.
#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace printer_sim {

void WriteOutputLine(std::string_view line);

template <typename... Args>
void LogEvent(fmt::format_string<Args...> format, Args&&... args) {
  WriteOutputLine(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace printer_sim
