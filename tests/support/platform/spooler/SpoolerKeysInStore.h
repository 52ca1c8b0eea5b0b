#pragma once
// The spooler's printers of a test on Windows, where the spooler keeps them
// in the registry itself: each queue becomes its printer key in the registry
// store, and a network printer's port its key under the maker's TCP/IP port
// monitor when the store has the port there, else under the standard one. The device URIs the tests use map to ports as on Linux:
//   socket://HOST[:PORT][/...]  "IP_" + HOST (an address, or a host name)
//   usb:/dev/usb/lpN            "USB" + three digits, N + 1
//   file:PATH, file://PATH      "FILE:" + PATH
//   anything else               no port
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "platform/spooler/PrintQueues.h"
#include "platform/spooler/SpoolerKeys.h"

class SpoolerKeysInStore {
 public:
  explicit SpoolerKeysInStore(platform::Registry& store) : store_(store) {}

  void SetQueues(const std::vector<platform::PrintQueue>& queues) {
    for (const platform::PrintQueue& queue : queues) {
      const std::string printerKey = std::string(platform::kSpoolerPrintersKey) + "\\" + queue.name;
      Set(printerKey, "Name", queue.name);
      Set(printerKey, "Printer Driver", queue.makeAndModel);
      const std::string port = PortOf(queue.deviceUri);
      if (port.empty()) continue;
      Set(printerKey, "Port", port);
      if (port.rfind("IP_", 0) != 0) continue;
      const std::string host = port.substr(3);
      const bool numeric = !host.empty() && std::isdigit(static_cast<unsigned char>(host[0]));
      // The maker's monitor holds the port when an installer recorded it there.
      const std::string makerKey = std::string(platform::kMakerPortMonitorPortsKey) + port;
      const std::string portKey = store_.OpenKey(makerKey) == platform::RegStatus::Ok
                                      ? makerKey
                                      : std::string(platform::kStandardPortMonitorPortsKey) + port;
      Set(portKey, "IPAddress", numeric ? host : "");
      if (!numeric) Set(portKey, "HostName", host);
    }
  }

 private:
  static std::string PortOf(const std::string& uri) {
    if (uri.rfind("socket://", 0) == 0) {
      const std::string rest = uri.substr(9);
      return "IP_" + rest.substr(0, rest.find_first_of(":/"));
    }
    if (uri.rfind("usb:/dev/usb/lp", 0) == 0) {
      char name[16];
      std::snprintf(name, sizeof name, "USB%03d", std::stoi(uri.substr(15)) + 1);
      return name;
    }
    if (uri.rfind("file://", 0) == 0) return "FILE:" + uri.substr(7);
    if (uri.rfind("file:", 0) == 0) return "FILE:" + uri.substr(5);
    return {};
  }

  void Set(const std::string& key, const char* name, const std::string& text) {
    ASSERT_EQ(store_.CreateKey(key, nullptr), platform::RegStatus::Ok) << key;
    ASSERT_EQ(store_.SetString(key, name, text), platform::RegStatus::Ok) << key;
  }

  platform::Registry& store_;
};
