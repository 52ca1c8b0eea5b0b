/*
 * Starts Winsock 2.2 and balances only a successful start with a cleanup at destruction.
 */
#include "platform/win32/WinsockSession.h"

#include <winsock2.h>

namespace platform {

WinsockSession::WinsockSession() {
  WSADATA data{};
  started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession() {
  if (started_) ::WSACleanup();
}

}  // namespace platform
