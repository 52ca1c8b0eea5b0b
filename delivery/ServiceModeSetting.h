#pragma once
// The printer's service-mode access value for the bundle header: a setting in
// the program's registry key (value "ServiceModeValue"), the built-in value
// when it is missing. It is never written to the log.
#include <string>

class CDebug;
namespace platform {
class Registry;
}

std::string ReadServiceModeValue(platform::Registry& registry, CDebug* log);
