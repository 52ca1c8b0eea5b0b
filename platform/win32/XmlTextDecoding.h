#pragma once
// The text of an XML document's bytes, as UTF-16 for the system's parser:
// the byte order mark or the encoding declaration says how to read them, in
// the encodings the system has converters for.
#include <string>
#include <string_view>

namespace platform {

struct DecodedXml {
  std::wstring text;  // without a byte order mark
  // True when the bytes were in another encoding than UTF-8, so that a
  // declaration in them names an encoding the program's text does not have.
  bool converted = false;
};

// False with a reason when the bytes cannot be read: an encoding the system
// does not know, bytes that are not in the encoding, a NUL character.
bool DecodeXmlBytes(std::string_view bytes, DecodedXml& decoded, std::string& reason);

// UTF-8 only, whatever the text declares; false with a reason on invalid
// UTF-8 or a NUL character.
bool DecodeXmlUtf8(std::string_view utf8, std::wstring& text, std::string& reason);

// Makes the XML declaration at the start of the text, if it names an
// encoding, name UTF-8.
void DeclareUtf8(std::wstring& text);

}  // namespace platform
