/*
 * Parses a document with the system's DOM and rebuilds it as the program's own nodes.
 * LoadWithSystemDom enters an apartment, creates and configures the parser, has it load the text
 * and then lets TreeCopy walk the result. The walk numbers the elements in document order and
 * pairs them by that number with the entries of the markup scan, so the scan must come from the
 * same text and the order of the walk matters. A failure to create, parse or copy ends as a text
 * in `reason`.
 */
#include "platform/win32/SystemDomLoader.h"

#include <windows.h>
#include <msxml2.h>

#include <algorithm>
#include <climits>

#include "platform/win32/ComHolders.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

// The system's DOM document class, and its interface with the parser's
// properties; the import libraries define neither.
const CLSID kDomDocumentClass = {0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};
const IID kIidDomDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

std::string Utf8(std::wstring_view text) { return FromWide(text); }

// True for an empty string too, so an empty text node counts as white space.
bool IsWhiteSpace(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Why the DOM refused the text, as it says it.
std::string ParseErrorText(IXMLDOMDocument2& document) {
  ComPointer<IXMLDOMParseError> error;
  std::string reason;
  long line = 0;
  long position = 0;
  if (SUCCEEDED(document.get_parseError(error.Out())) && error) {
    Bstr text;
    // Only S_OK brings a text; S_FALSE is a success code as well but means there is none.
    if (error->get_reason(text.Out()) == S_OK && text.Get() != nullptr) reason = Utf8(text.View());
    error->get_line(&line);
    error->get_linepos(&position);
  }
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
  if (reason.empty()) reason = "not well-formed";
  // Lines count from 1, so 0 means that no place is known and none is added.
  if (line > 0) reason += " (line " + std::to_string(line) + ", position " + std::to_string(position) + ")";
  return reason;
}

// Copies the DOM's nodes into the tree, in document order; an entity the
// DOM left unexpanded refuses the document.
class TreeCopy {
 public:
  // Keeps references to both, which must outlive it. The counters are not reset, so one TreeCopy
  // serves one document.
  TreeCopy(const MarkupScan& scan, DomTree& tree) : scan_(scan), tree_(tree) {}

  bool CopyDocument(IXMLDOMDocument2& document) {
    // The document's children as a list: a document type among them may not
    // lead on to its next sibling.
    ComPointer<IXMLDOMNodeList> children;
    if (!Succeeded(document.get_childNodes(children.Out())) || !children) return Fail("no child list");
    long length = 0;
    if (!Succeeded(children->get_length(&length))) return false;
    for (long i = 0; i < length; ++i) {
      ComPointer<IXMLDOMNode> child;
      if (!Succeeded(children->get_item(i, child.Out())) || !child) return Fail("a child is missing");
      if (!CopyNode(*child.Get(), tree_.Document())) return false;
    }
    return true;
  }

  const std::string& Problem() const { return problem_; }

 private:
  bool Fail(std::string problem) {
    // The first problem stays. A failed call has already stored its error code through Succeeded
    // when the caller adds a general text such as "no child list", which therefore shows only if
    // the call succeeded but gave nothing.
    if (problem_.empty()) problem_ = std::move(problem);
    return false;
  }

  // Lets S_FALSE through, which the DOM uses for "there is none", as with the sibling after the
  // last one; callers check the pointer for that case.
  bool Succeeded(HRESULT result) {
    if (SUCCEEDED(result)) return true;
    const std::string text = SystemErrorText(static_cast<unsigned long>(result));
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return Fail("the XML DOM failed with " + std::string(code) + (text.empty() ? "" : " (" + text + ")"));
  }

  bool Text(IXMLDOMNode& node, std::string& text) {
    Variant value;
    if (!Succeeded(node.get_nodeValue(value.Out()))) return false;
    // A value that is not a string reads as empty text and is not a failure.
    text = Utf8(value.Text());
    return true;
  }

  bool Name(IXMLDOMNode& node, std::string& name) {
    Bstr text;
    if (!Succeeded(node.get_nodeName(text.Out()))) return false;
    name = Utf8(text.View());
    return true;
  }

  // Calls itself through CopyElement, one level deeper for each nested element, so stack use grows
  // with the depth of the document.
  bool CopyNode(IXMLDOMNode& node, DomTreeNode* parent) {
    DOMNodeType type = NODE_INVALID;
    if (!Succeeded(node.get_nodeType(&type))) return false;
    DomTreeNode copy;
    switch (type) {
      case NODE_ELEMENT: return CopyElement(node, parent);
      case NODE_TEXT:
        copy.type = DomNodeType::Text;
        if (!Text(node, copy.text)) return false;
        // White space alone is dropped, also between two elements inside running text; within a
        // text that has other characters it is kept.
        if (IsWhiteSpace(copy.text)) return true;
        break;
      case NODE_CDATA_SECTION:
        copy.type = DomNodeType::CData;
        if (!Text(node, copy.text)) return false;
        break;
      case NODE_COMMENT:
        copy.type = DomNodeType::Comment;
        if (!Text(node, copy.text)) return false;
        break;
      case NODE_PROCESSING_INSTRUCTION:
        copy.type = DomNodeType::ProcessingInstruction;
        if (!Name(node, copy.name) || !Text(node, copy.text)) return false;
        copy.declaration = copy.name == "xml";
        break;
      case NODE_ENTITY_REFERENCE: {
        std::string name;
        // The result may be ignored: if the name cannot be read, that failure is already stored
        // and Fail keeps it.
        Name(node, name);
        return Fail("undefined entity &" + name + ";");
      }
      default: return true;  // the document type, which is no node of the tree
    }
    tree_.Append(parent, std::move(copy));
    return true;
  }

  // The attributes as the DOM lists them, or, for an element that declares
  // namespaces, as they are written, with the DOM's values where it gives
  // them.
  bool Attributes(IXMLDOMNode& node, std::vector<DomAttribute>& attributes) {
    // Counted for every element, with or without attributes, and before its children are visited.
    // In <a><b/><c/></a> that gives a 0, b 1 and c 2, the numbering the scan's entries are
    // compared with.
    const std::size_t element = elements_++;
    ComPointer<IXMLDOMNamedNodeMap> map;
    if (!Succeeded(node.get_attributes(map.Out()))) return false;
    long length = 0;
    // Without a map the length stays 0 and the loop is skipped.
    if (map && !Succeeded(map->get_length(&length))) return false;
    for (long i = 0; i < length; ++i) {
      ComPointer<IXMLDOMNode> attribute;
      // A declaration of the default namespace may not be listed; it is
      // taken from the text below.
      if (map->get_item(i, attribute.Out()) != S_OK || !attribute) continue;
      DomAttribute copy;
      if (!Name(*attribute.Get(), copy.name) || !Text(*attribute.Get(), copy.value)) return false;
      attributes.push_back(std::move(copy));
    }
    const auto& declaring = scan_.declaringElements;
    // The scan's entries are used up in order, one index moving along with the walk. An element
    // numbered out of step would leave its entry waiting, and no later entry would be matched
    // either.
    if (nextDeclaring_ >= declaring.size() || declaring[nextDeclaring_].element != element) return true;
    std::vector<DomAttribute> written;
    // For <r xmlns="u" a="1"> where the DOM lists only a, the result is xmlns with "u" from the
    // scan, then a with the DOM's "1". The DOM's value is preferred because it has been through
    // the parser.
    for (const WrittenAttribute& a : declaring[nextDeclaring_++].attributes) {
      DomAttribute copy{Utf8(a.name), {}};
      const auto listed = std::find_if(attributes.begin(), attributes.end(),
                                       [&copy](const DomAttribute& d) { return d.name == copy.name; });
      copy.value = listed != attributes.end() ? listed->value : Utf8(a.value);
      written.push_back(std::move(copy));
    }
    // Names and order now come from the text, not from the DOM's list.
    attributes = std::move(written);
    return true;
  }

  bool CopyElement(IXMLDOMNode& node, DomTreeNode* parent) {
    DomTreeNode copy;
    copy.type = DomNodeType::Element;
    if (!Name(node, copy.name) || !Attributes(node, copy.attributes)) return false;
    // Added before its children, which need its address as their parent; the pointer stays valid
    // while they are appended.
    DomTreeNode* const added = tree_.Append(parent, std::move(copy));
    ComPointer<IXMLDOMNode> child;
    if (!Succeeded(node.get_firstChild(child.Out()))) return false;
    while (child) {
      if (!CopyNode(*child.Get(), added)) return false;
      ComPointer<IXMLDOMNode> next;
      if (!Succeeded(child->get_nextSibling(next.Out()))) return false;
      // `child` moves on to the sibling, and the node just copied is released when `next` goes out
      // of scope. After the last sibling `child` is empty and the loop ends.
      child.Swap(next);
    }
    return true;
  }

  const MarkupScan& scan_;
  DomTree& tree_;
  // Number of elements met so far, which is also the number of the next one.
  std::size_t elements_ = 0;
  // Index of the first scan entry that has not yet met its element.
  std::size_t nextDeclaring_ = 0;
  std::string problem_;
};

// The parser's settings: the whole text at once, nothing outside it read
// (no outside definition, no outside entity), no validation. A document
// type is allowed; the declarations in it were checked before.
void Configure(IXMLDOMDocument2& document) {
  document.put_async(VARIANT_FALSE);
  document.put_validateOnParse(VARIANT_FALSE);
  document.put_resolveExternals(VARIANT_FALSE);
  document.put_preserveWhiteSpace(VARIANT_FALSE);
  Variant allow;
  Variant::Bool(allow, false);
  const Bstr prohibitDtd(L"ProhibitDTD");
  document.setProperty(prohibitDtd.Get(), allow.Get());
  Variant depth;
  Variant::Int(depth, static_cast<long>(kMaxElementLevelsBelowRoot + 2));
  const Bstr maxDepth(L"MaxElementDepth");
  document.setProperty(maxDepth.Get(), depth.Get());
}

}  // namespace

