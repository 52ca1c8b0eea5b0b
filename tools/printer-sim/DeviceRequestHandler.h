#pragma once
// What the printer answers to one HTTP request, whichever way it came (the
// web server or the USB channel): the documents under /DevMgmt/ (with the
// faults applied), the settings PUT, and the simulator's own pages:
//   GET /sim/state           the state as "key = value" lines
//   PUT or POST /sim/control "key = value" lines: any state key, plus
//                            "restart" (any value) and "program = YYYYMMDD"
#include <string_view>

#include "tools/printer-sim/DeviceResponse.h"
#include "tools/printer-sim/Printer.h"
#include "tools/printer-sim/PrinterLifecycle.h"

namespace printer_sim {

class DeviceRequestHandler {
 public:
  DeviceRequestHandler(Printer& printer, PrinterLifecycle& lifecycle) : printer_(printer), lifecycle_(lifecycle) {}

  // channel names the way the request came, for the log ("http", "usb", "control").
  DeviceResponse Handle(std::string_view channel, std::string_view method, std::string_view path,
                        std::string_view body);

  // True for the simulator's own pages, which no fault touches.
  static bool IsSimulatorPage(std::string_view path);

 private:
  DeviceResponse HandleDocumentPage(std::string_view channel, std::string_view method, std::string_view path,
                                    std::string_view body);
  DeviceResponse HandleSettings(std::string_view channel, std::string_view body, const FaultSet& faults);
  DeviceResponse HandleSimulatorPage(std::string_view method, std::string_view path, std::string_view body);
  DeviceResponse HandleControl(std::string_view body);

  Printer& printer_;
  PrinterLifecycle& lifecycle_;
};

}  // namespace printer_sim
