#pragma once
// The misbehaviours the simulated printer can show on its document pages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace printer_sim {

enum class PrinterFault : std::uint8_t {
  kNotFound,     // "404": every document answered 404 with an HTML page
  kSlow,         // "slow": the body trickles a few bytes per second
  kEndless,      // "endless": the body never ends
  kLongHeaders,  // "long-headers": response headers over 600 characters
  kPercent,      // "percent": a '%' in the documents' text
  kDrop,         // "drop": the connection is closed without an answer
  kRefuse,       // "refuse": the document ports stop listening
  kRefusePut,    // "refuse-put": a settings PUT is closed without an answer
  kDrip,         // "drip": the body trickles one byte a second
  kHugeHeaders,  // "huge-headers": a response header of 100 KiB
  kDeep,         // "deep": documents nested 200,000 elements deep
  kNul,          // "nul": zero bytes inside the documents
  kCut,          // "cut": the connection closes halfway through the body
  kSilent,       // "silent": the connection is taken and never answered
  kRawClose,     // "raw-close": the raw port closes after the first MiB of a job
  kRestartPut,   // "restart-put": a settings PUT is read, then the printer restarts unanswered
  kPut400,             // "put-400": a settings PUT is answered 400 Bad Request
  kChildNamespaces,    // "child-namespaces": dd is declared on the configuration's children
  kControlCharacters,  // "control-characters": tab, LF and CR in the configuration's values
  kLatin1,             // "latin1": the documents in ISO-8859-1, as their declaration says
  kPercentNamespace,   // "percent-namespace": the dd namespace name has "%20" in it
};

class FaultSet {
 public:
  bool Has(PrinterFault fault) const { return (bits_ & Bit(fault)) != 0; }
  void Add(PrinterFault fault) { bits_ |= Bit(fault); }
  void Merge(const FaultSet& other) { bits_ |= other.bits_; }
  bool Empty() const { return bits_ == 0; }
  bool operator==(const FaultSet&) const = default;

  // "404, slow" -> both; "none" or "" -> empty; nothing for an unknown name.
  static std::optional<FaultSet> Parse(std::string_view list);
  // "404, slow", or "none".
  std::string ToString() const;

 private:
  static std::uint32_t Bit(PrinterFault fault) { return 1u << static_cast<unsigned>(fault); }
  std::uint32_t bits_ = 0;
};

std::optional<PrinterFault> FaultFromName(std::string_view name);
std::string_view FaultName(PrinterFault fault);

}  // namespace printer_sim
