#pragma once
// Reads HTTP requests written by hand onto the USB bulk channel, e.g.
//   "PUT /DevMgmt/ProductConfigDyn.xml HTTP/1.1\r\nCONTENT_LENGTH:300\r\n
//    USER-AGENT:corvane Proxy/3.0\r\nHost: localhost\r\n\r\n" + 300 bytes.
// Header names are matched without regard to case, with '_' read as '-'
// (so CONTENT_LENGTH and Content-Length both give the body length); no
// blank is needed after the colon. A request without a length has no body.
#include <cstddef>
#include <string>
#include <string_view>

namespace printer_sim {

struct ChannelRequest {
  std::string method;
  std::string path;
  std::string body;
};

enum class ChannelParse { kIncomplete, kComplete, kMalformed };

struct ChannelParseResult {
  ChannelParse state = ChannelParse::kIncomplete;
  ChannelRequest request;
  std::size_t consumed = 0;  // bytes of the buffer the request took
  std::string error;
};

inline constexpr std::size_t kMaxChannelHeaderBytes = 16 * 1024;
inline constexpr std::size_t kMaxChannelBodyBytes = 16 * 1024 * 1024;

// The first complete request at the start of buffer.
ChannelParseResult ParseChannelRequest(std::string_view buffer);

enum class ChannelTraffic { kHttp, kRawJob, kUndecided };

// What the first bytes written onto the channel are: an HTTP request (a
// method and a blank), a raw print job (anything else), or too few bytes
// to tell.
ChannelTraffic ClassifyChannelStart(std::string_view firstBytes);

}  // namespace printer_sim
