/*
 * Opens connections to the CUPS scheduler, builds IPP requests and fetches the printer list. A
 * caller connects with ConnectToScheduler and passes the connection to FetchDestinations, which
 * turns a printer's attributes into option strings; Attribute, IsRemote and IsClass read those
 * options back. NewRequest starts a request with the attributes IPP demands first, taking the
 * language from RequestLanguage, which cuts the locale down through SchedulerLanguage. The reply
 * time-out is shared state that a connection takes over when it is opened, so SetReplyTimeout has
 * to come before ConnectToScheduler.
 */
#include "platform/spooler/CupsHandles.h"

#include <cerrno>
#include <charconv>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <sys/socket.h>

#include <iterator>
#include <utility>
#include <vector>

namespace platform::cups {

namespace {
constexpr int kConnectTimeoutMs = 30000;
std::chrono::milliseconds replyTimeout{30000};

// The type arrives as decimal text and must be a number to its last character: a missing type or
// "12x" counts as having no bits. One matching bit is enough, so type "6" (binary 110) matches
// bits 2 but not bits 1.
bool HasTypeBits(const cups_dest_t& dest, unsigned bits) {
  const std::string type = Attribute(dest, "printer-type");
  unsigned value = 0;
  const auto [end, error] = std::from_chars(type.data(), type.data() + type.size(), value);
  if (error != std::errc() || end != type.data() + type.size()) return false;
  return (value & bits) != 0;
}
}  // namespace

// A missing option and an empty one look the same to the caller.
std::string Attribute(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

bool IsRemote(const cups_dest_t& dest) { return HasTypeBits(dest, CUPS_PRINTER_REMOTE); }

bool IsClass(const cups_dest_t& dest) { return HasTypeBits(dest, CUPS_PRINTER_CLASS); }

// Gives "language" or "language_TERRITORY", or "C" when no language can be read.
// "de_DE.UTF-8@euro" is cut to "de_DE" and stays so; "zh_Hant_TW" leaves the territory "Hant_TW",
// too long at 7 characters, and becomes "zh". "C", "C.UTF-8" and an empty locale fail the minimum
// of 2 letters, but "POSIX" passes as a word of 5 and needs its own test.
std::string SchedulerLanguage(std::string_view locale) {
  const auto letters = [](std::string_view text, std::size_t least, std::size_t most, auto accepted) {
    if (text.size() < least || text.size() > most) return false;
    for (const char c : text) {
      if (!accepted(static_cast<unsigned char>(c))) return false;
    }
    return true;
  };
  // The limit of 0x80 keeps the current C locale from letting bytes beyond ASCII into the tag.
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

// The process's own locale comes first. "C" or "POSIX" is also what a program has that never
// called setlocale, so then the environment is asked, in the usual order of precedence. The first
// variable that is not empty ends the search even if it says "C": LC_ALL=C with LANG=de_DE gives
// "en".
std::string RequestLanguage() {
  std::string locale;
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (messages != nullptr && std::string_view(messages) != "C" && std::string_view(messages) != "POSIX") {
    locale = messages;
  } else {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      if (value != nullptr && *value != '\0') {
        locale = value;
        break;
      }
    }
  }
  std::string tag = SchedulerLanguage(locale);
  if (tag == "C") return "en";
  // IPP writes language tags in lower case with hyphens: "de_DE" becomes "de-de".
  for (char& c : tag) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tag;
}

Ipp NewRequest(ipp_op_t operation) {
  Ipp request(ippNew());
  if (!request) return request;
  // Shared by the requests of the whole process; the first one gets number 1.
  static int requestId = 0;
  ippSetOperation(request.get(), operation);
  ippSetRequestId(request.get(), ++requestId);
  // IPP requires the charset and then the language as the first two attributes, so callers may
  // only add theirs after these.
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_CONST_TAG(IPP_TAG_CHARSET), "attributes-charset", nullptr,
               "utf-8");
  const std::string language = RequestLanguage();
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr,
               language.c_str());
  return request;
}

