// The DOM of the Windows program: the text is checked against the limits and
// the refused declarations, read by the system's XML DOM, and held in the
// program's own tree (see SystemDomLoader).
#include <filesystem>
#include <set>

#include "platform/dom/Dom.h"
#include "platform/dom/DocumentFileBytes.h"
#include "platform/win32/DomTree.h"
#include "platform/win32/SystemDomLoader.h"
#include "platform/win32/WideText.h"
#include "platform/win32/XmlMarkupScan.h"
#include "platform/win32/XmlTextDecoding.h"

namespace platform {
namespace {

DomTreeNode* TreeNode(void* node) { return static_cast<DomTreeNode*>(node); }

bool LoadText(std::wstring_view text, DomTree& tree, std::string& reason) {
  // Whatever the tree held is gone from here on, even when the new text is refused.
  tree.Clear();
  // The scan comes before the system's parser, so text over a limit or with a refused declaration
  // never reaches it. When both apply, the limit is the reason given.
  const MarkupScan scan = ScanMarkup(text);
  if (!scan.limit.empty()) {
    reason = scan.limit;
    return false;
  }
  if (!scan.refusal.empty()) {
    reason = scan.refusal;
    return false;
  }
  if (!LoadWithSystemDom(text, scan, tree, reason)) return false;
  if (scan.complete) return true;
  // Never reached with well-formed text: the limits were not checked on all
  // of it, so it is not kept.
  tree.Clear();
  reason = "markup that the limits check could not follow";
  return false;
}

// Text and attribute values as XML writes them: the markup characters and
// the control characters as references.
void AppendEscaped(std::string& out, const std::string& text, bool attribute) {
  for (const char c : text) {
    // Unsigned, so that the bytes of a UTF-8 sequence are 128 or more, not negative, and pass
    // through unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (attribute && c == '"') out += "&quot;";
    else if (u < 32 && (attribute || (c != '\t' && c != '\n' && c != '\r'))) {
      // Two digits are enough below 32: a tab in an attribute is written as reference 09. In
      // attributes tabs and line ends must be references, since a parser would turn them into
      // spaces.
      out += "&#";
      out += static_cast<char>('0' + u / 10);
      out += static_cast<char>('0' + u % 10);
      out += ';';
    } else {
      out += c;
    }
  }
}

void AppendCData(std::string& out, const std::string& text) {
  out += "<![CDATA[";
  std::size_t start = 0;
  // The end mark cannot stand inside a section, so it is split over two. In "a]]>b" it is found at
  // 1: the first section takes "a]]" and the next starts at 3 with ">b".
  for (std::size_t end = text.find("]]>"); end != std::string::npos; end = text.find("]]>", start)) {
    out.append(text, start, end + 2 - start);
    out += "]]><![CDATA[";
    start = end + 2;
  }
  out.append(text, start);
  out += "]]>";
}

// The attributes come separately from the node so that Xml() can add namespace declarations to the
// outermost element; the recursion passes each child its own.
void AppendNode(std::string& out, const DomTreeNode& node, const std::vector<DomAttribute>& attributes) {
  switch (node.type) {
    case DomNodeType::Text: AppendEscaped(out, node.text, false); return;
    case DomNodeType::CData: AppendCData(out, node.text); return;
    case DomNodeType::Comment: out += "<!--" + node.text + "-->"; return;
    case DomNodeType::ProcessingInstruction:
      out += "<?" + node.name + (node.text.empty() ? "" : " " + node.text) + "?>";
      return;
    case DomNodeType::Element: break;
    // A document has no markup of its own, so only its children are written.
    default:
      for (const DomTreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        AppendNode(out, *child, child->attributes);
      }
      return;
  }
  out += "<" + node.name;
  for (const DomAttribute& a : attributes) {
    out += " " + a.name + "=\"";
    AppendEscaped(out, a.value, true);
    out += '"';
  }
  if (node.firstChild == nullptr) {
    out += "/>";
    return;
  }
  out += '>';
  for (const DomTreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    AppendNode(out, *child, child->attributes);
  }
  out += "</" + node.name + ">";
}

}  // namespace

// Goes through the same LoadText as a real load, so text that breaks a limit also counts as not
// well formed. The tree is only scratch.
bool IsWellFormedXml(std::string_view bytes, bool forceUtf8, std::string& reason) {
  DecodedXml decoded;
  if (forceUtf8 ? !DecodeXmlUtf8(bytes, decoded.text, reason) : !DecodeXmlBytes(bytes, decoded, reason)) return false;
  DomTree tree;
  return LoadText(decoded.text, tree, reason);
}

// Nodes handed out are bare pointers into this tree and do not keep it alive.
struct DomDocument::Impl {
  DomTree tree;
};

DomDocument::DomDocument() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as the unique_ptr needs for deleting it.
DomDocument::~DomDocument() = default;

bool DomDocument::LoadXml(std::string_view utf8Text) {
  // LoadText clears the tree too, but is not reached when decoding fails; the old document must
  // not outlive a failed load.
  impl_->tree.Clear();
  std::wstring text;
  return DecodeXmlUtf8(utf8Text, text, lastError_) && LoadText(text, impl_->tree, lastError_);
}

bool DomDocument::LoadFile(const std::string& path) {
  impl_->tree.Clear();
  std::string bytes;
  DecodedXml decoded;
  if (!ReadDocumentFileBytes(std::filesystem::path(ToWide(path)), bytes, lastError_) ||
      !DecodeXmlBytes(bytes, decoded, lastError_)) {
    return false;
  }
  // Done before LoadText, so that the scan and the system's parser see the same text.
  if (decoded.converted) DeclareUtf8(decoded.text);
  return LoadText(decoded.text, impl_->tree, lastError_);
}

DomNode DomDocument::Document() const { return DomNode(impl_->tree.Document()); }

// Skips comments and processing instructions ahead of the root. After a failed load there is none,
// and the node returned is empty.
DomNode DomDocument::DocumentElement() const {
  for (DomTreeNode* node = impl_->tree.Document()->firstChild; node != nullptr; node = node->nextSibling) {
    if (node->type == DomNodeType::Element) return DomNode(node);
  }
  return DomNode();
}

// This and the accessors below read through the pointer unchecked, so the caller must first make
// sure that the node is not an empty one.
DomNodeType DomNode::Type() const { return TreeNode(node_)->type; }

std::string DomNode::Name() const {
  const DomTreeNode* node = TreeNode(node_);
  switch (node->type) {
    case DomNodeType::Document: return "#document";
    case DomNodeType::Text: return "#text";
    case DomNodeType::CData: return "#cdata-section";
    case DomNodeType::Comment: return "#comment";
    default: return node->name;
  }
}

std::string DomNode::Text() const {
  const DomTreeNode* node = TreeNode(node_);
  // The declaration shows no text here, though Xml() still writes it, reading the tree directly.
  return node->declaration ? std::string() : node->text;
}

DomNode DomNode::FirstChild() const { return DomNode(TreeNode(node_)->firstChild); }

DomNode DomNode::NextSibling() const { return DomNode(TreeNode(node_)->nextSibling); }

bool DomNode::HasChildNodes() const { return TreeNode(node_)->firstChild != nullptr; }

std::vector<DomAttribute> DomNode::Attributes() const {
  const DomTreeNode* node = TreeNode(node_);
  return node->type == DomNodeType::Element ? node->attributes : std::vector<DomAttribute>();
}

std::string DomNode::Xml() const {
  const DomTreeNode* node = TreeNode(node_);
  std::vector<DomAttribute> attributes = node->attributes;
  if (node->type == DomNodeType::Element) {
    // The namespace declarations in scope from the ancestors, nearest first,
    // that the element does not make itself.
    std::set<std::string> declared;
    // Seeding the set with the element's own names lets its declarations win. If it declares
    // xmlns:a, its parent xmlns:a and xmlns:b, and the grandparent xmlns:b, only the parent's
    // xmlns:b is added. Without these the written fragment could use prefixes that nothing in it
    // binds.
    for (const DomAttribute& a : attributes) declared.insert(a.name);
    for (const DomTreeNode* up = node->parent; up != nullptr && up->type == DomNodeType::Element; up = up->parent) {
      for (const DomAttribute& a : up->attributes) {
        const bool isDeclaration = a.name == "xmlns" || a.name.rfind("xmlns:", 0) == 0;
        if (isDeclaration && declared.insert(a.name).second) attributes.push_back(a);
      }
    }
  }
  std::string out;
  AppendNode(out, *node, attributes);
  return out;
}

}  // namespace platform
