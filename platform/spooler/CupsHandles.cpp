/*
 * Connects to a print scheduler, fetches its destinations and reads their attributes. A caller
 * first gets a connection from ConnectToScheduler, passes it to FetchDestinations, and then
 * filters the entries by the type tests. Failures are returned in the caller's Failure, while the
 * reply limit is shared by the whole process.
 */
#include "platform/spooler/CupsHandles.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sys/socket.h>

namespace platform::cups {

namespace {
constexpr int kConnectTimeoutMs = 30000;
std::chrono::milliseconds replyTimeout{30000};

// The attribute is a bit mask written as decimal text: "6" tested for bit 2 gives 6 & 2 = 2, so
// true. Text that is missing, too large or followed by other characters, such as "6x", counts as
// no bits set.
bool HasTypeBits(const cups_dest_t& dest, unsigned bits) {
  const std::string type = Attribute(dest, "printer-type");
  unsigned value = 0;
  const auto [end, error] = std::from_chars(type.data(), type.data() + type.size(), value);
  if (error != std::errc() || end != type.data() + type.size()) return false;
  return (value & bits) != 0;
}
}  // namespace

std::string Attribute(const cups_dest_t& dest, const char* name) {
  // A missing option comes back as a null pointer, from which a std::string must not be built.
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

bool IsRemote(const cups_dest_t& dest) { return HasTypeBits(dest, CUPS_PRINTER_REMOTE); }

bool IsClass(const cups_dest_t& dest) { return HasTypeBits(dest, CUPS_PRINTER_CLASS); }

HttpConnection ConnectToScheduler(const std::string& server, Failure& failure) {
  // Cleared first so that an error left by earlier work is not reported as the reason; it is saved
  // right after the failure, before building the text can change it.
  errno = 0;
  HttpConnection http(httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                   /*blocking=*/1, kConnectTimeoutMs, nullptr));
  if (!http) {
    const int error = errno;
    failure.code = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    failure.text = "Cannot connect to the print scheduler at " + server;
    if (error != 0) failure.text += std::string(": ") + std::strerror(error);
    return http;
  }
  // Without a callback, a wait past the limit fails the request.
  httpSetTimeout(http.get(), std::chrono::duration<double>(replyTimeout).count(), nullptr, nullptr);
  return http;
}

// Affects connections opened afterwards, since ConnectToScheduler copies the limit into each one.
void SetReplyTimeout(std::chrono::milliseconds limit) { replyTimeout = limit; }

bool FetchDestinations(http_t* http, DestList& dests, Failure& failure) {
  cups_dest_t* list = nullptr;
  const int count = cupsGetDests2(http, &list);
  // Ownership is taken before any check, so the early returns below need no cleanup of their own.
  dests = DestList(count, list);
  // The scheduler answers "not found" when it has no printer at all.
  const ipp_status_t status = cupsLastError();
  // libcups reports a reply that never came as an empty list.
  if (count == 0 && httpError(http) == ETIMEDOUT) {
    failure = Failure{IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
                      "The print scheduler did not answer within " + std::to_string(replyTimeout.count()) + " ms"};
    return false;
  }
  if (count == 0 && !Succeeded(status) && status != IPP_STATUS_ERROR_NOT_FOUND) {
    failure = LastFailure();
    return false;
  }
  return true;
}

}  // namespace platform::cups
