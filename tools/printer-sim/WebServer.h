#pragma once
// The printer's embedded web server on one address and port, built on the
// HTTP server library. Every request goes to the DeviceRequestHandler;
// the slow, endless and dropped answers are carried out here. A control
// server serves only the simulator's own pages.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "tools/printer-sim/DeviceRequestHandler.h"
#include "tools/printer-sim/StopSignal.h"

namespace httplib {
class Server;
}

namespace printer_sim {

class WebServer {
 public:
  enum class Pages { kAll, kSimulatorOnly };

  // Binds address:port (0: any free port) and serves on a thread of its
  // own; nothing, with error set, when the port cannot be bound.
  static std::unique_ptr<WebServer> Start(const std::string& address, int port, DeviceRequestHandler& handler,
                                          Pages pages, std::string channel, std::string& error);

  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;
  // Stops listening at once, ends slow and endless answers, joins.
  ~WebServer();

  int Port() const { return port_; }

 private:
  WebServer(DeviceRequestHandler& handler, Pages pages, std::string channel);
  void InstallRoutes();

  DeviceRequestHandler& handler_;
  Pages pages_;
  std::string channel_;
  std::unique_ptr<httplib::Server> server_;
  StopSignal stopping_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace printer_sim
