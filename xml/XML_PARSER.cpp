/*
 * Loads XML text into a DOM and walks it depth first, keeping the state of the visited node in
 * members that the query methods read. Walk lets ReadNode fill in tag, name, text and attributes,
 * then calls Process_Node, where a derived class picks out its values. During that call the path
 * holds the ancestors only. Is_Having_Attribute selects the attribute that the Get_Attribute_Value
 * without an index returns.
 */
#include "xml/XML_PARSER.h"

#include <new>
#include <utility>

using platform::DomNode;
using platform::DomNodeType;

XML_PARSER::XML_PARSER() : status_("Success") {}

XML_PARSER::~XML_PARSER() = default;

bool XML_PARSER::Load_XML_Buffer(const std::string* text) {
  if (text == nullptr) {
    status_ = "XML buffer pointer NULL, no Document to parse";
    return false;
  }
  try {
    document_ = std::make_unique<platform::DomDocument>();
    root_ = DomNode();
    currentNode_ = DomNode();
    attributeNames_.clear();
    attributeValues_.clear();
    tag_.clear();
    name_.clear();
    path_.clear();
    text_.clear();
    currentAttribute_ = -1;

    // Malformed text does not stop the load here: the walk still runs, and the result and
    // loadProblem_ report the failure while status_ stays as it was.
    const bool wellFormed = document_->LoadXml(*text);
    loadProblem_ = wellFormed ? std::string() : document_->LastError();
    root_ = document_->DocumentElement();
    Walk(document_->Document());
    currentAttribute_ = -1;
    // After the walk, Get_TextValue works on the root element instead of the last visited node.
    currentNode_ = root_;
    path_.clear();
    return wellFormed;
  } catch (const std::exception& error) {
    // The DOM could not be built (out of memory): the load fails as a whole.
    status_ = error.what();
    loadProblem_ = error.what();
    return false;
  }
}

void XML_PARSER::Walk(const DomNode& node) {
  ReadNode(node);
  currentNode_ = node;
  Process_Node();
  const DomNodeType type = node.Type();
  // These nodes add nothing to the path. For an instruction, tag_ still belongs to an earlier
  // node, so appending it would corrupt the path.
  if (type == DomNodeType::Text || type == DomNodeType::CData || type == DomNodeType::ProcessingInstruction) return;
  // Appended only after Process_Node, so a node never sees its own tag in the path. With
  // "<#document><A>" as path, visiting B makes it "<#document><A><B>" for B's children, and the
  // cut at the last '<' restores it.
  path_ += tag_;
  for (DomNode child = node.FirstChild(); !child.IsNull(); child = child.NextSibling()) Walk(child);
  const std::size_t last = path_.rfind('<');
  path_.erase(last == std::string::npos ? 0 : last);
}

void XML_PARSER::ReadNode(const DomNode& node) {
  switch (node.Type()) {
    case DomNodeType::Text:
      tag_ = "<#TEXT#>";
      name_ = "#TEXT#";
      text_ = node.Text();
      attributeNames_.clear();
      attributeValues_.clear();
      break;
    case DomNodeType::CData:
      tag_ = "<#CDATA#>";
      name_ = "#CDATA#";
      text_ = node.Text();
      attributeNames_.clear();
      attributeValues_.clear();
      break;
    case DomNodeType::ProcessingInstruction:
      // An instruction changes nothing: the values of the node before stay.
      break;
    default: {
      name_ = node.Name();
      tag_ = "<" + name_ + ">";
      text_.clear();
      attributeNames_.clear();
      attributeValues_.clear();
      for (platform::DomAttribute& attribute : node.Attributes()) {
        attributeNames_.push_back(std::move(attribute.name));
        attributeValues_.push_back(std::move(attribute.value));
      }
      break;
    }
  }
}

bool XML_PARSER::Is_Tag(std::string_view tagOrName) const { return tag_ == tagOrName || name_ == tagOrName; }

bool XML_PARSER::Is_Text_Node() const { return Is_Tag("<#TEXT#>"); }

// The path is empty only while the document node is processed, or outside a walk.
bool XML_PARSER::Is_Document_Node() const { return path_.empty(); }

bool XML_PARSER::Is_Path(std::string_view path) const {
  std::string wanted(path);
  if (wanted.find_first_of("<>") == std::string::npos) {
    std::string tags = "<";
    // Each blank closes one tag and opens the next: "A B" becomes "<A><B>". Two blanks in a row
    // would produce an empty tag "<>".
    for (char c : wanted) tags += c == ' ' ? std::string("><") : std::string(1, c);
    wanted = tags + ">";
  }
  const std::size_t at = path_.find(wanted);
  return at != std::string::npos && at + wanted.size() == path_.size();
}

// The selected index is not reset when the walk moves on, so select again on each node before
// reading the value.
bool XML_PARSER::Is_Having_Attribute(std::string_view name) {
  for (std::size_t i = 0; i < attributeNames_.size(); ++i) {
    if (attributeNames_[i] == name) {
      currentAttribute_ = static_cast<int>(i);
      return true;
    }
  }
  currentAttribute_ = -1;
  return false;
}

std::string XML_PARSER::Get_Attribute_Value() {
  status_ = successText_;
  if (currentAttribute_ < 0 || currentAttribute_ >= static_cast<int>(attributeValues_.size())) {
    // The failure text is also the return value, so callers need the selection result or Status()
    // to tell it from real content.
    status_ = "XML_PARSER::Get_Attribute_Value()  : Can't Retrieve an Attribute";
    return status_;
  }
  return attributeValues_[static_cast<std::size_t>(currentAttribute_)];
}

int XML_PARSER::Get_Attribute_Count() const { return static_cast<int>(attributeNames_.size()); }

std::string XML_PARSER::Get_Attribute_Name(int index) {
  // Failure is assumed until the index passes the range check, so Status() separates a bad index
  // from an empty name.
  status_ = "XML_PARSER::Get_Attribute_Name(int) failed";
  if (index < 0 || index >= Get_Attribute_Count()) return emptyText_;
  status_ = successText_;
  return attributeNames_[static_cast<std::size_t>(index)];
}

std::string XML_PARSER::Get_Attribute_Value(int index) {
  status_ = "XML_PARSER::Get_Attribute_Value(int) failed";
  if (index < 0 || index >= Get_Attribute_Count()) return emptyText_;
  status_ = successText_;
  return attributeValues_[static_cast<std::size_t>(index)];
}

std::string XML_PARSER::Get_TextValue() {
  if (!currentNode_.IsNull()) {
    const DomNodeType type = currentNode_.Type();
    if (type == DomNodeType::Text || type == DomNodeType::CData) return text_;
  } else {
    if (root_.IsNull()) {
      status_ = "XML_PARSER::Get_TextValue() Can't set text on NULL node";
      return emptyText_;
    }
    currentNode_ = root_;
  }
  if (!currentNode_.HasChildNodes()) return emptyText_;
  DomNode textNode;
  // Only direct text children count: for <A><B>x</B>y</A>, A yields "y". CDATA children are
  // skipped.
  for (DomNode child = currentNode_.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
    if (child.Type() == DomNodeType::Text) {
      textNode = child;
      break;
    }
  }
  if (textNode.IsNull()) return emptyText_;
  // Reading the text node and then the element again restores the element's
  // tag, name and attributes; the text keeps the text node's content.
  ReadNode(textNode);
  const std::string saved = text_;
  ReadNode(currentNode_);
  text_ = saved;
  return text_;
}
