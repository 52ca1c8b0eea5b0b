#pragma once
// A neighbour source for tests: gives scripted tables and notes what the
// discovery asked of it.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libraries/raredavurir01/DiscoverySession.h"
#include "libraries/raredavurir01/NeighbourSource.h"
#include "libraries/raredavurir01/sdi.h"

namespace sdi::testing {

struct NeighbourScript {
  // The table of each read in turn; the last one answers every later read.
  std::vector<std::vector<NeighbourEntry>> tables;
  // What Read returns; anything but SDI_OK gives no entries.
  int readResult = SDI_OK;
  // Called by every read before it answers, to make a read throw.
  std::function<void()> onRead;
  // "probe" and "read", in the order they were asked for.
  std::vector<std::string> events;
};

class ScriptedNeighbourSource : public NeighbourSource {
 public:
  explicit ScriptedNeighbourSource(std::shared_ptr<NeighbourScript> script) : script_(std::move(script)) {}

  void Probe() override { script_->events.emplace_back("probe"); }

  int Read(std::vector<NeighbourEntry>& entries) override {
    const auto reads = std::count(script_->events.begin(), script_->events.end(), "read");
    script_->events.emplace_back("read");
    if (script_->onRead) script_->onRead();
    entries.clear();
    if (script_->readResult != SDI_OK) return script_->readResult;
    if (!script_->tables.empty()) {
      entries = script_->tables[std::min<std::size_t>(static_cast<std::size_t>(reads), script_->tables.size() - 1)];
    }
    return SDI_OK;
  }

 private:
  std::shared_ptr<NeighbourScript> script_;
};

// Makes the process's session read from the script from its next startup on.
inline void UseScriptInProcessSession(const std::shared_ptr<NeighbourScript>& script) {
  ProcessSession().UseSourceFactory([script] { return std::make_unique<ScriptedNeighbourSource>(script); });
}

}  // namespace sdi::testing
