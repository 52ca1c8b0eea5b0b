#include "platform/dom/Dom.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <iterator>
#include <limits>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "platform/dom/DocumentFileBytes.h"
#include "platform/dom/LibxmlErrors.h"
#include "platform/dom/XmlToUtf8.h"

namespace platform {
namespace {


pugi::xml_node ToPugi(void* node) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node)); }

// External entities and DTDs are never fetched: every load of an outside
// resource fails, without touching the file system or the network.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void InitialiseLibxml() {
  static const bool done = [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(RefuseExternalEntity);
    return true;
  }();
  (void)done;
}

constexpr unsigned kPugiOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                                  pugi::parse_wconv_attribute | pugi::parse_comments |
                                  pugi::parse_pi | pugi::parse_declaration;

// What the well-formedness check learns besides the verdict. Printer
// documents and manifests never need a document type of their own. One that
// declares entities is refused: entity expansion bombs and references to
// local files never get a chance. Attribute defaults are refused too: they
// would give the element attributes that the tree does not show (and
// namespaces of their own at every start tag). A document type that only
// names an outside definition is harmless, as that definition is never read
// (no DTD loading, no network, and the entity loader above refuses all).
struct CheckState {
  const char* documentTypeProblem = nullptr;
};

void RefuseDeclaration(void* userData, const char* problem) {
  const auto context = static_cast<xmlParserCtxtPtr>(userData);
  auto* state = static_cast<CheckState*>(context->_private);
  if (state->documentTypeProblem == nullptr) state->documentTypeProblem = problem;
  xmlStopParser(context);
}

void OnEntityDeclaration(void* userData, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  RefuseDeclaration(userData, "entity declarations refused");
}

void OnUnparsedEntityDeclaration(void* userData, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
  RefuseDeclaration(userData, "entity declarations refused");
}

void OnAttributeDeclaration(void* userData, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                            xmlEnumerationPtr values) {
  if (values != nullptr) xmlFreeEnumeration(values);
  RefuseDeclaration(userData, "attribute list declarations refused");
}

// The encoding libxml2 read the document in; empty for UTF-8, which needs no
// conversion.
std::string EncodingRead(xmlParserCtxtPtr context) {
  const xmlParserInputPtr input = context->input;
  if (input == nullptr || input->buf == nullptr || input->buf->encoder == nullptr ||
      input->buf->encoder->name == nullptr) {
    return {};
  }
  return input->buf->encoder->name;
}

// libxml2 has the last word on well-formedness. It only reads the text: no
// tree is built, so the check costs no more than one pass and the attribute
// comparisons within each element. When encoding is given, it receives the
// encoding the bytes were read in (empty for UTF-8).
bool CheckWellFormed(std::string_view bytes, bool forceUtf8, std::string& reason, std::string* encoding) {
  InitialiseLibxml();
  reason.clear();
  if (encoding != nullptr) encoding->clear();
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    reason = "document too large";
    return false;
  }
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (context == nullptr) {
    reason = "out of memory";
    return false;
  }
  // Only the declarations that refuse the document are heard.
  *context->sax = xmlSAXHandler{};
  context->sax->initialized = XML_SAX2_MAGIC;
  context->sax->entityDecl = OnEntityDeclaration;
  context->sax->unparsedEntityDecl = OnUnparsedEntityDeclaration;
  context->sax->attributeDecl = OnAttributeDeclaration;
  CheckState state;
  context->_private = &state;
  const LibxmlErrorCapture capture;
  // No entity substitution, no DTD loading, no network; the default depth
  // and size limits stay on (no XML_PARSE_HUGE).
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr doc = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    forceUtf8 ? "UTF-8" : nullptr, options);
  bool wellFormed = state.documentTypeProblem == nullptr && context->wellFormed != 0 &&
                    context->nsWellFormed != 0 && capture.Collector().errors == 0;
  std::string problem = state.documentTypeProblem != nullptr ? state.documentTypeProblem : capture.Collector().first;
  if (wellFormed && encoding != nullptr && !forceUtf8) *encoding = EncodingRead(context);
  if (doc != nullptr) xmlFreeDoc(doc);
  xmlFreeParserCtxt(context);
  if (!wellFormed) reason = problem.empty() ? "not well-formed" : problem;
  return wellFormed;
}

// A name as it may stand in a log line: the start of a long one, cut
// between characters.
std::string ShortName(const char* name) {
  constexpr std::size_t kShown = 64;
  const std::string_view whole(name);
  if (whole.size() <= kShown) return std::string(whole);
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(whole[cut]) & 0xC0) == 0x80) --cut;
  return std::string(whole.substr(0, cut)) + "...";
}

