#pragma once
// The message loop of a modal window: it dispatches every message until the
// window has ended.
#include <vector>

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

// Runs until ended is set by a window procedure, for a window of another
// kind (a box of the desktop) that may open while the program waits without
// a window: the messages for no window and a Quit (which ends it) are kept
// and posted again, in order, for the loop around this one.
inline void RunModalLoopKeepingOthers(MessageLoop& loop, const bool& ended) {
  std::vector<Message> forLater;
  while (!ended) {
    const Message message = loop.GetMessage();
    if (message.window == 0 || message.type == MessageType::Quit) {
      forLater.push_back(message);
      if (message.type == MessageType::Quit) break;
      continue;
    }
    loop.DispatchMessage(message);
  }
  for (const Message& message : forLater) loop.PostMessage(message);
}

}  // namespace platform
