/*
 * Turns the bytes of an XML document into UTF-16 text and, for DecodeDeclaredXml, on into UTF-8.
 * DecodeXmlBytes picks the encoding: first from a byte order mark or the UTF-16 form of the
 * opening characters, then from the declaration that EncodingValue locates, and failing that
 * UTF-8. DecodeUtf16 or DecodeCodePage then converts, and RefuseNul checks the result. Text that
 * came from another encoding still declares the old one, so DeclareUtf8 rewrites that name before
 * the text leaves as UTF-8.
 */
#include "platform/win32/XmlTextDecoding.h"

#include <windows.h>
#include <mlang.h>

#include <algorithm>
#include <climits>

#include "platform/dom/Dom.h"
#include "platform/win32/ComHolders.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

// IMultiLanguage, which the import libraries do not define.
const IID kIidMultiLanguage = {0x275C23E1, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};
const CLSID kMultiLanguageClass = {0x275C23E2, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};

// These two are decoded by DecodeUtf16, because MultiByteToWideChar does not convert from them.
constexpr UINT kUtf16Le = 1200;
constexpr UINT kUtf16Be = 1201;

// Bytes shorter than the prefix compare unequal, since substr stops at their end.
bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// A template because EncodingValue runs over raw bytes as well as decoded wide text.
template <typename Char>
bool IsBlank(Char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The position of the encoding pseudo-attribute's value in a declaration at
// the start of the text, with its quotes; npos when there is none.
template <typename Text>
std::pair<std::size_t, std::size_t> EncodingValue(const Text& text) {
  using Char = typename Text::value_type;
  constexpr auto npos = Text::npos;
  const Char open[] = {'<', '?', 'x', 'm', 'l'};
  const Char close[] = {'?', '>'};
  const Char name[] = {'e', 'n', 'c', 'o', 'd', 'i', 'n', 'g'};
  // The blank after the five characters keeps out other processing instructions, such as one that
  // starts with <?xml-stylesheet.
  if (text.substr(0, 5) != Text(open, 5) || text.size() < 6 || !IsBlank(text[5])) {
    return {npos, npos};
  }
  // The search for the name covers the whole text, so a match beyond the closing ?> has to be
  // rejected: it belongs to the document's content.
  const std::size_t end = text.find(Text(close, 2));
  std::size_t at = text.find(Text(name, 8));
  if (end == npos || at == npos || at > end) return {npos, npos};
  at += 8;
  while (at < end && IsBlank(text[at])) ++at;
  if (at >= end || text[at] != '=') return {npos, npos};
  ++at;
  while (at < end && IsBlank(text[at])) ++at;
  if (at >= end || (text[at] != '"' && text[at] != '\'')) return {npos, npos};
  // The closing quote must be the same character as the opening one, and must come before the end
  // of the declaration.
  const std::size_t last = text.find(text[at], at + 1);
  if (last == npos || last > end) return {npos, npos};
  // The second position is one past the closing quote. In <?xml version="1.0" encoding="UTF-8"?>
  // the quotes stand at 29 and 35, so the result is {29, 36}.
  return {at, last + 1};
}

// Changes A to Z only, so the result does not depend on the locale.
std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

// The code page of an encoding name, as the system's character set table
// knows it; 0 when it does not.
UINT CodePageOf(const std::string& encoding) {
  const std::string name = LowerAscii(encoding);
  // The Unicode names are answered here, without needing COM.
  if (name == "utf-8") return CP_UTF8;
  if (name == "utf-16" || name == "utf-16le") return kUtf16Le;
  if (name == "utf-16be") return kUtf16Be;
  // Declared before the interface pointer, so it is destroyed after it; the pointer must not
  // outlive the apartment.
  const ComApartment apartment;
  if (!apartment.Usable()) return 0;
  ComPointer<IMultiLanguage> languages;
  if (FAILED(::CoCreateInstance(kMultiLanguageClass, nullptr, CLSCTX_INPROC_SERVER, kIidMultiLanguage,
                                languages.OutVoid()))) {
    return 0;
  }
  const Bstr charset(ToWide(encoding));
  MIMECSETINFO info{};
  // Stricter than FAILED: a success code other than S_OK also counts as an unknown name.
  if (languages->GetCharsetInfo(charset.Get(), &info) != S_OK) return 0;
  return info.uiInternetEncoding;
}

bool RefuseNul(const std::wstring& text, std::string& reason) {
  // Looks at decoded text, not bytes, because zero bytes are ordinary in UTF-16.
  if (text.find(L'\0') == std::wstring::npos) return true;
  reason = "NUL character in the document";
  return false;
}

bool DecodeUtf16(std::string_view bytes, bool bigEndian, std::wstring& text, std::string& reason) {
  if (bytes.size() % 2 != 0) {
    reason = "odd number of bytes in a UTF-16 document";
    return false;
  }
  text.resize(bytes.size() / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each unit is built from two bytes by their order: 3C 00 in little endian gives high 00 and
    // low 3C, the character '<'. Surrogate pairs pass through as two units, unchecked.
    const auto high = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
    const auto low = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
    text[i] = static_cast<wchar_t>((high << 8) | low);
  }
  return true;
}

bool DecodeCodePage(std::string_view bytes, UINT codePage, std::wstring& text, std::string& reason) {
  // MultiByteToWideChar fails on a size of zero, so an empty document is answered here.
  if (bytes.empty()) {
    text.clear();
    return true;
  }
  // The system call takes its size as an int.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    reason = "document too large";
    return false;
  }
  const int size = static_cast<int>(bytes.size());
  DWORD flags = MB_ERR_INVALID_CHARS;
  // The first call only measures. The flag makes it fail on invalid bytes instead of replacing
  // them.
  int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (length == 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;  // code pages that cannot tell invalid bytes
    length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  }
  if (length == 0) {
    reason = "the bytes are not in the document's encoding";
    return false;
  }
  // The second call repeats the same flags, so that it fills exactly the length measured.
  text.resize(static_cast<std::size_t>(length));
  ::MultiByteToWideChar(codePage, flags, bytes.data(), size, text.data(), length);
  return true;
}

}  // namespace

