#pragma once
// The registry with the print spooler's keys made from the local CUPS
// queues, for the installed-printer search. Everything else is the store's.
//
//   SYSTEM\CurrentControlSet\Control\Print\Printers\<queue>
//       "Name" the queue's name, "Printer Driver" its make and model, "Port"
//       the port made from its device URI (see QueuePort.h; no "Port" when
//       the URI has none). Queues of another host's print server are left
//       out. Read-only.
//   ...\Print\Monitors\<monitor>\Ports\<IP port of a queue>
//       The values an installer recorded in the store for that port
//       (HWAddress, DeviceGUID, HostName, IPV6AddressEx ...), with the port's
//       own address from the device URI in "IPAddress" (empty for a host
//       name) and a host name in "HostName". The port belongs to the maker's
//       monitor when the store has the maker's key for it, else to the
//       system's standard monitor.
//
// The queue list is read when the printers key is opened or listed, and the
// values are answered from that reading.
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/spooler/QueuePort.h"
#include "platform/spooler/UsbPrinterDirectory.h"

namespace platform {

class PrintQueues;

class SpoolerKeysRegistry final : public Registry {
 public:
  SpoolerKeysRegistry(Registry& store, PrintQueues& queues, UsbPrinterDirectory usbPrinters = UsbPrinterDirectory());

  RegStatus CreateKey(std::string_view path, bool* created) override;
  RegStatus OpenKey(std::string_view path) override;
  RegStatus QueryValue(std::string_view path, std::string_view name, RegValue& value) override;
  RegStatus SetString(std::string_view path, std::string_view name, std::string_view text) override;
  RegStatus EnumSubkeys(std::string_view path, std::vector<std::string>& names) override;
  std::string LastProblem() const override;
  bool StoreExists() override { return store_.StoreExists(); }
  std::string StoreLocation() const override { return store_.StoreLocation(); }

 private:
  struct Printer {
    std::string name;
    std::string driver;
    QueuePort port;
  };
  // Where a path lies among the keys this layer makes.
  struct Place {
    enum class Kind { Store, PrintersKey, PrinterKey, Missing, MonitorPortKey } kind = Kind::Store;
    const Printer* printer = nullptr;  // PrinterKey, MonitorPortKey: the queue (the first one on a shared port)
    bool makerMonitor = false;         // MonitorPortKey
  };

  // Reads the queue list again; false (with the problem noted) on failure.
  bool Refresh();
  // The queue list, read once when it was never read.
  bool EnsureRead();
  Place Locate(std::string_view path);
  const Printer* FindPrinter(std::string_view name) const;
  const Printer* FindNetworkPort(std::string_view port) const;
  RegStatus Done(RegStatus status, std::string problem = {});

  Registry& store_;
  PrintQueues& queues_;
  UsbPrinterDirectory usbPrinters_;
  std::vector<Printer> printers_;
  bool read_ = false;
  bool lastFromStore_ = false;
  std::string problem_;
};

}  // namespace platform
