/*
 * Answers each registry call by first letting Locate sort the path: a key made from the queue
 * list, a port key that mixes queue data with stored values, or a key passed to the store
 * unchanged. Opening or listing the printers key reads the queues again, while other paths use the
 * last reading. The flag lastFromStore_ follows every answer, so that LastProblem speaks for
 * whichever side gave it. Places point into printers_, so they hold only until the next Refresh.
 */
#include "platform/spooler/SpoolerKeysRegistry.h"

#include <algorithm>
#include <optional>

#include "platform/registry/AsciiCase.h"
#include "platform/spooler/PrintQueues.h"
#include "platform/spooler/SpoolerKeys.h"
#include "platform/text/TextConversion.h"

namespace platform {
namespace {

constexpr std::string_view kReadOnly = "The spooler's printers come from CUPS and cannot be changed here";

// Registry text is UTF-16LE with a terminator, hence the two zero bytes: "A" becomes 41 00 00 00.
RegValue TextValue(std::string_view text) {
  const std::string bytes = Utf8ToUtf16LeBytes(text) + std::string(2, '\0');
  return RegValue{RegType::Sz, std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

// The rest of the path after the key `prefix` and its backslash, if the
// path lies below it.
std::optional<std::string_view> Below(std::string_view path, std::string_view key) {
  if (!StartsWithIgnoringAsciiCase(path, key)) return std::nullopt;
  std::string_view rest = path.substr(key.size());
  // A key without a final backslash must be followed by one, or a sibling such as "Printers2"
  // would count as lying below "Printers". The port keys already end in one.
  if (!key.ends_with('\\')) {
    if (!rest.starts_with('\\')) return std::nullopt;
    rest.remove_prefix(1);
  }
  return rest;
}

}  // namespace

SpoolerKeysRegistry::SpoolerKeysRegistry(Registry& store, PrintQueues& queues, UsbPrinterDirectory usbPrinters)
    : store_(store), queues_(queues), usbPrinters_(std::move(usbPrinters)) {}

bool SpoolerKeysRegistry::Refresh() {
  // Set before the attempt, so a failed reading counts as well: EnsureRead does not ask again, and
  // lookups find no printers until Refresh succeeds.
  read_ = true;
  std::vector<PrintQueue> queues;
  if (!queues_.ListLocalQueues(queues)) {
    printers_.clear();
    problem_ = "The print spooler cannot be asked for its printers: " + queues_.LastProblem();
    return false;
  }
  // The new list is built aside and replaces the old one in a single step, which invalidates every
  // Printer pointer handed out before.
  std::vector<Printer> printers;
  for (PrintQueue& queue : queues) {
    QueuePort port = PortOfDeviceUri(queue.deviceUri, usbPrinters_);
    if (port.kind == QueuePort::Kind::PrintServer) continue;
    printers.push_back(Printer{std::move(queue.name), std::move(queue.makeAndModel), std::move(port)});
  }
  printers_ = std::move(printers);
  return true;
}

bool SpoolerKeysRegistry::EnsureRead() { return read_ || Refresh(); }

const SpoolerKeysRegistry::Printer* SpoolerKeysRegistry::FindPrinter(std::string_view name) const {
  const auto it = std::find_if(printers_.begin(), printers_.end(),
                               [&](const Printer& printer) { return EqualsIgnoringAsciiCase(printer.name, name); });
  return it == printers_.end() ? nullptr : &*it;
}

// Several queues may print to one address; the first in list order answers for the port.
const SpoolerKeysRegistry::Printer* SpoolerKeysRegistry::FindNetworkPort(std::string_view port) const {
  const auto it = std::find_if(printers_.begin(), printers_.end(), [&](const Printer& printer) {
    return printer.port.kind == QueuePort::Kind::Network && EqualsIgnoringAsciiCase(printer.port.name, port);
  });
  return it == printers_.end() ? nullptr : &*it;
}

// May read the queue list through EnsureRead, but only before it takes a pointer into the list.
// Store is the default result, for paths outside the made keys and for ports that no queue uses.
SpoolerKeysRegistry::Place SpoolerKeysRegistry::Locate(std::string_view path) {
  if (EqualsIgnoringAsciiCase(path, kSpoolerPrintersKey)) return Place{Place::Kind::PrintersKey};
  if (const auto name = Below(path, kSpoolerPrintersKey)) {
    EnsureRead();
    // Printer keys have no subkeys, so a name with a further backslash is Missing without a
    // search. An empty name, from a path ending in a backslash, is looked up like any other.
    const Printer* printer = name->find('\\') == std::string_view::npos ? FindPrinter(*name) : nullptr;
    return Place{printer ? Place::Kind::PrinterKey : Place::Kind::Missing, printer};
  }
  for (const bool maker : {true, false}) {
    const auto port = Below(path, maker ? kMakerPortMonitorPortsKey : kStandardPortMonitorPortsKey);
    // The ports folder itself and anything deeper than one port name are left to the store.
    if (!port || port->empty() || port->find('\\') != std::string_view::npos) continue;
    EnsureRead();
    const Printer* printer = FindNetworkPort(*port);
    if (printer == nullptr) break;
    // The port is the maker's monitor's when an installer recorded it there.
    const bool ownedByMaker = store_.OpenKey(std::string(kMakerPortMonitorPortsKey) + std::string(*port)) == RegStatus::Ok;
    if (ownedByMaker == maker) return Place{Place::Kind::MonitorPortKey, printer, maker};
    break;
  }
  return Place{};
}

// Ends a call answered here: it replaces the problem text, with an empty one on success, and makes
// LastProblem return it instead of the store's.
RegStatus SpoolerKeysRegistry::Done(RegStatus status, std::string problem) {
  lastFromStore_ = false;
  problem_ = std::move(problem);
  return status;
}

RegStatus SpoolerKeysRegistry::CreateKey(std::string_view path, bool* created) {
  const Place place = Locate(path);
  switch (place.kind) {
    case Place::Kind::PrintersKey:
    case Place::Kind::PrinterKey: {
      // The key exists already, so creating it amounts to opening it; for the printers key this
      // includes a new reading of the queues. `created` is written only on success.
      const RegStatus status = OpenKey(path);
      if (status == RegStatus::Ok && created != nullptr) *created = false;
      return status;
    }
    case Place::Kind::Missing:
      return Done(RegStatus::AccessDenied, std::string(kReadOnly));
    case Place::Kind::MonitorPortKey:
    case Place::Kind::Store:
      break;
  }
  // Set before the call, so that a failure in the store is explained by the store's own text.
  lastFromStore_ = true;
  return store_.CreateKey(path, created);
}

RegStatus SpoolerKeysRegistry::OpenKey(std::string_view path) {
  const Place place = Locate(path);
  switch (place.kind) {
    case Place::Kind::PrintersKey:
      // On failure Refresh has put the reason in problem_; passing it to Done keeps it from being
      // replaced by the empty default.
      return Refresh() ? Done(RegStatus::Ok) : Done(RegStatus::Failed, problem_);
    case Place::Kind::PrinterKey:
    case Place::Kind::MonitorPortKey:
      return Done(RegStatus::Ok);
    case Place::Kind::Missing:
      return Done(RegStatus::NotFound, "No such printer: " + std::string(path));
    case Place::Kind::Store:
      break;
  }
  lastFromStore_ = true;
  return store_.OpenKey(path);
}

RegStatus SpoolerKeysRegistry::QueryValue(std::string_view path, std::string_view name, RegValue& value) {
  const Place place = Locate(path);
  switch (place.kind) {
    case Place::Kind::PrintersKey:
    case Place::Kind::Missing:
      return Done(RegStatus::NotFound, "No such value: " + std::string(name));
    case Place::Kind::PrinterKey: {
      const Printer& printer = *place.printer;
      if (EqualsIgnoringAsciiCase(name, "Name")) {
        value = TextValue(printer.name);
      } else if (EqualsIgnoringAsciiCase(name, "Printer Driver")) {
        value = TextValue(printer.driver);
      } else if (EqualsIgnoringAsciiCase(name, "Port") && printer.port.kind != QueuePort::Kind::None) {
        value = TextValue(printer.port.name);
      } else {
        return Done(RegStatus::NotFound, "No such value: " + std::string(name));
      }
      return Done(RegStatus::Ok);
    }
    case Place::Kind::MonitorPortKey: {
      const QueuePort& port = place.printer->port;
      // Answered from the queue even when empty, as for a host name, so an address recorded in the
      // store never shows through. An empty host name, by contrast, falls through to the store's
      // recorded value.
      if (EqualsIgnoringAsciiCase(name, "IPAddress")) {
        value = TextValue(port.ipAddress);
        return Done(RegStatus::Ok);
      }
      if (EqualsIgnoringAsciiCase(name, "HostName") && !port.hostName.empty()) {
        value = TextValue(port.hostName);
        return Done(RegStatus::Ok);
      }
      break;
    }
    case Place::Kind::Store:
      break;
  }
  lastFromStore_ = true;
  return store_.QueryValue(path, name, value);
}

RegStatus SpoolerKeysRegistry::SetString(std::string_view path, std::string_view name, std::string_view text) {
  const Place place = Locate(path);
  // Values of a port key may be written and go to the store, but a stored "IPAddress" stays hidden
  // behind the queue's own while a queue uses the port.
  if (place.kind != Place::Kind::Store && place.kind != Place::Kind::MonitorPortKey) {
    return Done(RegStatus::AccessDenied, std::string(kReadOnly));
  }
  lastFromStore_ = true;
  return store_.SetString(path, name, text);
}

RegStatus SpoolerKeysRegistry::EnumSubkeys(std::string_view path, std::vector<std::string>& names) {
  const Place place = Locate(path);
  switch (place.kind) {
    case Place::Kind::PrintersKey: {
      // `names` is left as it was when the reading fails; the list is filled aside and moved in
      // only after success.
      if (!Refresh()) return Done(RegStatus::Failed, problem_);
      std::vector<std::string> found;
      for (const Printer& printer : printers_) found.push_back(printer.name);
      names = std::move(found);
      return Done(RegStatus::Ok);
    }
    case Place::Kind::PrinterKey:
      names.clear();
      return Done(RegStatus::Ok);
    case Place::Kind::Missing:
      return Done(RegStatus::NotFound, "No such printer: " + std::string(path));
    case Place::Kind::MonitorPortKey: {
      lastFromStore_ = true;
      const RegStatus status = store_.EnumSubkeys(path, names);
      // The key exists because a queue uses the port, even if nothing was recorded for it.
      // NotFound from the store therefore becomes an empty list and Ok, while other results pass
      // through.
      if (status != RegStatus::NotFound) return status;
      names.clear();
      return Done(RegStatus::Ok);
    }
    case Place::Kind::Store:
      break;
  }
  lastFromStore_ = true;
  return store_.EnumSubkeys(path, names);
}

std::string SpoolerKeysRegistry::LastProblem() const { return lastFromStore_ ? store_.LastProblem() : problem_; }

}  // namespace platform
