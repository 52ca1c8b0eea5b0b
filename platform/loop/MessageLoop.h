#pragma once
// The one event loop of the program and its clock. Every wait of the program
// (timers, sleeps, the nested loops that wait for the printer, the modal
// dialogs) goes through this interface, so that on a loop with a clock of
// its own a five-minute wait can run in milliseconds.
#include <cstdint>
#include <functional>

namespace platform {

using WindowId = unsigned;  // 0: no window (thread messages)

enum class MessageType {
  Timer,            // id: the timer's identifier
  QueryEndSession,  // the session is asked to end; a window answers through its handler
  EndSession,       // flag: the session really ends
  Quit,             // the loop is to end
  Command,          // id: the control or command (1 OK/Close, 2 Escape/Cancel);
                    // flag: implied by the view, nobody can answer it
  SysCommand,       // id: the system-menu command
  Help,             // F1
  Paint,            // the window was shown or uncovered
};

struct Message {
  MessageType type = MessageType::Quit;
  WindowId window = 0;
  unsigned id = 0;
  bool flag = false;
};

// A window's message handler. For QueryEndSession the result is the answer
// (true: the session may end); for other messages it is ignored.
using WindowProcedure = std::function<bool(const Message&)>;

class MessageLoop {
 public:
  virtual ~MessageLoop() = default;

  // Milliseconds since the system started, wrapping at 2^32.
  virtual uint32_t TickCount() = 0;
  // Blocks the thread; messages that arrive meanwhile stay queued.
  virtual void Sleep(unsigned milliseconds) = 0;

  // Starts (or restarts) a periodic timer. For window 0 the loop chooses the
  // identifier and returns it; for a window the given id is used and returned.
  // Returns 0 on failure.
  virtual unsigned SetTimer(WindowId window, unsigned id, unsigned elapseMs) = 0;
  virtual bool KillTimer(WindowId window, unsigned id) = 0;

  // Takes the next message, waiting for one. Timer messages come only when no
  // other message is waiting, and a timer that fell due several times while
  // the thread was busy comes once.
  virtual Message GetMessage() = 0;
  virtual void PostMessage(const Message& message) = 0;

  // Windows: their procedures receive the messages addressed to them through
  // DispatchMessage, and the session messages sent to every window.
  virtual WindowId RegisterWindow(WindowProcedure procedure) = 0;
  virtual void UnregisterWindow(WindowId window) = 0;
  // Hands a message to its window's procedure; returns the procedure's
  // result, or true when there is no such window.
  virtual bool DispatchMessage(const Message& message) = 0;

  // The desktop session asks to end (or ends): the message goes at once to
  // every window, and into the queue for a loop that waits without a window.
  // The query's answer is false when a window refused.
  virtual bool BroadcastQueryEndSession() = 0;
  virtual void BroadcastEndSession(bool ending) = 0;
};

}  // namespace platform
