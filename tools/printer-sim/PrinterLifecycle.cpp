/*
 * Runs a worker thread that takes requests from a queue and carries out the programming and
 * restart cycles. Install, Restart and Reconcile merely record what is wanted under the mutex and
 * wake the thread, so they return without waiting for the work. Start has to come first, because
 * it supplies the services that ReconcileNow dereferences.
 */
#include "tools/printer-sim/PrinterLifecycle.h"

#include "tools/printer-sim/EventLog.h"
#include "tools/printer-sim/KeyValueText.h"

namespace printer_sim {

PrinterLifecycle::~PrinterLifecycle() {
  Shutdown();
}

void PrinterLifecycle::Start(ServiceSwitch& services) {
  services_ = &services;
  // Runs on the caller's thread, before the worker exists, so the two cannot switch the ports at
  // the same time.
  ReconcileNow();
  thread_ = std::thread([this] { Run(); });
}

void PrinterLifecycle::Shutdown() {
  {
    const std::lock_guard lock(mutex_);
    shutdown_ = true;
  }
  wake_.notify_all();
  // The destructor calls this again after an explicit Shutdown; by then the thread is no longer
  // joinable.
  if (thread_.joinable()) {
    thread_.join();
  }
}

void PrinterLifecycle::Install(Installation installation) {
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back({std::move(installation)});
  }
  wake_.notify_all();
}

void PrinterLifecycle::Restart() {
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back({std::nullopt});
  }
  wake_.notify_all();
}

void PrinterLifecycle::Reconcile() {
  {
    const std::lock_guard lock(mutex_);
    reconcile_ = true;
  }
  wake_.notify_all();
}

void PrinterLifecycle::Run() {
  for (;;) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return shutdown_ || reconcile_ || !requests_.empty(); });
    if (shutdown_) {
      return;
    }
    if (reconcile_) {
      // Cleared before unlocking, so a Reconcile that arrives during ReconcileNow sets it again
      // and gets its own pass. SetUp runs without the mutex, which leaves other threads free to
      // queue requests meanwhile.
      reconcile_ = false;
      lock.unlock();
      ReconcileNow();
      continue;
    }
    const Request request = std::move(requests_.front());
    requests_.pop_front();
    lock.unlock();
    Execute(request);
  }
}

void PrinterLifecycle::Execute(const Request& request) {
  using Clock = std::chrono::steady_clock;
  if (request.installation) {
    LogEvent("state: programming {} for {} ms", Describe(*request.installation), timing_.program.count());
    printer_.BeginProgramming();
    if (!WaitUntil(Clock::now() + timing_.program)) {
      return;
    }
  }
  LogEvent("state: restarting for {} ms", timing_.restart.count());
  printer_.BeginRestart();
  // Taken before ReconcileNow, so the time spent switching the ports counts towards the restart
  // time.
  const auto backUp = Clock::now() + timing_.restart;
  ReconcileNow();
  if (!WaitUntil(backUp)) {
    return;
  }
  printer_.FinishRestart(request.installation);
  const PrinterState state = printer_.Snapshot();
  LogEvent("state: ready, firmware {}, language {}, country {}, available languages {}", state.firmwareDate,
           state.language, state.country, JoinList(state.availableLanguages));
  ReconcileNow();
}

bool PrinterLifecycle::WaitUntil(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    std::unique_lock lock(mutex_);
    // False means the deadline passed with neither flag set. New installations and restarts do not
    // end this wait; they stay queued until the current cycle is over. The deadline is absolute,
    // so reconciling on the way does not lengthen it.
    const bool woken = wake_.wait_until(lock, deadline, [this] { return shutdown_ || reconcile_; });
    if (shutdown_) {
      return false;
    }
    if (!woken) {
      return true;
    }
    reconcile_ = false;
    lock.unlock();
    ReconcileNow();
  }
}

void PrinterLifecycle::ReconcileNow() {
  // Programming alone leaves the ports up; a restart or the refuse fault takes them down.
  const bool up = printer_.Phase() != PrinterPhase::kRestarting && !printer_.Faults().Has(PrinterFault::kRefuse);
  services_->SetUp(up);
}

}  // namespace printer_sim
