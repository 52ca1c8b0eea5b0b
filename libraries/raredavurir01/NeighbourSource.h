#pragma once
// Where discovery gets its neighbour entries: the kernel, or a script in tests.
#include <vector>

#include "libraries/raredavurir01/NeighbourEntry.h"

namespace sdi {

class NeighbourSource {
 public:
  virtual ~NeighbourSource() = default;
  // Makes the kernel resolve the neighbours on the local networks; returns
  // at once, the answers arrive in the tables later.
  virtual void Probe() = 0;
  // Replaces entries with the current neighbour entries. Returns SDI_OK or
  // SDI_ERROR_NEIGHBOUR_TABLE.
  virtual int Read(std::vector<NeighbourEntry>& entries) = 0;
};

}  // namespace sdi
