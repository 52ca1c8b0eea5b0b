#include "app/ModalLoop.h"

bool RunModalLoop(platform::MessageLoop& loop, const bool& ended) {
  while (!ended) {
    const platform::Message message = loop.GetMessage();
    if (message.type == platform::MessageType::Quit) {
      loop.PostMessage(message);  // for the loop around this one
      return false;
    }
    // Session messages reached every window when they were broadcast; the
    // queued copy is for loops without a window.
    if (message.window == 0) continue;
    loop.DispatchMessage(message);
  }
  return true;
}
