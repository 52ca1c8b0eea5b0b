#pragma once
// An XML document's bytes in UTF-8, converted by libxml2 from the encoding it
// read them in: pugixml, which builds the tree, knows only a few encodings.
#include <string>
#include <string_view>

namespace platform {

// Converts well-formed bytes that libxml2 read in `encoding` (its converter's
// name) to UTF-8 without a byte order mark, and makes the XML declaration, if
// any, name UTF-8. False with a reason when libxml2 has no converter for the
// encoding or the bytes do not convert.
bool ConvertXmlToUtf8(std::string_view bytes, const std::string& encoding, std::string& utf8, std::string& reason);

}  // namespace platform
