#pragma once
// Text put into an XML document that the program writes: the characters that
// would end or alter the markup become references, and so do tab, line feed
// and carriage return, which a reader would turn into blanks or other line
// ends. The result is good both as element text and inside a double-quoted
// attribute value.
#include <string>
#include <string_view>

std::string EscapeXml(std::string_view text);
