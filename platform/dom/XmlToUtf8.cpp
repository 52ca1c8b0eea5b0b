#include "platform/dom/XmlToUtf8.h"

#include <libxml/encoding.h>
#include <libxml/tree.h>

#include <memory>

#include "platform/dom/LibxmlErrors.h"

namespace platform {
namespace {

struct EncodingHandlerClose {
  void operator()(xmlCharEncodingHandler* handler) const { xmlCharEncCloseFunc(handler); }
};
struct BufferFree {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Makes the XML declaration of converted text name UTF-8, so that the text
// never claims the encoding it was converted from. libxml2 has checked the
// declaration, so its pseudo-attributes are well-formed.
void DeclareUtf8(std::string& text) {
  if (!text.starts_with("<?xml")) return;
  const std::size_t end = text.find("?>");
  const std::size_t name = text.find("encoding", 5);
  if (end == std::string::npos || name == std::string::npos || name > end) return;
  const std::size_t open = text.find_first_of("\"'", name);
  if (open == std::string::npos || open > end) return;
  const std::size_t close = text.find(text[open], open + 1);
  if (close == std::string::npos || close > end) return;
  text.replace(open + 1, close - open - 1, "UTF-8");
}

}  // namespace

bool ConvertXmlToUtf8(std::string_view bytes, const std::string& encoding, std::string& utf8, std::string& reason) {
  // A UTF-8 byte order mark before a declaration of another encoding is
  // skipped by the parser, not decoded.
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  const LibxmlErrorCapture quiet;
  const std::unique_ptr<xmlCharEncodingHandler, EncodingHandlerClose> handler(
      xmlFindCharEncodingHandler(encoding.c_str()));
  if (handler == nullptr) {
    reason = "no converter for the encoding " + encoding;
    return false;
  }
  const std::unique_ptr<xmlBuffer, BufferFree> in(xmlBufferCreateSize(bytes.size() + 1));
  const std::unique_ptr<xmlBuffer, BufferFree> out(xmlBufferCreateSize(bytes.size() * 2 + 1));
  if (in == nullptr || out == nullptr ||
      xmlBufferAdd(in.get(), reinterpret_cast<const xmlChar*>(bytes.data()), static_cast<int>(bytes.size())) != 0) {
    reason = "out of memory";
    return false;
  }
  // Each call converts what fits in the output; a call that consumes nothing
  // has met bytes it cannot convert.
  while (xmlBufferLength(in.get()) > 0) {
    const int before = xmlBufferLength(in.get());
    xmlCharEncInFunc(handler.get(), out.get(), in.get());
    if (xmlBufferLength(in.get()) >= before) {
      reason = "cannot convert the document from " + encoding;
      return false;
    }
  }
  utf8.assign(reinterpret_cast<const char*>(xmlBufferContent(out.get())),
              static_cast<std::size_t>(xmlBufferLength(out.get())));
  // A UTF-16 byte order mark comes out as U+FEFF.
  if (std::string_view(utf8).starts_with(kUtf8Bom)) utf8.erase(0, kUtf8Bom.size());
  DeclareUtf8(utf8);
  return true;
}

}  // namespace platform
