#pragma once
// Where the copy of the program that holds a name answers a second copy's
// request to bring its window to the front (see WindowRequest.h): a Unix
// stream socket, served on a thread of its own so that it answers while the
// program waits in a dialog or for the printer.
//
// Only peers of the given user are answered: the kernel's credentials of
// the connecting process (SO_PEERCRED) are checked, and a request of any
// other user is dropped without an answer. The socket lives in the user's
// own lock folder, beside the name's lock file, which no one else can reach.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/system/UniqueFd.h"

namespace platform {

class InstanceWindowEndpoint {
 public:
  // Raises the program's top-level window with the title, if there is one;
  // true when it did. Called on the endpoint's thread.
  using RaiseWindow = std::function<bool(const std::string& title)>;

  // Listens at the path. Whatever socket is there is replaced (the caller
  // holds the name, so it is a dead holder's); anything else at the path is
  // left alone and the endpoint does not listen.
  InstanceWindowEndpoint(std::string path, uid_t uid, RaiseWindow raise);
  // Stops answering and removes its socket.
  ~InstanceWindowEndpoint();
  InstanceWindowEndpoint(const InstanceWindowEndpoint&) = delete;
  InstanceWindowEndpoint& operator=(const InstanceWindowEndpoint&) = delete;

  bool Listening() const { return listening_.Valid(); }
  const std::string& Path() const { return path_; }

 private:
  void Serve();
  void Answer(const UniqueFd& peer);

  std::string path_;
  uid_t uid_;
  RaiseWindow raise_;
  UniqueFd listening_;
  UniqueFd stop_;  // an eventfd that ends the thread
  dev_t socketDevice_ = 0;
  ino_t socketInode_ = 0;
  std::thread thread_;
};

}  // namespace platform
