#pragma once
// The character encodings a ".reg" store file may use, and the conversion
// between its bytes and the UTF-8 text the parser works on. Conversion is
// exact both ways: bytes that would not come back unchanged are refused, so a
// rewrite never alters a line nobody touched.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class RegFileEncoding {
  Utf8,        // no byte order mark
  Utf8Bom,     // EF BB BF first
  Utf16LeBom,  // FF FE first, then UTF-16LE (what the classic editor writes)
};

// A fault in a store file, for the problem sentence.
struct RegFileError {
  std::size_t line = 0;  // 1-based line of the fault
  std::string what;
};

// Decodes a store file. False (with the line and the reason) when the bytes
// are not valid text in the encoding their first bytes announce.
bool DecodeRegFile(std::string_view bytes, RegFileEncoding& encoding, std::string& text,
                   RegFileError& error);

// The bytes of a store file holding the UTF-8 text, in the given encoding.
std::string EncodeRegFile(std::string_view text, RegFileEncoding encoding);

}  // namespace platform
