#pragma once
// Winsock started for the life of the object (WSAStartup, then WSACleanup).

namespace sdi {

class WinsockSession {
 public:
  WinsockSession();
  ~WinsockSession();
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;

  // Winsock could be started; without it no probe can be sent.
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace sdi