bool LoadWithSystemDom(std::wstring_view text, const MarkupScan& scan, DomTree& tree, std::string& reason) {
  // Emptied first, so that the early returns below leave no nodes of an earlier document.
  tree.Clear();
  // A BSTR keeps its length as a 32-bit count of bytes, two for each character: 2147483647
  // characters make 4294967294 bytes, which just fits.
  if (text.size() > static_cast<std::size_t>(UINT_MAX / 2)) {
    reason = "document too large";
    return false;
  }
  // Declared before every COM holder in this function, so it is destroyed after them: the objects
  // must be released before the apartment is left.
  const ComApartment apartment;
  if (!apartment.Usable()) {
    reason = SystemErrorText(static_cast<unsigned long>(apartment.Result()));
    return false;
  }
  ComPointer<IXMLDOMDocument2> document;
  const HRESULT created =
      ::CoCreateInstance(kDomDocumentClass, nullptr, CLSCTX_SERVER, kIidDomDocument2, document.OutVoid());
  if (FAILED(created) || !document) {
    reason = SystemErrorText(static_cast<unsigned long>(created));
    if (reason.empty()) reason = "the XML DOM could not be created";
    return false;
  }
  Configure(*document.Get());
  const Bstr source(text);
  VARIANT_BOOL loaded = VARIANT_FALSE;
  const HRESULT result = document->loadXML(source.Get(), &loaded);
  // Text that is not well-formed gives S_FALSE, which FAILED does not catch, so the flag has to be
  // checked too.
  if (FAILED(result) || loaded != VARIANT_TRUE) {
    reason = ParseErrorText(*document.Get());
    return false;
  }
  TreeCopy copy(scan, tree);
  if (!copy.CopyDocument(*document.Get())) {
    reason = copy.Problem();
    // The copy may have stopped halfway, with nodes already added.
    tree.Clear();
    return false;
  }
  reason.clear();
  return true;
}

}  // namespace platform
