#pragma once
// The printer's service-mode access value for the bundle header: a setting in
// the program's registry key (value "ServiceModeValue"), the built-in value
// when it is missing or refused. It is never written to the log.
#include <string>

class CDebug;
namespace platform {
class Registry;
}

// The value itself when it is exactly nine upper-case ASCII letters, the form
// for which the bundle header's offsets and length are laid out; otherwise
// logs that the setting was refused (without the value) and gives the
// built-in value.
std::string AcceptedServiceModeValue(std::string value, CDebug* log);

// The registry's setting as AcceptedServiceModeValue leaves it; the built-in
// value when there is none.
std::string ReadServiceModeValue(platform::Registry& registry, CDebug* log);
