#pragma once
// The two placeholders of the catalogue texts.
#include <string>
#include <string_view>

// Replaces every "[#s]" by the value.
std::string FillValuePlaceholder(std::string text, std::string_view value);
// Replaces every "[#slf]" by a line feed followed by a carriage return, as
// the application message box shows a line break.
std::string ExpandLineBreakPlaceholders(std::string text);
