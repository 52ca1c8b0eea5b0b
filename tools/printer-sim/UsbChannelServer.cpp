/*
 * Serves a byte stream that carries either HTTP requests or one raw print job, decided from the
 * first bytes of each connection. Bytes gather in a buffer until they can be classified; a raw job
 * is handed over with everything read so far, while requests are cut from the front of the buffer
 * and answered in turn. Connections run on threads of their own, so the request handler and job
 * receiver they share can be called concurrently. How an answer is written, and whether the
 * connection survives it, depends on its delivery.
 */
#include "tools/printer-sim/UsbChannelServer.h"

#include <fmt/format.h>

#include <array>
#include <chrono>

#include "tools/printer-sim/ChannelRequestParser.h"
#include "tools/printer-sim/EventLog.h"
#include "tools/printer-sim/SocketIo.h"

namespace printer_sim {
namespace {

// A silent printer holds the channel this long, or until it stops.
constexpr std::chrono::hours kSilenceLimit(1);

constexpr std::string_view kChannel = "usb";
// The channel is closed when the client writes nothing for this long.
constexpr std::chrono::seconds kIdleLimit(60);

std::string ResponseHead(const DeviceResponse& response) {
  std::string head = fmt::format("HTTP/1.1 {} {}\r\n", response.status, ReasonPhrase(response.status));
  if (!response.contentType.empty()) {
    head += fmt::format("Content-Type: {}\r\n", response.contentType);
  }
  // An endless body has no length to announce. A cut one announces its full size, so the client
  // can tell that bytes are missing.
  if (response.delivery != DeviceResponse::Delivery::kEndless) {
    head += fmt::format("Content-Length: {}\r\n", response.body.size());
  }
  for (const auto& [name, value] : response.headers) {
    head += fmt::format("{}: {}\r\n", name, value);
  }
  return head + "\r\n";
}

}  // namespace

std::unique_ptr<UsbChannelServer> UsbChannelServer::Start(const std::string& address, int port,
                                                          DeviceRequestHandler& handler, JobReceiver& receiver,
                                                          std::string& error) {
  auto listener = TcpListener::Open(address, port, error);
  if (!listener) {
    return nullptr;
  }
  std::unique_ptr<UsbChannelServer> server(new UsbChannelServer(std::move(listener), handler, receiver));
  // The raw pointer stays valid when the returned unique_ptr is moved, because the object itself
  // does not move. The listener is destroyed before the other members and joins its threads, so no
  // Serve call outlives them.
  server->listener_->Start([raw = server.get()](int connection, const StopSignal& stop) { raw->Serve(connection, stop); },
                           TcpListener::Mode::kThreadPerConnection);
  return server;
}

void UsbChannelServer::Serve(int connection, const StopSignal& stop) {
  std::string buffer;
  std::array<char, 8192> chunk{};
  bool first = true;
  for (;;) {
    // Classification is repeated as bytes arrive until it is decided. Once the traffic is known to
    // be HTTP, later bytes on this connection are not considered as a raw job.
    if (first) {
      const ChannelTraffic traffic = ClassifyChannelStart(buffer);
      if (traffic == ChannelTraffic::kRawJob) {
        receiver_.Receive(connection, buffer, stop, kChannel);
        return;
      }
      first = traffic == ChannelTraffic::kUndecided;
    }
    if (!first) {
      const ChannelParseResult parsed = ParseChannelRequest(buffer);
      if (parsed.state == ChannelParse::kMalformed) {
        LogEvent("{}: malformed request ({}), channel closed", kChannel, parsed.error);
        DeviceResponse refusal;
        refusal.status = 400;
        refusal.contentType = "text/plain";
        refusal.body = parsed.error + "\n";
        // The result is not needed, as the channel closes after a malformed request either way:
        // where the next request starts is unknown.
        Answer(connection, refusal, stop);
        return;
      }
      if (parsed.state == ChannelParse::kComplete) {
        // Only the bytes of this request are removed. If two requests arrived in one read, the
        // second stays in the buffer and is parsed on the next pass, before anything more is read.
        buffer.erase(0, parsed.consumed);
        const DeviceResponse response =
            handler_.Handle(kChannel, parsed.request.method, parsed.request.path, parsed.request.body);
        if (!Answer(connection, response, stop)) {
          return;
        }
        continue;
      }
    }
    const ReadOutcome outcome = ReadSome(connection, chunk, stop, kIdleLimit);
    if (outcome.status != ReadStatus::kData) {
      // A job can be too short to classify. If the client ends its stream while the question is
      // open, the bytes are taken as a raw job; after a timeout, an error or a stop they are
      // dropped.
      if (first && !buffer.empty() && outcome.status == ReadStatus::kEnd) {
        receiver_.Receive(connection, buffer, stop, kChannel);
      }
      return;
    }
    buffer.append(chunk.data(), outcome.size);
  }
}

bool UsbChannelServer::Answer(int connection, const DeviceResponse& response, const StopSignal& stop) {
  switch (response.delivery) {
    case DeviceResponse::Delivery::kDrop:
      return false;
    case DeviceResponse::Delivery::kWhole:
      return WriteAll(connection, ResponseHead(response) + response.body, stop);
    case DeviceResponse::Delivery::kSlow: {
      if (!WriteAll(connection, ResponseHead(response), stop)) {
        return false;
      }
      // With a body of 10 bytes and paceBytes 4 the pieces are 4, 4 and 2 bytes, with a pause
      // after each, the last included. paceBytes must be above zero, or the loop makes no
      // progress.
      for (std::string_view rest = response.body; !rest.empty();) {
        const std::string_view piece = rest.substr(0, response.paceBytes);
        if (!WriteAll(connection, piece, stop) || stop.WaitFor(response.paceInterval)) {
          return false;
        }
        rest.remove_prefix(piece.size());
      }
      return true;
    }
    case DeviceResponse::Delivery::kEndless:
      if (!WriteAll(connection, ResponseHead(response), stop)) {
        return false;
      }
      // Runs until the client stops accepting data or the stop signal is raised, so this delivery
      // always ends the connection.
      while (WriteAll(connection, EndlessChunk(), stop) && !stop.WaitFor(kEndlessChunkInterval)) {
      }
      return false;
    case DeviceResponse::Delivery::kCut:
      WriteAll(connection, ResponseHead(response) + std::string(CutBody(response.body)), stop);
      return false;
    case DeviceResponse::Delivery::kSilent:
      // Nothing is written, not even a head. The wait ends early only through the stop signal, so
      // a client that leaves does not free this thread.
      stop.WaitFor(kSilenceLimit);
      return false;
  }
  return false;
}

}  // namespace printer_sim
