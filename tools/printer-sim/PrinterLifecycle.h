#pragma once
// The printer's own thread: programs new firmware, restarts, and keeps
// the document ports (web server and USB channel) up or down to match the
// printer's phase and the "refuse" fault. Every change of the ports goes
// through this thread, so a request served on a port can ask for it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tools/printer-sim/Printer.h"

namespace printer_sim {

// The ports the lifecycle switches.
class ServiceSwitch {
 public:
  virtual ~ServiceSwitch() = default;
  // Idempotent: brings the ports up or down.
  virtual void SetUp(bool up) = 0;
};

class PrinterLifecycle {
 public:
  struct Timing {
    std::chrono::milliseconds program;
    std::chrono::milliseconds restart;
  };

  PrinterLifecycle(Printer& printer, Timing timing) : printer_(printer), timing_(timing) {}
  PrinterLifecycle(const PrinterLifecycle&) = delete;
  PrinterLifecycle& operator=(const PrinterLifecycle&) = delete;
  ~PrinterLifecycle();

  // Brings the ports in line at once, then starts the thread.
  void Start(ServiceSwitch& services);
  // Ends the thread; a cycle in progress stops where it is.
  void Shutdown();

  // Queued, carried out one after the other by the thread: an
  // installation programs the printer, then restarts it.
  void Install(Installation installation);
  void Restart();
  // Ports up or down as the phase and faults say, as soon as possible.
  void Reconcile();

 private:
  struct Request {
    std::optional<Installation> installation;  // set: program first, then restart
  };

  void Run();
  void Execute(const Request& request);
  // Waits until deadline, reconciling on the way; false on shutdown.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline);
  void ReconcileNow();

  Printer& printer_;
  Timing timing_;
  ServiceSwitch* services_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> requests_;
  bool reconcile_ = false;
  bool shutdown_ = false;
  std::thread thread_;
};

}  // namespace printer_sim
