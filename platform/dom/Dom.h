#pragma once
// The XML DOM of the program, as the classic DOM shows a document: node names
// keep their prefixes as written, "xmlns" declarations are ordinary attributes
// in written order, comments, processing instructions and the XML declaration
// are nodes, and white-space-only text between elements is dropped.
//
// libxml2 decides whether a text is well-formed (no network, no external
// entities, its default depth limit); pugixml gives the tree.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What one document may hold, far beyond anything a printer or an installer
// writes. A document over a limit is refused before the well-formedness
// check, whose time grows with the square of the attributes of an element.
inline constexpr std::size_t kMaxAttributesPerElement = 256;
inline constexpr std::size_t kMaxNodesPerDocument = 250000;

struct DomAttribute {
  std::string name;
  std::string value;
};

enum class DomNodeType { Document, Element, Text, CData, Comment, ProcessingInstruction, Other };

class DomNode {
 public:
  DomNode() = default;

  bool IsNull() const { return node_ == nullptr; }
  DomNodeType Type() const;
  // "#document", "#comment", "#text", "#cdata-section", the element's or
  // instruction's name ("xml" for the declaration).
  std::string Name() const;
  // Content of a text or CDATA node, of a comment, or of an instruction.
  std::string Text() const;
  DomNode FirstChild() const;
  DomNode NextSibling() const;
  bool HasChildNodes() const;
  // The element's attributes in written order, in one pass; none for other
  // nodes.
  std::vector<DomAttribute> Attributes() const;
  // The node serialised as XML text: an element with its attributes and
  // descendants, carrying the namespace declarations of its ancestors that it
  // does not repeat itself, so that the text stands on its own.
  std::string Xml() const;

  friend bool operator==(const DomNode& a, const DomNode& b) { return a.node_ == b.node_; }

 private:
  friend class DomDocument;
  explicit DomNode(void* node) : node_(node) {}
  void* node_ = nullptr;  // pugi::xml_node_struct
};

class DomDocument {
 public:
  DomDocument();
  ~DomDocument();
  DomDocument(const DomDocument&) = delete;
  DomDocument& operator=(const DomDocument&) = delete;

  // Loads text that is already Unicode (an encoding declaration in it is not
  // followed). False when the text is not well-formed or over a limit; the
  // document is then empty.
  bool LoadXml(std::string_view utf8Text);
  // Loads a file, following its byte order mark or encoding declaration (any
  // encoding libxml2 knows). The tree holds UTF-8, and a kept XML declaration
  // names UTF-8.
  bool LoadFile(const std::string& path);

  DomNode Document() const;
  // The document element; null when the document is empty.
  DomNode DocumentElement() const;
  // Why the last load failed; empty after a successful load.
  const std::string& LastError() const { return lastError_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string lastError_;
};

// How a document's bytes say what they are encoded in.
enum class DeclaredEncoding {
  kNone,      // no byte order mark, no encoding in an XML declaration
  kFollowed,  // read in the encoding they name; the text is UTF-8
  kUnusable,  // they name one that cannot be followed (unknown, bytes not in it)
};

// The text of a document's bytes in UTF-8 when they name their encoding: a
// byte order mark, or an XML declaration with an encoding (any encoding the
// XML parser knows). A declaration of another encoding than UTF-8 is made
// to name UTF-8, as LoadFile does. With kNone and kUnusable the text is
// left alone; kUnusable gives the reason.
DeclaredEncoding DecodeDeclaredXml(std::string_view bytes, std::string& utf8, std::string& reason);

// True when the bytes are well-formed, namespace-well-formed XML. With
// forceUtf8 the bytes are read as UTF-8 whatever they declare; otherwise the
// byte order mark and declaration decide. On false, reason says why.
bool IsWellFormedXml(std::string_view bytes, bool forceUtf8, std::string& reason);

}  // namespace platform
