/*
 * Finds out what stands behind each CUPS queue. A queue's device URI is resolved if it is a DNS-SD
 * name, turned into a port, and the printer there is asked for its configuration; the manifest
 * then decides whether the model is the maker's. Each step that fails ends the examination with a
 * note. Survey compares the examined queues afterwards to decide where a new queue is offered,
 * which a single examination cannot tell.
 */
#include "setup/PrinterSurvey.h"

#include "discovery/PrinterConnection.h"
#include "platform/spooler/UsbPrinterDirectory.h"
#include "setup/DnssdResolver.h"
#include "setup/MakerManifest.h"
#include "setup/PrinterProbe.h"

namespace setup {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// CUPS's own drivers for IPP printers: "... - IPP Everywhere", "..., driverless, cups-filters ...".
bool IsDriverless(const std::string& makeAndModel, const std::string& uri) {
  // Both the URI and the driver text must fit: a "socket:" queue is not driverless whatever its
  // driver is called.
  const bool ipp = uri.starts_with("ipp:") || uri.starts_with("ipps:") || uri.starts_with("dnssd:");
  return ipp && (Contains(makeAndModel, "IPP Everywhere") || Contains(makeAndModel, "driverless"));
}

}  // namespace

PrinterConnection ConnectionOf(const SurveyedPrinter& printer) {
  PrinterConnection connection;
  connection.printerName = printer.queue;
  connection.port = printer.port.name;
  switch (printer.port.kind) {
    case platform::QueuePort::Kind::Network:
      connection.ioType = IO_NETWORK;
      connection.ipAddress = printer.port.ipAddress;
      connection.hostName = printer.port.hostName;
      break;
    case platform::QueuePort::Kind::Usb:
      connection.ioType = IO_USB;
      break;
    // The remaining kinds have no channel to a printer; Examine returns before it gets here with
    // one of them.
    default:
      connection.ioType = IO_UNKNOWN;
      break;
  }
  return connection;
}

std::string AddressOf(const SurveyedPrinter& printer) {
  if (printer.port.kind == platform::QueuePort::Kind::Usb) return printer.port.name;
  // The numeric address is preferred, and the host name stands in when there is none. The result
  // is empty when the port has neither.
  return printer.port.ipAddress.empty() ? printer.port.hostName : printer.port.ipAddress;
}

bool PrinterSurvey::List(std::vector<platform::PrintQueue>& queues, std::string& problem) {
  if (queues_.ListLocalQueues(queues)) return true;
  problem = "CUPS cannot be asked for its queues: " + queues_.LastProblem();
  return false;
}

SurveyedPrinter PrinterSurvey::Examine(const platform::PrintQueue& queue) const {
  SurveyedPrinter printer;
  printer.queue = queue.name;
  printer.makeAndModel = queue.makeAndModel;
  printer.deviceUri = queue.deviceUri;
  printer.resolvedUri = queue.deviceUri;
  // Judged by the queue's own URI, before a DNS-SD name is replaced by what it resolves to.
  printer.driverlessIpp = IsDriverless(queue.makeAndModel, queue.deviceUri);
  if (queue.deviceUri.starts_with("dnssd:")) {
    std::string problem;
    if (const std::optional<std::string> resolved = resolver_.Resolve(queue.deviceUri, problem)) {
      printer.resolvedUri = *resolved;
    } else {
      printer.note = problem;
      // The port is not worked out in this case, so the printer keeps its initial kind and only
      // the note explains it.
      return printer;
    }
  }
  printer.port = platform::PortOfDeviceUri(printer.resolvedUri, platform::UsbPrinterDirectory());
  switch (printer.port.kind) {
    case platform::QueuePort::Kind::Network:
      break;
    case platform::QueuePort::Kind::Usb:
      // This port name stands for a USB queue whose device is not found, so there is nothing to
      // ask.
      if (printer.port.name == "USB000") {
        printer.note = "the USB printer is not attached";
        return printer;
      }
      break;
    case platform::QueuePort::Kind::File:
      printer.note = "the queue prints to a file";
      return printer;
    case platform::QueuePort::Kind::PrintServer:
      printer.note = "a queue of another host's print server";
      return printer;
    case platform::QueuePort::Kind::None:
      printer.note = "the device URI gives no printer address";
      return printer;
  }
  // Reached only with a network port or an attached USB printer.
  const PrinterProbe::Answer answer = probe_.Ask(ConnectionOf(printer));
  if (!answer.answered) {
    printer.kind = SurveyedPrinter::Kind::Silent;
    printer.note = "no configuration document from the printer's web server";
    return printer;
  }
  printer.model = answer.model;
  printer.firmwareDate = answer.firmwareDate;
  // The model must equal a manifest entry exactly, including case, as it is looked up in a set of
  // strings.
  printer.kind = manifest_.KnowsModel(answer.model) ? SurveyedPrinter::Kind::Maker : SurveyedPrinter::Kind::Other;
  return printer;
}

bool PrinterSurvey::Survey(std::vector<SurveyedPrinter>& printers, std::string& problem) {
  std::vector<platform::PrintQueue> queues;
  if (!List(queues, problem)) return false;
  // Cleared only after the queues were listed, so a failure leaves the caller's list as it was.
  printers.clear();
  for (const platform::PrintQueue& queue : queues) printers.push_back(Examine(queue));
  // A maker's printer that has only driverless IPP queues may refuse the
  // raw firmware document: a queue of its own is offered.
  for (SurveyedPrinter& printer : printers) {
    if (printer.kind != SurveyedPrinter::Kind::Maker || !printer.driverlessIpp) continue;
    bool otherQueue = false;
    for (const SurveyedPrinter& other : printers) {
      otherQueue = otherQueue || (other.kind == SurveyedPrinter::Kind::Maker && !other.driverlessIpp &&
                                  AddressOf(other) == AddressOf(printer));
    }
    // An offer needs a network port, since the advice passes the printer's address to --add.
    printer.addOffered = !otherQueue && printer.port.kind == platform::QueuePort::Kind::Network;
  }
  return true;
}

bool PrinterSurvey::SurveyOne(const std::string& name, std::optional<SurveyedPrinter>& printer, std::string& problem) {
  std::vector<platform::PrintQueue> queues;
  if (!List(queues, problem)) return false;
  // An unknown name is no failure: the result is true and the printer stays empty, so the caller
  // must check both.
  printer.reset();
  for (const platform::PrintQueue& queue : queues) {
    if (queue.name == name) {
      printer = Examine(queue);
      // Only the named queue is examined, so other queues of the same printer do not count here.
      printer->addOffered = printer->kind == SurveyedPrinter::Kind::Maker && printer->driverlessIpp;
      break;
    }
  }
  return true;
}

// Names come from CUPS alone; no printer is asked, so a silent one causes no wait.
bool PrinterSurvey::QueueNames(std::vector<std::string>& names, std::string& problem) {
  std::vector<platform::PrintQueue> queues;
  if (!List(queues, problem)) return false;
  names.clear();
  for (const platform::PrintQueue& queue : queues) names.push_back(queue.name);
  return true;
}

}  // namespace setup
