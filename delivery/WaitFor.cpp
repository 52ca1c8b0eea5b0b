// Waiting until the printer may be given data: its status is read at once
// and then every 20 seconds while it is in one of the wait states.
#include <algorithm>

#include "app/CDownloaderApp.h"
#include "platform/loop/MessageLoop.h"
#include "xml/ProductStatusDyn.h"

namespace {

// The same interval twice, for the timer and for the budget; change both together.
constexpr unsigned kReadingIntervalMs = 20000;
constexpr int kReadingIntervalSeconds = 20;

bool Contains(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

// Runs a message loop of its own, so other messages are still dispatched during the wait. False
// means an exit state, a failed reading or a spent budget. True means the loop ended otherwise:
// the status is in neither list, or a quit or session message broke the wait.
bool CDownloaderApp::WaitFor(PrinterConnection connection, std::vector<std::string> waitStates,
                             std::vector<std::string> exitStates, int budgetSeconds) {
  log_->Write("Downloader -WaitFor %d seconds - Entry", budgetSeconds);
  if (waitStates.empty()) {
    log_->Write("Downloader -WaitFor. No wait states defined. Return true.");
    return true;
  }
  platform::MessageLoop& loop = *platform_.loop;
  // No delay for the first reading; it takes the same path through the loop as the later ones.
  unsigned timer = loop.SetTimer(0, 0, 0);
  int remaining = budgetSeconds;
  bool exitState = false;
  bool timedOut = false;
  ProductStatusDyn status;

  while (!exitState) {
    const platform::Message message = loop.GetMessage();
    bool decide = false;
    switch (message.type) {
      case platform::MessageType::Quit:
        decide = true;
        break;
      case platform::MessageType::Timer:
        // A tick of another timer is passed on to its owner and does not count as a reading.
        if (message.window != 0 || message.id != timer) {
          loop.DispatchMessage(message);
          break;
        }
        log_->Write("Downloader -WaitFor remaining time = %d seconds", remaining);
        // Each timer serves one reading. Left running, it would go on ticking beside the one set
        // below.
        loop.KillTimer(0, timer);
        if (!ReadXMLFile(connection, "/DevMgmt/ProductStatusDyn.xml", &status)) {
          log_->Write("Downloader -WaitFor() - ReadXMLFile failed");
          return false;
        }
        log_->Write("Downloader -WaitFor() device status read: [%s]", status.statusCategory);
        // Checked first, so a status found in both lists counts as an exit state.
        if (Contains(exitStates, status.statusCategory)) {
          exitState = true;
        } else if (!Contains(waitStates, status.statusCategory)) {
          decide = true;  // ready
        } else if (remaining > 0) {
          // The budget is spent in whole intervals: with 50 seconds the readings at 0, 20 and 40
          // seconds see 50, 30 and 10 left, and the one at 60 sees -10 and times out. A budget of
          // 0 still allows one reading.
          remaining -= kReadingIntervalSeconds;
          timer = loop.SetTimer(0, 0, kReadingIntervalMs);
        } else {
          timedOut = true;
        }
        break;
      case platform::MessageType::QueryEndSession:
        // Only a message without a window is meant for this wait; a window's own goes to that
        // window.
        if (message.window != 0) {
          loop.DispatchMessage(message);
          break;
        }
        log_->Write("Downloader -WaitFor WM_QUERYENDSESSION, trying to stall reboot");
        rebootRequested = true;
        decide = true;
        break;
      case platform::MessageType::EndSession:
        if (message.window != 0) {
          loop.DispatchMessage(message);
          break;
        }
        log_->Write("Downloader -WaitFor message loop : WM_ENDSESSION");
        log_->Write("Downloader-WaitFor WM_ENDSESSION, session %s ending, timer %s expired",
                    std::string(message.flag ? "is" : "is NOT"), std::string(remaining > 0 ? "is NOT" : "is"));
        decide = true;
        break;
      default:
        loop.DispatchMessage(message);
        break;
    }
    // No timer is left to stop here: the tick that found the budget spent has already stopped its
    // own.
    if (timedOut) {
      log_->Write("Downloader -WaitFor. Timer expired, return false");
      return false;
    }
    if (decide) break;
  }
  // Needed when a quit or session message ends the wait while the next reading is still pending.
  loop.KillTimer(0, timer);
  if (exitState) {
    log_->Write("Downloader -WaitFor. Device entered an exit state, return false");
    return false;
  }
  log_->Write("Downloader -WaitFor. Device is ready for download, return true");
  return true;
}
