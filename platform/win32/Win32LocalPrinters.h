#pragma once
// The printers of the local print server as the spooler lists them at
// information level 4: connections to another computer's printers are not
// among them.
#include <string>
#include <vector>

namespace platform {

// The names of the local printers; false, with the system's error code in
// `error`, when the spooler cannot be asked.
bool LocalPrinterNames(std::vector<std::string>& names, unsigned long& error);

}  // namespace platform