HttpConnection ConnectToScheduler(const std::string& server, Failure& failure) {
  HttpConnection http(httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                   /*blocking=*/1, kConnectTimeoutMs, nullptr));
  if (!http) {
    // libcups closes the failed connection before it returns, so errno then
    // tells only of that close ("Bad file descriptor"), never why the
    // connection failed: most often no scheduler listens there.
    failure.code = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    failure.text = "Cannot connect to the print scheduler at " + server + " (is cupsd running?)";
    return http;
  }
  // Without a callback, a wait past the limit fails the request.
  httpSetTimeout(http.get(), std::chrono::duration<double>(replyTimeout).count(), nullptr, nullptr);
  return http;
}

void SetReplyTimeout(std::chrono::milliseconds limit) { replyTimeout = limit; }

bool FetchDestinations(http_t* http, DestList& dests, Failure& failure) {
  static constexpr const char* kAttributes[] = {"printer-name", "printer-type", "printer-make-and-model",
                                                "device-uri", "printer-info", "printer-location"};
  Ipp request = NewRequest(IPP_OP_CUPS_GET_PRINTERS);
  if (!request) {
    failure = Failure{IPP_STATUS_ERROR_INTERNAL, "Out of memory for a request to the print scheduler"};
    return false;
  }
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
  const Ipp response(cupsDoRequest(http, request.release(), "/"));
  // Read straight after the request, since libcups keeps only the status of the latest one.
  const ipp_status_t status = cupsLastError();
  // A reply that never came.
  if (!response && httpError(http) == ETIMEDOUT) {
    failure = Failure{IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
                      "The print scheduler did not answer within " + std::to_string(replyTimeout.count()) + " ms"};
    return false;
  }
  // The scheduler answers "not found" when it has no printer at all.
  if (status == IPP_STATUS_ERROR_NOT_FOUND) {
    // An empty list is a success here, so callers can tell "no printers" from "could not ask".
    dests = DestList();
    return true;
  }
  if (!response || !Succeeded(status)) {
    failure = LastFailure();
    // With no reply, the last status may still be a success code; passing it on would give a
    // failure whose code says that nothing went wrong.
    if (Succeeded(static_cast<ipp_status_t>(failure.code))) {
      failure = Failure{IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "The print scheduler gave no answer"};
    }
    return false;
  }
  // One group of attributes per printer; each becomes a destination whose
  // options are its attributes, as libcups' own list has them.
  cups_dest_t* list = nullptr;
  int count = 0;
  // Turns the attributes gathered so far into one destination. The list may move in memory as it
  // grows, so the entry is looked up again after being added. An empty name means that nothing was
  // gathered, and the call does nothing.
  const auto add = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& options) {
    if (name.empty()) return;
    count = cupsAddDest(name.c_str(), nullptr, count, &list);
    cups_dest_t* dest = cupsGetDest(name.c_str(), nullptr, count, list);
    if (dest == nullptr) return;
    for (const auto& [option, value] : options) {
      dest->num_options = cupsAddOption(option.c_str(), value.c_str(), dest->num_options, &dest->options);
    }
  };
  std::string name;
  std::vector<std::pair<std::string, std::string>> options;
  for (ipp_attribute_t* attribute = ippFirstAttribute(response.get()); attribute != nullptr;
       attribute = ippNextAttribute(response.get())) {
    const char* attributeName = ippGetName(attribute);
    // A nameless attribute separates two groups, so it closes the printer before it. The operation
    // attributes at the head of the reply also come through here, with `name` still empty, and add
    // nothing.
    if (ippGetGroupTag(attribute) != IPP_TAG_PRINTER || attributeName == nullptr) {
      add(name, options);
      name.clear();
      options.clear();
      continue;
    }
    std::string value;
    // Only the first value of an attribute is kept. Numbers become decimal text, the form
    // HasTypeBits parses for "printer-type"; a value that has no string form becomes empty.
    switch (ippGetValueTag(attribute)) {
      case IPP_TAG_INTEGER:
      case IPP_TAG_ENUM: value = std::to_string(ippGetInteger(attribute, 0)); break;
      default: {
        const char* text = ippGetString(attribute, 0, nullptr);
        value = text != nullptr ? text : "";
      }
    }
    if (std::string_view(attributeName) == "printer-name") {
      name = value;
    } else {
      options.emplace_back(attributeName, value);
    }
  }
  // No separator follows the last group, so its printer is added here. If the loop has just closed
  // a group, `name` is empty and nothing is added twice.
  add(name, options);
  dests = DestList(count, list);
  return true;
}

}  // namespace platform::cups
