/*
 * Supplies the fixed texts and body pieces from which an answer is written out.
 */
#include "tools/printer-sim/DeviceResponse.h"

namespace printer_sim {

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 503: return "Service Unavailable";
    default: return "Unknown";
  }
}

const std::string& EndlessChunk() {
  static const std::string chunk = [] {
    constexpr std::string_view line = "<dd:Filler>endless answer of the printer</dd:Filler>\n";
    std::string text;
    // Only whole lines are added: 309 lines of 53 bytes make 16377, so repeated blocks join at a
    // line end.
    while (text.size() + line.size() <= 16 * 1024) {
      text += line;
    }
    return text;
  }();
  return chunk;
}

// Rounds down: 5 bytes give 2, and 1 gives none. The view points into body, which must outlive it.
std::string_view CutBody(std::string_view body) { return body.substr(0, body.size() / 2); }

}  // namespace printer_sim
