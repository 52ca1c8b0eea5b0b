#pragma once
// One answer of the printer's web server, before it is written onto the
// network or the USB channel.
#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace printer_sim {

struct DeviceResponse {
  enum class Delivery {
    kWhole,    // status, headers and body at once
    kSlow,     // the body trickles: paceBytes every paceInterval
    kEndless,  // no length; filler blocks without end after the headers
    kDrop,     // the connection is closed without an answer
    kCut,      // the whole body's length announced, half of it sent, then closed
    kSilent,   // the connection is kept and never answered
  };

  int status = 200;
  std::string contentType = "text/xml";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // besides type and length
  Delivery delivery = Delivery::kWhole;
  std::size_t paceBytes = 4;                           // kSlow: bytes at a time
  std::chrono::milliseconds paceInterval{500};         // kSlow: the pause after each
};

inline constexpr std::chrono::milliseconds kDripInterval(1000);
inline constexpr std::chrono::milliseconds kEndlessChunkInterval(10);

// The reason phrase of the status line.
const char* ReasonPhrase(int status);

// One block of an endless body (16 KiB of XML-looking filler, always the
// same, so an endless answer costs no memory).
const std::string& EndlessChunk();

// The part of a body that a cut answer delivers: its first half.
std::string_view CutBody(std::string_view body);

}  // namespace printer_sim
