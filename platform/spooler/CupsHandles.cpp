#include "platform/spooler/CupsHandles.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cctype>
#include <sys/socket.h>

namespace platform::cups {

namespace {
constexpr int kConnectTimeoutMs = 30000;
std::chrono::milliseconds replyTimeout{30000};

bool HasTypeBits(const cups_dest_t& dest, unsigned bits) {
  const std::string type = Attribute(dest, "printer-type");
  unsigned value = 0;
  const auto [end, error] = std::from_chars(type.data(), type.data() + type.size(), value);
  if (error != std::errc() || end != type.data() + type.size()) return false;
  return (value & bits) != 0;
}
}  // namespace

std::string Attribute(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

bool IsRemote(const cups_dest_t& dest) { return HasTypeBits(dest, CUPS_PRINTER_REMOTE); }

bool IsClass(const cups_dest_t& dest) { return HasTypeBits(dest, CUPS_PRINTER_CLASS); }

std::string SchedulerLanguage(std::string_view locale) {
  const auto letters = [](std::string_view text, std::size_t least, std::size_t most, auto accepted) {
    if (text.size() < least || text.size() > most) return false;
    for (const char c : text) {
      if (!accepted(static_cast<unsigned char>(c))) return false;
    }
    return true;
  };
  const auto isAlpha = [](unsigned char c) { return c < 0x80 && std::isalpha(c) != 0; };
  const auto isAlnum = [](unsigned char c) { return c < 0x80 && std::isalnum(c) != 0; };
  // language[_territory][.charset][@modifier]
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  const std::size_t underscore = name.find_first_of("_-");
  const std::string_view language = name.substr(0, underscore);
  if (!letters(language, 2, 8, isAlpha)) return "C";
  std::string tag(language);
  if (underscore != std::string_view::npos) {
    const std::string_view territory = name.substr(underscore + 1);
    if (letters(territory, 2, 3, isAlnum)) tag += "_" + std::string(territory);
  }
  // "C" and "POSIX" are not languages; libcups names them "en".
  if (tag == "POSIX") return "C";
  return tag;
}

void UseSchedulerLanguage() {
  // The thread's default language is the entry libcups hands every request
  // its language from; it holds the locale's name.
  cups_lang_t* language = cupsLangDefault();
  if (language == nullptr) return;
  const std::string accepted = SchedulerLanguage(language->language);
  if (accepted == language->language || accepted.size() >= sizeof(language->language)) return;
  std::memcpy(language->language, accepted.c_str(), accepted.size() + 1);
}

HttpConnection ConnectToScheduler(const std::string& server, Failure& failure) {
  UseSchedulerLanguage();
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

void SetReplyTimeout(std::chrono::milliseconds limit) { replyTimeout = limit; }

bool FetchDestinations(http_t* http, DestList& dests, Failure& failure) {
  cups_dest_t* list = nullptr;
  const int count = cupsGetDests2(http, &list);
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
