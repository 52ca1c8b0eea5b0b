/*
 * Converts a store file's bytes to UTF-8 text and back, choosing the encoding by the byte order
 * mark alone. UTF-16LE and UTF-8 input are both checked by converting them there and back and
 * comparing; only when that fails does a second scan look for the line to report. Decoding strips
 * the mark and returns the encoding, which the caller hands to the encoder to get the same mark
 * and byte form again.
 */
#include "platform/registry/RegFileEncoding.h"

#include <algorithm>

#include "platform/text/TextConversion.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

std::size_t LineOfOffset(std::string_view text, std::size_t offset) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// The first offset where text is not valid UTF-8, or npos.
std::size_t FirstInvalidUtf8(std::string_view text) {
  if (Utf16ToUtf8(Utf8ToUtf16(text)) == text) return std::string_view::npos;
  // Narrow down line by line: a line is valid exactly when it round-trips.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (Utf16ToUtf8(Utf8ToUtf16(line)) != line) return start;
    start = end + 1;
  }
  return 0;
}

// The 1-based line of the first unpaired surrogate in UTF-16LE bytes.
std::size_t LineOfUnpairedSurrogate(std::string_view body) {
  const auto unitAt = [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(body[2 * i]) |
                                 (static_cast<unsigned char>(body[2 * i + 1]) << 8));
  };
  const auto isHigh = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  const auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  const std::size_t count = body.size() / 2;
  std::size_t line = 1;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = unitAt(i);
    if (unit == u'\n') ++line;
    if (isLow(unit)) break;
    if (isHigh(unit)) {
      // A high surrogate needs a low one right after it: D83D DE00 is a pair and both units are
      // passed over, while D83D 000A stops here, before the line break is counted.
      if (i + 1 >= count || !isLow(unitAt(i + 1))) break;
      ++i;
    }
  }
  return line;
}

}  // namespace

bool DecodeRegFile(std::string_view bytes, RegFileEncoding& encoding, std::string& text,
                   RegFileError& error) {
  if (bytes.starts_with(kUtf16LeBom)) {
    encoding = RegFileEncoding::Utf16LeBom;
    const std::string_view body = bytes.substr(kUtf16LeBom.size());
    // The text is filled before the checks, so it can hold refused content after a false return.
    text = Utf16LeBytesToUtf8(body);
    if (body.size() % 2 != 0) {
      // The odd byte is the very last one, so the fault lies on the last line.
      error = {LineOfOffset(text, text.size()), "UTF-16 text ends in half a character"};
      return false;
    }
    if (Utf8ToUtf16LeBytes(text) != body) {
      error = {LineOfUnpairedSurrogate(body), "invalid UTF-16 (an unpaired surrogate)"};
      return false;
    }
    return true;
  }
  if (bytes.starts_with(kUtf16BeBom)) {
    error = {1, "UTF-16 big-endian text is not supported; save the file as UTF-16LE or UTF-8"};
    return false;
  }
  std::string_view body = bytes;
  encoding = RegFileEncoding::Utf8;
  if (bytes.starts_with(kUtf8Bom)) {
    encoding = RegFileEncoding::Utf8Bom;
    body.remove_prefix(kUtf8Bom.size());
  }
  if (const std::size_t bad = FirstInvalidUtf8(body); bad != std::string_view::npos) {
    error = {LineOfOffset(body, bad), "invalid UTF-8"};
    return false;
  }
  text.assign(body);
  return true;
}

std::string EncodeRegFile(std::string_view text, RegFileEncoding encoding) {
  switch (encoding) {
    case RegFileEncoding::Utf16LeBom:
      return std::string(kUtf16LeBom) + Utf8ToUtf16LeBytes(text);
    case RegFileEncoding::Utf8Bom:
      return std::string(kUtf8Bom) + std::string(text);
    case RegFileEncoding::Utf8:
      break;
  }
  return std::string(text);
}

}  // namespace platform
