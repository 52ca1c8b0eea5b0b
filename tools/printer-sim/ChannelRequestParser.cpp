/*
 * Cuts HTTP requests out of bytes that arrive in pieces. Nothing is kept between calls, so each
 * call needs the unread bytes from the start of the request: kIncomplete asks for a longer buffer,
 * and consumed tells where the next request begins. A separate check tells HTTP from a print job
 * by the opening word alone.
 */
#include "tools/printer-sim/ChannelRequestParser.h"

#include <fmt/format.h>

#include <array>
#include <charconv>

#include "tools/printer-sim/KeyValueText.h"

namespace printer_sim {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
// The blank belongs to each entry, so a job that begins with "GETX" is not taken for HTTP.
constexpr std::array<std::string_view, 5> kMethods{"GET ", "PUT ", "POST ", "HEAD ", "DELETE "};

ChannelParseResult Malformed(std::string error) {
  ChannelParseResult result;
  result.state = ChannelParse::kMalformed;
  result.error = std::move(error);
  return result;
}

// "CONTENT_LENGTH" and "Content-Length" both become "CONTENT-LENGTH".
std::string HeaderName(std::string_view name) {
  std::string normalised = NormaliseKey(name);
  for (char& c : normalised) {
    c = c == '_' ? '-' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return normalised;
}

}  // namespace

ChannelParseResult ParseChannelRequest(std::string_view buffer) {
  const std::size_t headerEnd = buffer.find(kHeaderEnd);
  if (headerEnd == std::string_view::npos) {
    // Without this limit a sender that never ends its headers would be asked for more bytes
    // forever.
    return buffer.size() > kMaxChannelHeaderBytes ? Malformed("header too long") : ChannelParseResult{};
  }
  std::string_view head = buffer.substr(0, headerEnd);
  const std::string_view requestLine = head.substr(0, head.find(kLineEnd));
  const std::size_t firstBlank = requestLine.find(' ');
  const std::size_t secondBlank = requestLine.find(' ', firstBlank + 1);
  // "GET /a b HTTP/1.1" fails here, because the text after the second blank is "b HTTP/1.1".
  if (firstBlank == std::string_view::npos || secondBlank == std::string_view::npos ||
      !requestLine.substr(secondBlank + 1).starts_with("HTTP/")) {
    return Malformed(fmt::format("bad request line \"{}\"", requestLine));
  }
  ChannelParseResult result;
  result.request.method = std::string(requestLine.substr(0, firstBlank));
  result.request.path = std::string(requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1));

  std::size_t bodyLength = 0;
  // Without header lines, head is just the request line and has no line end left to remove; the
  // min keeps remove_prefix within the view.
  head.remove_prefix(std::min(head.size(), requestLine.size() + kLineEnd.size()));
  while (!head.empty()) {
    const std::string_view line = head.substr(0, head.find(kLineEnd));
    head.remove_prefix(std::min(head.size(), line.size() + kLineEnd.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      return Malformed(fmt::format("bad header line \"{}\"", line));
    }
    if (HeaderName(line.substr(0, colon)) != "CONTENT-LENGTH") {
      continue;
    }
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), bodyLength);
    // from_chars stops at the first non-digit without an error: "12a" gives 12 with end before the
    // "a", so end must be compared too. A number too large for size_t shows in status.
    if (value.empty() || status != std::errc{} || end != value.data() + value.size()) {
      return Malformed(fmt::format("bad length \"{}\"", value));
    }
    if (bodyLength > kMaxChannelBodyBytes) {
      return Malformed(fmt::format("body of {} bytes is too long", bodyLength));
    }
  }
  const std::size_t bodyStart = headerEnd + kHeaderEnd.size();
  // The subtraction cannot wrap, since the blank line was found inside buffer.
  if (buffer.size() - bodyStart < bodyLength) {
    return {};
  }
  result.request.body = std::string(buffer.substr(bodyStart, bodyLength));
  // "GET / HTTP/1.1" is 14 bytes, so without headers or body consumed is 14 + 4 = 18.
  result.consumed = bodyStart + bodyLength;
  result.state = ChannelParse::kComplete;
  return result;
}

ChannelTraffic ClassifyChannelStart(std::string_view firstBytes) {
  bool undecided = false;
  for (std::string_view method : kMethods) {
    if (firstBytes.starts_with(method)) {
      return ChannelTraffic::kHttp;
    }
    // "P" can still become PUT or POST and stays undecided, while "PX" begins no method and is a
    // raw job. Empty input begins every method, so it is undecided.
    undecided = undecided || method.starts_with(firstBytes);
  }
  return undecided ? ChannelTraffic::kUndecided : ChannelTraffic::kRawJob;
}

}  // namespace printer_sim
