#pragma once
// A listening TCP socket on one address and port, with an accept thread.
// Each connection is handed to the handler, either on its own thread or,
// for a one-at-a-time service, on the accept thread itself. Stop closes
// the listening socket (new connections are refused from then on), raises
// the stop signal and joins every thread.
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/printer-sim/StopSignal.h"
#include "platform/system/UniqueFd.h"

namespace printer_sim {

using platform::UniqueFd;

class TcpListener {
 public:
  using ConnectionHandler = std::function<void(int connection, const StopSignal& stop)>;
  enum class Mode { kThreadPerConnection, kOneAtATime };

  // Binds address (numeric IPv4 or IPv6) and port (0: any free port) and
  // listens. Nothing, with error set, on failure.
  static std::unique_ptr<TcpListener> Open(const std::string& address, int port, std::string& error);

  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;
  ~TcpListener();

  int Port() const { return port_; }
  void Start(ConnectionHandler handler, Mode mode);
  void Stop();

 private:
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  TcpListener(UniqueFd socket, int port) : socket_(std::move(socket)), port_(port) {}
  void AcceptLoop();
  void Serve(UniqueFd connection);
  void JoinFinished();

  UniqueFd socket_;
  int port_;
  StopSignal stop_;
  ConnectionHandler handler_;
  Mode mode_ = Mode::kThreadPerConnection;
  std::thread acceptThread_;
  std::list<Connection> connections_;  // touched by the accept thread only, and by Stop after joining it
};

}  // namespace printer_sim
