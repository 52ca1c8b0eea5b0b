/*
 * Routes a request by its path to the simulator's pages, a device document or a 404 page, and logs
 * the outcome in one place. A document request reads the printer's fault set once, and that copy
 * decides whether an answer is made, what its text looks like and how it is delivered. The answer
 * is only described here: its Delivery value tells whoever writes it to trickle, cut or withhold
 * it. Shared state stays in the printer, while restarts and firmware installs are handed to the
 * lifecycle once the settings outcome is recorded or all control lines are accepted.
 */
#include "tools/printer-sim/DeviceRequestHandler.h"

#include <fmt/format.h>

#include "tools/bundle-check/FirmwareDatecode.h"
#include "tools/printer-sim/EventLog.h"
#include "tools/printer-sim/KeyValueText.h"
#include "tools/printer-sim/PrinterDocuments.h"
#include "tools/printer-sim/SettingsDocument.h"

namespace printer_sim {
namespace {

constexpr std::string_view kSimPrefix = "/sim/";
constexpr std::string_view kDevMgmtPrefix = "/DevMgmt/";
constexpr std::string_view kStatePage = "/sim/state";
constexpr std::string_view kControlPage = "/sim/control";
constexpr std::size_t kLongHeaderLength = 640;
constexpr std::size_t kHugeHeaderLength = 100 * 1024;
constexpr std::size_t kDeepNesting = 200000;
constexpr int kBadRequest = 400;

// The message may quote the request (an element name, a value).
std::string HtmlText(std::string_view text) {
  // Each input character is looked at once, so the ampersand of an inserted entity is not escaped
  // again. Quotes stay as they are, which suits element text but not attribute values.
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

DeviceResponse HtmlPage(int status, std::string_view message) {
  DeviceResponse response;
  response.status = status;
  response.contentType = "text/html";
  response.body = fmt::format(
      // HTML as embedded web servers write it: not well-formed XML (the
      // meta and hr elements are never closed).
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>{0} {1}</title></head>\n"
      "<body><h1>{1}</h1><p>{2}</p><hr><address>Corvane embedded web server</address></body></html>\n",
      status, ReasonPhrase(status), HtmlText(message));
  return response;
}

DeviceResponse PlainText(int status, std::string text) {
  DeviceResponse response;
  response.status = status;
  response.contentType = "text/plain";
  response.body = std::move(text);
  return response;
}

// Repeats a 36-character piece until the length is reached, then cuts the excess: for 640 it takes
// 18 pieces, 648 characters, and drops the last 8.
std::string DiagnosticsHeaderValue(std::size_t length) {
  std::string value;
  while (value.size() < length) {
    value += "diagnostic-session-0123456789abcdef;";
  }
  return value.substr(0, length);
}

// A document whose elements nest far deeper than any parser should follow.
std::string DeepDocument() {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Each level takes seven bytes, three to open and four to close, so 200000 levels add 1400000
  // bytes without the string having to grow again.
  text.reserve(text.size() + kDeepNesting * 7);
  for (std::size_t i = 0; i < kDeepNesting; ++i) text += "<a>";
  for (std::size_t i = 0; i < kDeepNesting; ++i) text += "</a>";
  return text;
}

// Zero bytes after the XML declaration and in the middle of the document.
std::string WithZeroBytes(std::string body) {
  const std::size_t declarationEnd = body.find("?>");
  // The middle byte goes in before the one after the declaration: with the declaration in the
  // first half, the offset found above still holds after this insertion.
  body.insert(body.size() / 2, 1, '\0');
  if (declarationEnd != std::string::npos) body.insert(declarationEnd + 2, 1, '\0');
  return body;
}

// The notes carry their own leading blank because the log line joins them directly to the status,
// as in "200 dropped".
std::string_view DeliveryNote(DeviceResponse::Delivery delivery) {
  switch (delivery) {
    case DeviceResponse::Delivery::kWhole: return "";
    case DeviceResponse::Delivery::kSlow: return " slow";
    case DeviceResponse::Delivery::kEndless: return " endless";
    case DeviceResponse::Delivery::kDrop: return " dropped";
    case DeviceResponse::Delivery::kCut: return " cut";
    case DeviceResponse::Delivery::kSilent: return " unanswered";
  }
  return "";
}

}  // namespace

// A test of the prefix alone: an unknown page below it still counts as the simulator's and gets
// the 404 that lists the known pages.
bool DeviceRequestHandler::IsSimulatorPage(std::string_view path) {
  return path.starts_with(kSimPrefix);
}

DeviceResponse DeviceRequestHandler::Handle(std::string_view channel, std::string_view method, std::string_view path,
                                            std::string_view body) {
  // Routing compares whole paths, so the query goes first: "/sim/state?x=1" becomes "/sim/state".
  // Without a question mark, find gives npos and substr keeps everything. The log shows the
  // shortened path too.
  path = path.substr(0, path.find('?'));
  DeviceResponse response;
  if (IsSimulatorPage(path)) {
    response = HandleSimulatorPage(method, path, body);
  } else if (path.starts_with(kDevMgmtPrefix)) {
    response = HandleDocumentPage(channel, method, path, body);
  } else {
    response = HtmlPage(404, "The page was not found on this printer.");
  }
  // A dropped or unanswered request still carries the default status 200, so the delivery note is
  // what tells it apart in the log.
  LogEvent("{}: {} {} -> {}{}", channel, method, path, response.status, DeliveryNote(response.delivery));
  return response;
}

DeviceResponse DeviceRequestHandler::HandleDocumentPage(std::string_view channel, std::string_view method,
                                                        std::string_view path, std::string_view body) {
  // One copy serves the whole request, so a change from the control page meanwhile cannot mix two
  // fault sets in one answer.
  const FaultSet faults = printer_.Faults();
  DeviceResponse response;
  const auto document = DocumentForPath(path);
  // The order is the precedence: drop and silent win over everything, even for unknown paths, and
  // not-found hides documents that exist.
  if (faults.Has(PrinterFault::kDrop)) {
    response.delivery = DeviceResponse::Delivery::kDrop;
  } else if (faults.Has(PrinterFault::kSilent)) {
    response.delivery = DeviceResponse::Delivery::kSilent;
  } else if (faults.Has(PrinterFault::kNotFound) || !document) {
    response = HtmlPage(404, "The page was not found on this printer.");
  } else if (method == "GET") {
    std::string statusWord;
    // Only an answered GET of the status document uses up a status word; other documents take a
    // plain snapshot. The word is used up even when the deep document then replaces the rendered
    // one.
    const PrinterState state = *document == DeviceDocument::kProductStatusDyn
                                   ? printer_.TakeSnapshotForStatusRead(statusWord)
                                   : printer_.Snapshot();
    response.body = faults.Has(PrinterFault::kDeep)
                        ? DeepDocument()
                        : RenderDocument(*document, state, statusWord, StyleOf(faults));
    if (faults.Has(PrinterFault::kNul)) response.body = WithZeroBytes(std::move(response.body));
    // One delivery is chosen when several faults are set: endless before cut, cut before drip,
    // drip before slow. Drip sends one byte a second, while slow keeps the defaults of four bytes
    // every half second.
    if (faults.Has(PrinterFault::kEndless)) {
      response.delivery = DeviceResponse::Delivery::kEndless;
    } else if (faults.Has(PrinterFault::kCut)) {
      response.delivery = DeviceResponse::Delivery::kCut;
    } else if (faults.Has(PrinterFault::kDrip)) {
      response.delivery = DeviceResponse::Delivery::kSlow;
      response.paceBytes = 1;
      response.paceInterval = kDripInterval;
    } else if (faults.Has(PrinterFault::kSlow)) {
      response.delivery = DeviceResponse::Delivery::kSlow;
    }
  } else if (method == "PUT" && *document == DeviceDocument::kProductConfigDyn) {
    response = HandleSettings(channel, body, faults);
  } else {
    response = HtmlPage(405, "This page does not take that method.");
  }
  // Applied after the branches, so error pages and settings answers get the long header as well.
  // The huge one replaces the long one when both are set.
  if (faults.Has(PrinterFault::kHugeHeaders)) {
    response.headers.emplace_back("X-Device-Diagnostics", DiagnosticsHeaderValue(kHugeHeaderLength));
  } else if (faults.Has(PrinterFault::kLongHeaders)) {
    response.headers.emplace_back("X-Device-Diagnostics", DiagnosticsHeaderValue(kLongHeaderLength));
  }
  return response;
}

// Every settings document is logged and kept word for word with what the
// printer made of it.
DeviceResponse DeviceRequestHandler::HandleSettings(std::string_view channel, std::string_view body,
                                                    const FaultSet& faults) {
  LogEvent("{}: settings document [{}]", channel, EscapeLineBreaks(body));
  // Each way out of this method calls this once, before any restart is asked for, so the log and
  // the history hold the outcome first.
  const auto record = [&](std::string outcome) {
    LogEvent("settings {}", outcome);
    printer_.RecordSettings(body, outcome);
  };
  DeviceResponse response;
  if (faults.Has(PrinterFault::kRefusePut)) {
    record("no answer: refuse-put");
    response.delivery = DeviceResponse::Delivery::kDrop;
    return response;
  }
  if (faults.Has(PrinterFault::kPut400)) {
    record("400 refused: put-400");
    return HtmlPage(kBadRequest, "The printer refused the settings.");
  }
  if (faults.Has(PrinterFault::kRestartPut)) {
    record("no answer: restart-put");
    lifecycle_.Restart();
    response.delivery = DeviceResponse::Delivery::kDrop;
    return response;
  }
  std::string error;
  // The parser gets the same dd namespace that documents are written with under these faults, so a
  // client can send back the name it read. A parse failure becomes a 400 with the parser's text
  // and never reaches the printer.
  const auto change = ParseSettingsDocument(body, error, DdNamespace(StyleOf(faults)));
  const SettingsAnswer answer = change ? printer_.ApplySettings(*change) : SettingsAnswer{kBadRequest, error};
  if (answer.status != 200) {
    record(fmt::format("{} refused: {}", answer.status, answer.text));
    return HtmlPage(answer.status, answer.text);
  }
  // A failed parse has status 400 and has returned above, so change holds a value here.
  const bool restart = change->NeedsRestart();
  record(fmt::format("200 applied: {}{}", answer.text, restart ? "; restarting" : ""));
  if (restart) {
    lifecycle_.Restart();
  }
  // Success is a 200 with an empty body, so the default XML type is removed.
  response.contentType.clear();
  return response;
}

DeviceResponse DeviceRequestHandler::HandleSimulatorPage(std::string_view method, std::string_view path,
                                                         std::string_view body) {
  if (path == kStatePage && method == "GET") {
    return PlainText(200, printer_.Report());
  }
  if (path == kControlPage && (method == "PUT" || method == "POST")) {
    return HandleControl(body);
  }
  return HtmlPage(404, "Known pages: GET /sim/state, PUT or POST /sim/control.");
}

DeviceResponse DeviceRequestHandler::HandleControl(std::string_view body) {
  std::string error;
  const auto settings = ParseKeyValueText(body, error);
  // Restart and program are only noted in the loop and carried out after the last line, so a later
  // bad line prevents both. Of several program lines the last one counts.
  bool restart = false;
  std::optional<std::string> datecode;
  // Text that could not be parsed gives an empty list here, with error already set, and so ends in
  // the 400 below.
  for (const KeyValueLine& setting : settings.value_or(std::vector<KeyValueLine>{})) {
    if (setting.key == "restart") {
      restart = true;
    } else if (setting.key == "program") {
      datecode = setting.value;
      if (!bundle_check::IsDatecode(setting.value)) {
        error = fmt::format("program needs eight digits, not \"{}\"", setting.value);
      }
    } else {
      error = printer_.ApplyControlSetting(setting.key, setting.value);
    }
    if (!error.empty()) {
      error = fmt::format("line {}: {}", setting.lineNumber, error);
      break;
    }
    LogEvent("control: {} = {}", setting.key, setting.value);
  }
  // Runs before the error check because lines accepted ahead of a bad one have already changed the
  // printer.
  lifecycle_.Reconcile();
  if (!error.empty()) {
    return PlainText(400, error + "\n");
  }
  // Program takes precedence: with both keys given, only the install is requested.
  if (datecode) {
    lifecycle_.Install({datecode, {}});
  } else if (restart) {
    lifecycle_.Restart();
  }
  return PlainText(200, "ok\n");
}

}  // namespace printer_sim
