#pragma once
// The message loop of a modal window: it dispatches every message until the
// window has ended.
#include "platform/loop/MessageLoop.h"

namespace platform {

// Runs until ended is set by a window procedure; returns false when a Quit
// message came first (it is posted again for the loop around this one).
inline bool RunModalLoop(MessageLoop& loop, const bool& ended) {
  while (!ended) {
    const Message message = loop.GetMessage();
    if (message.type == MessageType::Quit) {
      loop.PostMessage(message);
      return false;
    }
    // Session messages reached every window when they were broadcast; the
    // queued copy is for loops without a window.
    if (message.window == 0) continue;
    loop.DispatchMessage(message);
  }
  return true;
}

}  // namespace platform
