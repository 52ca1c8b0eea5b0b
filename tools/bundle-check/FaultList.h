#pragma once
// Fault tokens joined by commas ("word-count,checksum"), for every kind of
// fault that has a FaultName.
#include <string>
#include <vector>

namespace bundle_check {

template <typename Fault>
std::string JoinFaultNames(const std::vector<Fault>& faults) {
  std::string list;
  for (const Fault fault : faults) {
    if (!list.empty()) {
      list += ',';
    }
    list += FaultName(fault);
  }
  return list;
}

}  // namespace bundle_check
