/*
 * Starts Winsock 2.2 for the object's lifetime and ends it only if starting succeeded.
 */
#include "platform/win32/usb/WinsockSession.h"

#include <winsock2.h>

namespace platform::usb {

WinsockSession::WinsockSession() {
  WSADATA data{};
  started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession() {
  if (started_) ::WSACleanup();
}

}  // namespace platform::usb
