#pragma once
// One answer of the printer's web server, before it is written onto the
// network or the USB channel.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace printer_sim {

struct DeviceResponse {
  enum class Delivery {
    kWhole,    // status, headers and body at once
    kSlow,     // the body trickles: kSlowChunkBytes every kSlowChunkInterval
    kEndless,  // no length; filler blocks without end after the headers
    kDrop,     // the connection is closed without an answer
  };

  int status = 200;
  std::string contentType = "text/xml";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // besides type and length
  Delivery delivery = Delivery::kWhole;
};

inline constexpr std::size_t kSlowChunkBytes = 4;
inline constexpr std::chrono::milliseconds kSlowChunkInterval(500);
inline constexpr std::chrono::milliseconds kEndlessChunkInterval(10);

// The reason phrase of the status line.
const char* ReasonPhrase(int status);

// One block of an endless body (16 KiB of XML-looking filler, always the
// same, so an endless answer costs no memory).
const std::string& EndlessChunk();

}  // namespace printer_sim
