#pragma once
// Winsock started for as long as the object lives (WSAStartup and
// WSACleanup are counted by the system, so sessions may overlap). Used by
// the USB channel library and the discovery library.
namespace platform {

class WinsockSession {
 public:
  WinsockSession();
  ~WinsockSession();
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;

  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace platform
