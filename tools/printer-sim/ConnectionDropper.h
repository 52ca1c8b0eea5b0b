#pragma once
// Ends an HTTP connection the web server library is serving without
// letting it answer: finds the process's socket with the request's local
// and remote ports and address and shuts it down. The library still owns
// and closes the descriptor; its answer then goes nowhere.
#include <string>

namespace printer_sim {

// True when the connection was found and shut down.
bool DropConnection(int localPort, const std::string& remoteAddress, int remotePort);

}  // namespace printer_sim
