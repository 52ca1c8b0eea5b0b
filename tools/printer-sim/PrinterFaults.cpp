/*
 * Translates faults to and from the words used in settings text, with one table serving both
 * directions. Parsing splits a list, looks up each word and sets its bit; printing walks the table
 * and writes the names of the bits that are set, whatever order they were added in.
 */
#include "tools/printer-sim/PrinterFaults.h"

#include <array>
#include <utility>

#include "tools/printer-sim/KeyValueText.h"

namespace printer_sim {
namespace {

// The order here is the order in which ToString writes the names. The size is spelled out, so it
// has to change with the entries: an array one too large would end in a pair of fault 0 and an
// empty name.
constexpr std::array<std::pair<PrinterFault, std::string_view>, 21> kFaultNames{{
    {PrinterFault::kNotFound, "404"},
    {PrinterFault::kSlow, "slow"},
    {PrinterFault::kEndless, "endless"},
    {PrinterFault::kLongHeaders, "long-headers"},
    {PrinterFault::kPercent, "percent"},
    {PrinterFault::kDrop, "drop"},
    {PrinterFault::kRefuse, "refuse"},
    {PrinterFault::kRefusePut, "refuse-put"},
    {PrinterFault::kDrip, "drip"},
    {PrinterFault::kHugeHeaders, "huge-headers"},
    {PrinterFault::kDeep, "deep"},
    {PrinterFault::kNul, "nul"},
    {PrinterFault::kCut, "cut"},
    {PrinterFault::kSilent, "silent"},
    {PrinterFault::kRawClose, "raw-close"},
    {PrinterFault::kRestartPut, "restart-put"},
    {PrinterFault::kPut400, "put-400"},
    {PrinterFault::kChildNamespaces, "child-namespaces"},
    {PrinterFault::kControlCharacters, "control-characters"},
    {PrinterFault::kLatin1, "latin1"},
    {PrinterFault::kPercentNamespace, "percent-namespace"},
}};

}  // namespace

std::optional<PrinterFault> FaultFromName(std::string_view name) {
  for (const auto& [fault, faultName] : kFaultNames) {
    if (faultName == name) {
      return fault;
    }
  }
  return std::nullopt;
}

std::string_view FaultName(PrinterFault fault) {
  for (const auto& [known, name] : kFaultNames) {
    if (known == fault) {
      return name;
    }
  }
  return "unknown";
}

std::optional<FaultSet> FaultSet::Parse(std::string_view list) {
  FaultSet faults;
  for (const std::string& name : SplitList(list)) {
    // Skipped rather than ending the list, so "none, slow" gives just slow.
    if (name == "none") {
      continue;
    }
    const auto fault = FaultFromName(name);
    // One unknown name discards the whole list, faults already added included.
    if (!fault) {
      return std::nullopt;
    }
    faults.Add(*fault);
  }
  return faults;
}

std::string FaultSet::ToString() const {
  std::string text;
  for (const auto& [fault, name] : kFaultNames) {
    if (Has(fault)) {
      text += text.empty() ? "" : ", ";
      text += name;
    }
  }
  return text.empty() ? "none" : text;
}

}  // namespace printer_sim
