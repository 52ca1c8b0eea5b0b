/*
 * Puts the device request handler behind an HTTP server from cpp-httplib, which runs on a thread
 * of its own. One function serves all the routes: it filters the path, asks the handler for a
 * response and translates its delivery into what the library offers. Slow, cut and endless bodies
 * become content providers, which the library calls after that function has returned, so they own
 * or copy the data they need. Waits in these paths watch the stop signal, which the destructor
 * raises before it stops the server and joins its thread.
 */
#include "tools/printer-sim/WebServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>

#include "tools/printer-sim/ConnectionDropper.h"
#include "tools/printer-sim/EventLog.h"

namespace printer_sim {
namespace {

// How long Start waits for the server thread to report that it is running.
constexpr std::chrono::seconds kStartLimit(5);
constexpr std::chrono::hours kSilenceLimit(1);

// Reuse of the address lets the port be bound again right after a
// restart; no SO_REUSEPORT, so a second process cannot share the port.
void ReuseAddressOnly(socket_t socket) {
  const int on = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

}  // namespace

WebServer::WebServer(DeviceRequestHandler& handler, Pages pages, std::string channel)
    : handler_(handler), pages_(pages), channel_(std::move(channel)), server_(std::make_unique<httplib::Server>()) {}

std::unique_ptr<WebServer> WebServer::Start(const std::string& address, int port, DeviceRequestHandler& handler,
                                            Pages pages, std::string channel, std::string& error) {
  std::unique_ptr<WebServer> web(new WebServer(handler, pages, std::move(channel)));
  httplib::Server& server = *web->server_;
  server.set_socket_options(ReuseAddressOnly);
  // Short idle keep-alive so that a stop is not held up by idle clients.
  server.set_keep_alive_timeout(1);
  web->InstallRoutes();
  // Port 0 gives the port the system chose, any other port itself. A failed bind gives -1, which
  // the next check turns into an error.
  web->port_ = port == 0 ? server.bind_to_any_port(address) : (server.bind_to_port(address, port) ? port : -1);
  if (web->port_ <= 0) {
    error = fmt::format("cannot listen on {} port {}", address, port);
    return nullptr;
  }
  // The reference stays valid because the server lives on the heap, owned by the WebServer that
  // later joins this thread.
  web->thread_ = std::thread([&server] { server.listen_after_bind(); });
  // The server can only be stopped once it runs.
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A late start is only logged, and the server is still returned, since its port is already
  // bound.
  if (!server.is_running()) {
    LogEvent("{}: web server on port {} did not start in time", web->channel_, web->port_);
  }
  return web;
}

WebServer::~WebServer() {
  // Raised first, so that silent and paced replies stop waiting; otherwise the join could last as
  // long as the longest of those waits.
  stopping_.Raise();
  server_->stop();
  if (thread_.joinable()) {
    thread_.join();
  }
}

void WebServer::InstallRoutes() {
  const auto serve = [this](const httplib::Request& request, httplib::Response& reply) {
    // In this mode other paths are refused here and do not reach the device request handler.
    if (pages_ == Pages::kSimulatorOnly && !DeviceRequestHandler::IsSimulatorPage(request.path)) {
      reply.status = 404;
      reply.set_content("Only the /sim/ pages are served here.\n", "text/plain");
      return;
    }
    DeviceResponse response = handler_.Handle(channel_, request.method, request.path, request.body);
    reply.status = response.status;
    for (const auto& [name, value] : response.headers) {
      reply.set_header(name, value);
    }
    // The connection is found by its local port and the client's address and port, and cut from
    // outside the library.
    const auto drop = [&] {
      if (!DropConnection(request.local_port, request.remote_addr, request.remote_port)) {
        LogEvent("{}: connection from {}:{} not found to drop", channel_, request.remote_addr, request.remote_port);
      }
    };
    switch (response.delivery) {
      case DeviceResponse::Delivery::kDrop:
        drop();
        break;
      case DeviceResponse::Delivery::kWhole:
        // With neither body nor type the reply keeps just its status and headers.
        if (!response.body.empty() || !response.contentType.empty()) {
          reply.set_content(response.body, response.contentType);
        }
        break;
      case DeviceResponse::Delivery::kSlow: {
        // Shared with the provider, because response is gone by the time the library asks for the
        // body.
        auto body = std::make_shared<const std::string>(std::move(response.body));
        reply.set_content_provider(
            body->size(), response.contentType,
            [this, body, bytes = response.paceBytes, pause = response.paceInterval](
                std::size_t offset, std::size_t length, httplib::DataSink& sink) {
              // length is what remains from offset on. For 10 bytes with paceBytes 4 the calls
              // come with offsets 0, 4 and 8 and send 4, 4 and 2 bytes. Returning false, on a
              // failed write or a stop, abandons the reply.
              const std::size_t count = std::min(bytes, length);
              return sink.write(body->data() + offset, count) && !stopping_.WaitFor(pause);
            });
        break;
      }
      case DeviceResponse::Delivery::kCut: {
        // The whole length is announced; the provider gives up halfway, and
        // the server closes the connection.
        auto sent = std::make_shared<const std::string>(CutBody(response.body));
        reply.set_content_provider(response.body.size(), response.contentType,
                                   [sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // The first call, at offset 0, sends the whole cut part. The
                                     // test keeps the subtraction from wrapping around should
                                     // offset lie at or past its end.
                                     if (offset < sent->size()) sink.write(sent->data() + offset, sent->size() - offset);
                                     return false;
                                   });
        break;
      }
      case DeviceResponse::Delivery::kSilent:
        // Held until the printer stops; the client gives up long before.
        stopping_.WaitFor(kSilenceLimit);
        // The connection is cut before the function returns, so the client does not get an empty
        // reply after the silence.
        drop();
        break;
      case DeviceResponse::Delivery::kEndless:
        // No length is given, so the body goes on until a write fails or the stop signal is
        // raised.
        reply.set_content_provider(response.contentType, [this](std::size_t, httplib::DataSink& sink) {
          const std::string& chunk = EndlessChunk();
          return sink.write(chunk.data(), chunk.size()) && !stopping_.WaitFor(kEndlessChunkInterval);
        });
        break;
    }
  };
  // The pattern matches every path, which leaves the answer for unknown pages to the device
  // request handler.
  server_->Get(".*", serve);
  server_->Put(".*", serve);
  server_->Post(".*", serve);
  server_->Delete(".*", serve);
}

}  // namespace printer_sim
