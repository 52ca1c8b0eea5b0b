/*
 * Asks the CUPS scheduler over IPP for a driver and has it make a queue, and derives a free name
 * for that queue from a printer's model. FindDriver and AddQueue each open a connection of their
 * own, so neither needs the other to have run. What links them is the PPD name: an empty one from
 * FindDriver is still a success, and AddQueue turns it into a raw queue.
 */
#include "setup/QueueCreator.h"

#include <cups/cups.h>

#include <algorithm>
#include <array>

#include "platform/registry/AsciiCase.h"
#include "platform/spooler/CupsHandles.h"

namespace setup {
namespace {

constexpr std::size_t kMaxQueueName = 100;

// For responses. Requests are not wrapped, because cupsDoRequest frees them and a second ippDelete
// would free them twice.
struct IppFreer {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppMessage = std::unique_ptr<ipp_t, IppFreer>;

bool Connect(platform::cups::HttpConnection& http, std::string& problem) {
  platform::cups::Failure failure;
  http = platform::cups::ConnectToScheduler(cupsServer(), failure);
  if (!http) problem = "CUPS cannot be reached: " + failure.text;
  return static_cast<bool>(http);
}

}  // namespace

bool QueueCreator::FindDriver(const std::string& driverName, std::string& ppdName, std::string& problem) const {
  ppdName.clear();
  // No driver name means no driver: success with an empty result, before any connection is tried.
  if (driverName.empty()) return true;
  platform::cups::HttpConnection http;
  if (!Connect(http, problem)) return false;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PPDS);
  static const char* const kAttributes[] = {"ppd-name", "ppd-make-and-model"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kAttributes);
  const IppMessage response(cupsDoRequest(http.get(), request, "/"));  // takes the request
  if (!response || !platform::cups::Succeeded(cupsLastError())) {
    problem = "CUPS cannot list its drivers: " + platform::cups::LastFailure().text;
    return false;
  }
  std::string name;
  std::string makeAndModel;
  // Closes one driver's group. The first exact match wins, and both strings are emptied so that
  // the name of one driver cannot pair with the make and model of the next.
  auto take = [&] {
    if (ppdName.empty() && !name.empty() && makeAndModel == driverName) ppdName = name;
    name.clear();
    makeAndModel.clear();
  };
  for (ipp_attribute_t* attribute = ippFirstAttribute(response.get()); attribute != nullptr;
       attribute = ippNextAttribute(response.get())) {
    const char* attributeName = ippGetName(attribute);
    if (attributeName == nullptr) {  // the end of one driver's group
      take();
      continue;
    }
    const char* value = ippGetString(attribute, 0, nullptr);
    if (value == nullptr) continue;
    if (std::string_view(attributeName) == "ppd-name") name = value;
    if (std::string_view(attributeName) == "ppd-make-and-model") makeAndModel = value;
  }
  // No separator follows the last group, so its driver is judged here.
  take();
  return true;
}

bool QueueCreator::AddQueue(const std::string& name, const std::string& deviceUri, const std::string& ppdName,
                            const std::string& description, std::string& problem) const {
  platform::cups::HttpConnection http;
  if (!Connect(http, problem)) return false;
  std::array<char, HTTP_MAX_URI> printerUri{};
  // The name is escaped for the path, "a b" becoming "a%20b"; port 0 leaves the port out of the
  // URI.
  httpAssembleURIf(HTTP_URI_CODING_ALL, printerUri.data(), static_cast<int>(printerUri.size()), "ipp", nullptr,
                   "localhost", 0, "/printers/%s", name.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.data());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri.c_str());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "ppd-name", nullptr, ppdName.empty() ? "raw" : ppdName.c_str());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, description.c_str());
  // Without these two a new queue would start stopped and rejecting jobs.
  ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  const IppMessage response(cupsDoRequest(http.get(), request, "/admin/"));  // takes the request
  if (!platform::cups::Succeeded(cupsLastError())) {
    problem = "CUPS did not make the queue " + name + ": " + platform::cups::LastFailure().text;
    return false;
  }
  return true;
}

std::string UniqueQueueName(const std::string& model, const std::vector<std::string>& existing) {
  std::string base;
  for (char c : model) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_';
    // Works byte by byte: a two-byte UTF-8 letter gives two underscores, which the loop below
    // folds into one.
    base += kept ? c : '_';
  }
  while (base.find("__") != std::string::npos) base.replace(base.find("__"), 2, "_");
  // After the folding at most one underscore stands at each end. "LP 40 (B)" became "LP_40__B_",
  // then "LP_40_B_", and ends as "LP_40_B"; "///" ends empty and takes the fallback name.
  if (!base.empty() && base.front() == '_') base.erase(0, 1);
  if (!base.empty() && base.back() == '_') base.pop_back();
  if (base.empty()) base = "printer";
  base.resize(std::min(base.size(), kMaxQueueName));
  auto taken = [&](const std::string& name) {
    return std::any_of(existing.begin(), existing.end(),
                       [&](const std::string& other) { return platform::EqualsIgnoringAsciiCase(other, name); });
  };
  std::string name = base;
  // The plain name counts as the first, so numbers start at 2: with "lp_40_b" in the list,
  // "LP_40_B" is taken and "LP_40_B-2" is tried next.
  for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace setup
