#pragma once
// The printer's USB bulk channel as a TCP byte stream. A client writes
// HTTP requests by hand and reads raw answers ("HTTP/1.1 200 OK\r\n
// Content-Type: text/xml\r\nContent-Length: N\r\n\r\n" + body, one
// write); several requests may follow on one connection. A connection
// whose first bytes are not an HTTP request carries a raw print job.
#include <memory>
#include <string>

#include "tools/printer-sim/DeviceRequestHandler.h"
#include "tools/printer-sim/JobReceiver.h"
#include "tools/printer-sim/TcpListener.h"

namespace printer_sim {

class UsbChannelServer {
 public:
  static std::unique_ptr<UsbChannelServer> Start(const std::string& address, int port, DeviceRequestHandler& handler,
                                                 JobReceiver& receiver, std::string& error);
  int Port() const { return listener_->Port(); }

 private:
  UsbChannelServer(std::unique_ptr<TcpListener> listener, DeviceRequestHandler& handler, JobReceiver& receiver)
      : handler_(handler), receiver_(receiver), listener_(std::move(listener)) {}
  void Serve(int connection, const StopSignal& stop);
  // Writes one answer; false when the connection must end.
  bool Answer(int connection, const DeviceResponse& response, const StopSignal& stop);

  DeviceRequestHandler& handler_;
  JobReceiver& receiver_;
  std::unique_ptr<TcpListener> listener_;  // last: stopped first
};

}  // namespace printer_sim
