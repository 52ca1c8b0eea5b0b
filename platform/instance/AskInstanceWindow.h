#pragma once
// The second copy's side of the window request (see WindowRequest.h): where
// the holder of a name answers, and asking it to raise its window.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "platform/instance/WindowRequest.h"
#include "platform/mutex/LockFilePlaces.h"

namespace platform {

// The socket beside the name's lock file in the user's own folder: the lock
// file's name with ".window" for ".lock". Empty when the folder is missing
// or fails its checks (it is never made here), or the name has no file.
std::string WindowEndpointPath(const LockPlaces& places, uid_t uid, std::string_view name);

// Connects to the endpoint, checks that the process behind it is the user's
// (SO_PEERCRED), asks it to raise the window with the title, and waits at
// most `limit` for the answer. Line breaks in the title become blanks.
WindowAnswer AskToRaiseWindow(const std::string& path, uid_t uid, const std::string& title,
                              std::chrono::milliseconds limit);

}  // namespace platform
