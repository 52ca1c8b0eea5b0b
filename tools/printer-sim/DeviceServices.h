#pragma once
// The ports the printer takes down while it restarts or refuses: its web
// server and its USB channel. They keep the port numbers they first got,
// so a port chosen by the system (0) stays the same across restarts.
#include <memory>
#include <mutex>
#include <string>

#include "tools/printer-sim/DeviceRequestHandler.h"
#include "tools/printer-sim/JobReceiver.h"
#include "tools/printer-sim/PrinterLifecycle.h"
#include "tools/printer-sim/UsbChannelServer.h"
#include "tools/printer-sim/WebServer.h"

namespace printer_sim {

class DeviceServices : public ServiceSwitch {
 public:
  DeviceServices(std::string address, DeviceRequestHandler& handler, JobReceiver& receiver)
      : address_(std::move(address)), handler_(handler), receiver_(receiver) {}

  // Binds both ports for the first time; false with error set on failure.
  bool Open(int httpPort, int usbPort, std::string& error);
  void SetUp(bool up) override;

  int HttpPort() const { return httpPort_; }
  int UsbPort() const { return usbPort_; }

 private:
  std::string address_;
  DeviceRequestHandler& handler_;
  JobReceiver& receiver_;
  std::mutex mutex_;
  int httpPort_ = 0;
  int usbPort_ = 0;
  std::unique_ptr<WebServer> web_;
  std::unique_ptr<UsbChannelServer> usb_;
};

}  // namespace printer_sim