// Why a tree that pugixml read, whole or as far as it got, is over a limit;
// empty when it is within them. Walked without recursion: the tree may be
// deeper than the well-formedness check would allow.
std::string LimitProblem(const pugi::xml_document& document) {
  std::size_t nodes = 0;
  pugi::xml_node node = document.first_child();
  while (node) {
    if (++nodes > kMaxNodesPerDocument) {
      return "more than " + std::to_string(kMaxNodesPerDocument) + " nodes in the document";
    }
    std::size_t attributes = 0;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
      if (++attributes > kMaxAttributesPerElement) {
        return "more than " + std::to_string(kMaxAttributesPerElement) + " attributes in the element <" +
               ShortName(node.name()) + ">";
      }
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != document && !node.next_sibling()) node = node.parent();
    node = node == document ? pugi::xml_node() : node.next_sibling();
  }
  return {};
}

// Reads the bytes into the tree, in the encoding pugixml finds in them, and
// checks the limits on what it read. A text pugixml cannot read is refused
// with its reason: libxml2, which is stricter, would refuse it too, and it
// never sees a text whose extent was not counted.
bool ReadWithinLimits(pugi::xml_document& document, std::string_view bytes, pugi::xml_encoding encoding,
                      std::string& reason) {
  const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), kPugiOptions, encoding);
  reason = LimitProblem(document);
  if (reason.empty() && !result) {
    reason = std::string(result.description()) + " (at byte " + std::to_string(result.offset) + ")";
  }
  if (reason.empty()) return true;
  document.reset();
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value of the encoding pseudo-attribute of an XML declaration at the
// start of ASCII-compatible bytes; empty when there is none.
std::string_view DeclaredEncodingName(std::string_view bytes) {
  if (!bytes.starts_with("<?xml") || bytes.size() < 6 || !IsBlank(bytes[5])) return {};
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos || at + 8 >= declaration.size()) return {};
  at += 8;
  while (at < declaration.size() && IsBlank(declaration[at])) ++at;
  if (at >= declaration.size() || declaration[at] != '=') return {};
  ++at;
  while (at < declaration.size() && IsBlank(declaration[at])) ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return {};
  const std::size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string_view::npos) return {};
  return declaration.substr(at + 1, close - at - 1);
}

bool IsUtf8Name(std::string_view name) {
  if (name.size() != 5) return false;
  const std::string_view wanted = "utf-8";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != wanted[i]) return false;
  }
  return true;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

DeclaredEncoding DecodeDeclaredXml(std::string_view bytes, std::string& utf8, std::string& reason) {
  reason.clear();
  std::string_view afterBom = bytes;
  const bool utf8Bom = afterBom.starts_with(kUtf8Bom);
  if (utf8Bom) afterBom.remove_prefix(kUtf8Bom.size());
  // UTF-16 and UTF-32, with or without a byte order mark, start with a zero
  // byte or one of the marks' bytes; ASCII-compatible text does not.
  const bool wide = !bytes.empty() && (bytes[0] == '\0' || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
                                       (bytes.size() > 1 && bytes[1] == '\0'));
  const std::string_view name = wide ? std::string_view() : DeclaredEncodingName(afterBom);
  if (!wide && !utf8Bom && name.empty()) return DeclaredEncoding::kNone;
  // UTF-8 needs no conversion (and no second reading).
  if (!wide && (name.empty() || IsUtf8Name(name))) {
    utf8.assign(afterBom);
    return DeclaredEncoding::kFollowed;
  }
  std::string encoding;
  if (!CheckWellFormed(bytes, false, reason, &encoding)) return DeclaredEncoding::kUnusable;
  if (encoding.empty()) {
    utf8.assign(afterBom);
    return DeclaredEncoding::kFollowed;
  }
  std::string converted;
  if (!ConvertXmlToUtf8(bytes, encoding, converted, reason)) return DeclaredEncoding::kUnusable;
  utf8 = std::move(converted);
  return DeclaredEncoding::kFollowed;
}

bool IsWellFormedXml(std::string_view bytes, bool forceUtf8, std::string& reason) {
  return CheckWellFormed(bytes, forceUtf8, reason, nullptr);
}

struct DomDocument::Impl {
  pugi::xml_document document;
};

DomDocument::DomDocument() : impl_(std::make_unique<Impl>()) {}
DomDocument::~DomDocument() = default;

