/*
 * Asks the Avahi daemon for a host's address and waits for the answer by running Avahi's event
 * loop in the calling thread. The resolver reports through a callback, which fills a small shared
 * record that the waiting loop watches. IPv4 and IPv6 are asked one after the other, each with
 * half of the time limit.
 */
#include "setup/MdnsHostName.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <array>
#include <memory>

namespace setup {
namespace {

struct PollFreer {
  void operator()(AvahiSimplePoll* poll) const { avahi_simple_poll_free(poll); }
};
struct ClientFreer {
  void operator()(AvahiClient* client) const { avahi_client_free(client); }
};
struct ResolverFreer {
  void operator()(AvahiHostNameResolver* resolver) const { avahi_host_name_resolver_free(resolver); }
};

struct Lookup {
  bool done = false;
  std::optional<std::string> address;
};

void Found(AvahiHostNameResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
           const AvahiAddress* address, AvahiLookupResultFlags, void* context) {
  Lookup& lookup = *static_cast<Lookup*>(context);
  // Set for a failure too, so that the wait ends at once instead of running to the deadline.
  lookup.done = true;
  if (event != AVAHI_RESOLVER_FOUND || address == nullptr) return;
  std::array<char, AVAHI_ADDRESS_STR_MAX> text{};
  avahi_address_snprint(text.data(), text.size(), address);
  lookup.address = text.data();
}

}  // namespace

std::optional<std::string> MdnsHostAddress(const std::string& hostName, std::chrono::milliseconds limit,
                                           std::string& problem) {
  const std::unique_ptr<AvahiSimplePoll, PollFreer> poll(avahi_simple_poll_new());
  if (!poll) {
    problem = "out of memory";
    return std::nullopt;
  }
  int error = 0;
  // Declared after the poll object and therefore freed before it, as the client uses the poll
  // until its end.
  const std::unique_ptr<AvahiClient, ClientFreer> client(
      avahi_client_new(avahi_simple_poll_get(poll.get()), AvahiClientFlags(0), nullptr, nullptr, &error));
  if (!client) {
    problem = std::string("the Avahi daemon cannot be asked: ") + avahi_strerror(error);
    return std::nullopt;
  }
  Lookup lookup;
  // IPv4 first: that is the address the printer's port monitor records.
  for (const AvahiProtocol protocol : {AVAHI_PROTO_INET, AVAHI_PROTO_INET6}) {
    // Cleared for each protocol; a "done" left from IPv4 would end the IPv6 wait before it began.
    lookup = Lookup{};
    const std::unique_ptr<AvahiHostNameResolver, ResolverFreer> resolver(avahi_host_name_resolver_new(
        client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, hostName.c_str(), protocol, AvahiLookupFlags(0), Found,
        &lookup));
    if (!resolver) continue;
    // With a limit of 5 seconds each protocol gets 2.5.
    const auto deadline = std::chrono::steady_clock::now() + limit / 2;
    while (!lookup.done && std::chrono::steady_clock::now() < deadline) {
      // Waits at most 100 ms at a time, so the deadline is checked even when no event comes.
      if (avahi_simple_poll_iterate(poll.get(), 100) != 0) break;
    }
    if (lookup.address) return lookup.address;
  }
  problem = "the Avahi daemon does not know the host " + hostName;
  return std::nullopt;
}

}  // namespace setup