bool DecodeXmlUtf8(std::string_view utf8, std::wstring& text, std::string& reason) {
  if (StartsWith(utf8, "\xEF\xBB\xBF")) utf8.remove_prefix(3);
  return DecodeCodePage(utf8, CP_UTF8, text, reason) && RefuseNul(text, reason);
}

bool DecodeXmlBytes(std::string_view bytes, DecodedXml& decoded, std::string& reason) {
  decoded = DecodedXml{};
  bool ok = false;
  decoded.converted = true;  // unless the bytes turn out to be UTF-8
  if (StartsWith(bytes, "\xFF\xFE")) {
    ok = DecodeUtf16(bytes.substr(2), false, decoded.text, reason);
  } else if (StartsWith(bytes, "\xFE\xFF")) {
    ok = DecodeUtf16(bytes.substr(2), true, decoded.text, reason);
  } else if (StartsWith(bytes, std::string_view("<\0?\0", 4))) {
    // No byte order mark here: the bytes are '<' and '?' in UTF-16, so nothing is cut off before
    // decoding.
    ok = DecodeUtf16(bytes, false, decoded.text, reason);
  } else if (StartsWith(bytes, std::string_view("\0<\0?", 4))) {
    ok = DecodeUtf16(bytes, true, decoded.text, reason);
  } else {
    // ASCII or a superset of it: the declaration names the encoding, even
    // after a UTF-8 byte order mark; without one the text is UTF-8.
    if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
    const auto [start, end] = EncodingValue(bytes);
    UINT codePage = CP_UTF8;
    if (start != std::string_view::npos) {
      // Takes the name without its quotes: for {29, 36} that is 5 characters from position 30.
      const std::string name(bytes.substr(start + 1, end - start - 2));
      codePage = CodePageOf(name);
      if (codePage == 0) {
        reason = "unsupported encoding " + name;
        return false;
      }
      // A declaration that could be read byte by byte shows that the document is not UTF-16,
      // whatever it names.
      if (codePage == kUtf16Le || codePage == kUtf16Be) {
        reason = "the document declares " + name + " but is not in it";
        return false;
      }
    }
    // Judged by the code page, so a document that declares UTF-8 counts as unconverted, just like
    // one that declares nothing.
    decoded.converted = codePage != CP_UTF8;
    ok = DecodeCodePage(bytes, codePage, decoded.text, reason);
  }
  if (!ok) return false;
  // Removes a mark that is still there after decoding, for example one that a declared code page
  // produced.
  if (!decoded.text.empty() && decoded.text[0] == L'\xFEFF') decoded.text.erase(0, 1);
  return RefuseNul(decoded.text, reason);
}

void DeclareUtf8(std::wstring& text) {
  const auto [start, end] = EncodingValue(std::wstring_view(text));
  // The range includes the old quotes, so the replacement brings its own.
  if (start != std::wstring_view::npos) text.replace(start, end - start, L"\"UTF-8\"");
}

// The bytes name their encoding by a byte order mark, by starting as UTF-16
// does, or by an encoding in their XML declaration.
DeclaredEncoding DecodeDeclaredXml(std::string_view bytes, std::string& utf8, std::string& reason) {
  reason.clear();
  std::string_view afterBom = bytes;
  if (StartsWith(afterBom, "\xEF\xBB\xBF")) afterBom.remove_prefix(3);
  const bool marked = afterBom.size() != bytes.size() || StartsWith(bytes, "\xFF\xFE") ||
                      StartsWith(bytes, "\xFE\xFF") || StartsWith(bytes, std::string_view("<\0?\0", 4)) ||
                      StartsWith(bytes, std::string_view("\0<\0?", 4));
  // Without a mark or a named encoding the caller's utf8 stays untouched and no decoding is tried.
  if (!marked && EncodingValue(afterBom).first == std::string_view::npos) return DeclaredEncoding::kNone;
  DecodedXml decoded;
  if (!DecodeXmlBytes(bytes, decoded, reason)) return DeclaredEncoding::kUnusable;
  // Must come before the conversion below, or the UTF-8 result would still declare its former
  // encoding.
  if (decoded.converted) DeclareUtf8(decoded.text);
  utf8 = FromWide(decoded.text);
  return DeclaredEncoding::kFollowed;
}

}  // namespace platform