bool DomDocument::LoadXml(std::string_view utf8Text) {
  impl_->document.reset();
  if (!ReadWithinLimits(impl_->document, utf8Text, pugi::encoding_utf8, lastError_)) return false;
  if (!IsWellFormedXml(utf8Text, true, lastError_)) {
    impl_->document.reset();
    return false;
  }
  return true;
}

bool DomDocument::LoadFile(const std::string& path) {
  impl_->document.reset();
  std::string bytes;
  if (!ReadDocumentFileBytes(path, bytes, lastError_)) return false;
  // The limits are checked on the bytes as they stand, whatever they turn
  // out to be encoded in: the markup is the same.
  if (!ReadWithinLimits(impl_->document, bytes, pugi::encoding_auto, lastError_)) return false;
  impl_->document.reset();
  std::string encoding;
  if (!CheckWellFormed(bytes, false, lastError_, &encoding)) return false;
  // pugixml knows few encodings, libxml2 many: a document that is not UTF-8
  // already is converted once, by libxml2, before the tree is built.
  if (!encoding.empty()) {
    std::string utf8;
    if (!ConvertXmlToUtf8(bytes, encoding, utf8, lastError_)) return false;
    bytes = std::move(utf8);
  }
  const pugi::xml_parse_result result =
      impl_->document.load_buffer(bytes.data(), bytes.size(), kPugiOptions, pugi::encoding_utf8);
  if (!result) {
    lastError_ = result.description();
    impl_->document.reset();
    return false;
  }
  lastError_.clear();
  return true;
}

DomNode DomDocument::Document() const { return DomNode(impl_->document.internal_object()); }

DomNode DomDocument::DocumentElement() const {
  pugi::xml_node element = impl_->document.document_element();
  return element ? DomNode(element.internal_object()) : DomNode();
}

DomNodeType DomNode::Type() const {
  switch (ToPugi(node_).type()) {
    case pugi::node_document: return DomNodeType::Document;
    case pugi::node_element: return DomNodeType::Element;
    case pugi::node_pcdata: return DomNodeType::Text;
    case pugi::node_cdata: return DomNodeType::CData;
    case pugi::node_comment: return DomNodeType::Comment;
    case pugi::node_pi:
    case pugi::node_declaration: return DomNodeType::ProcessingInstruction;
    default: return DomNodeType::Other;
  }
}

std::string DomNode::Name() const {
  const pugi::xml_node node = ToPugi(node_);
  switch (node.type()) {
    case pugi::node_document: return "#document";
    case pugi::node_pcdata: return "#text";
    case pugi::node_cdata: return "#cdata-section";
    case pugi::node_comment: return "#comment";
    case pugi::node_declaration: return "xml";
    default: return node.name();
  }
}

std::string DomNode::Text() const { return ToPugi(node_).value(); }

DomNode DomNode::FirstChild() const {
  const pugi::xml_node child = ToPugi(node_).first_child();
  return child ? DomNode(child.internal_object()) : DomNode();
}

DomNode DomNode::NextSibling() const {
  const pugi::xml_node sibling = ToPugi(node_).next_sibling();
  return sibling ? DomNode(sibling.internal_object()) : DomNode();
}

bool DomNode::HasChildNodes() const { return static_cast<bool>(ToPugi(node_).first_child()); }

std::vector<DomAttribute> DomNode::Attributes() const {
  std::vector<DomAttribute> attributes;
  const pugi::xml_node node = ToPugi(node_);
  if (node.type() != pugi::node_element) return attributes;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    attributes.push_back({a.name(), a.value()});
  }
  return attributes;
}

std::string DomNode::Xml() const {
  const pugi::xml_node node = ToPugi(node_);
  std::ostringstream out;
  if (node.type() != pugi::node_element) {
    node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
  }
  // Copy the element so that the namespace declarations in scope from its
  // ancestors can be added without touching the loaded document.
  pugi::xml_document copy;
  pugi::xml_node element = copy.append_copy(node);
  std::set<std::string> declared;
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) declared.insert(a.name());
  for (pugi::xml_node up = node.parent(); up && up.type() == pugi::node_element; up = up.parent()) {
    for (pugi::xml_attribute a = up.first_attribute(); a; a = a.next_attribute()) {
      const std::string name = a.name();
      const bool isDeclaration = name == "xmlns" || name.rfind("xmlns:", 0) == 0;
      if (isDeclaration && declared.insert(name).second) element.append_attribute(a.name()) = a.value();
    }
  }
  element.print(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

}  // namespace platform
