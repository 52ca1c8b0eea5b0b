/*
 * Starts and stops the two servers under one lock, so Open and SetUp never overlap. Open must come
 * first, because SetUp binds the port numbers that Open stored.
 */
#include "tools/printer-sim/DeviceServices.h"

#include "tools/printer-sim/EventLog.h"

namespace printer_sim {

bool DeviceServices::Open(int httpPort, int usbPort, std::string& error) {
  const std::lock_guard lock(mutex_);
  web_ = WebServer::Start(address_, httpPort, handler_, WebServer::Pages::kAll, "http", error);
  if (!web_) {
    return false;
  }
  usb_ = UsbChannelServer::Start(address_, usbPort, handler_, receiver_, error);
  if (!usb_) {
    return false;
  }
  // Asks the servers for their ports, since a requested 0 is replaced by the system's choice.
  httpPort_ = web_->Port();
  usbPort_ = usb_->Port();
  return true;
}

void DeviceServices::SetUp(bool up) {
  const std::lock_guard lock(mutex_);
  if (!up) {
    if (web_ || usb_) {
      web_.reset();
      usb_.reset();
      LogEvent("ports: http and usb down (connections refused)");
    }
    return;
  }
  const bool wasUp = web_ && usb_;
  std::string error;
  // Each server is started only if missing. One that fails stays null, and the next SetUp(true)
  // tries it again.
  if (!web_ && !(web_ = WebServer::Start(address_, httpPort_, handler_, WebServer::Pages::kAll, "http", error))) {
    LogEvent("ports: http not back up: {}", error);
  }
  if (!usb_ && !(usb_ = UsbChannelServer::Start(address_, usbPort_, handler_, receiver_, error))) {
    LogEvent("ports: usb not back up: {}", error);
  }
  if (!wasUp && web_ && usb_) {
    LogEvent("ports: http and usb up");
  }
}

}  // namespace printer_sim
