/*
 * Ties the answering and the asking side together: both derive the socket path from the same
 * places, user and name, so they meet at one file.
 */
#include "platform/instance/InstanceWindows.h"

#include "platform/instance/AskInstanceWindow.h"

namespace platform {

InstanceWindows::InstanceWindows(LockPlaces places, uid_t uid, std::string name,
                                 InstanceWindowEndpoint::RaiseWindow raise)
    : places_(std::move(places)), uid_(uid), name_(std::move(name)), raise_(std::move(raise)) {}

InstanceWindows::~InstanceWindows() = default;

void InstanceWindows::Answer() {
  // A second endpoint would replace the first one's socket. One that failed to listen is kept too,
  // so there is no retry.
  if (endpoint_) return;
  endpoint_ = std::make_unique<InstanceWindowEndpoint>(WindowEndpointPath(places_, uid_, name_), uid_, raise_);
}

WindowAnswer InstanceWindows::AskToRaise(const std::string& title) const {
  return AskToRaiseWindow(WindowEndpointPath(places_, uid_, name_), uid_, title, kAnswerLimit);
}

}  // namespace platform
