#pragma once
// Base class of every XML document the program reads. Load_XML_Buffer loads a
// text into a fresh DOM and walks it once in document order, calling the
// virtual Process_Node at every node; the document classes pick their values
// there with the queries below. Element paths are the ancestors' tags
// concatenated, beginning with "<#document>".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dom/Dom.h"

class XML_PARSER {
 public:
  XML_PARSER();
  virtual ~XML_PARSER();
  XML_PARSER(const XML_PARSER&) = delete;
  XML_PARSER& operator=(const XML_PARSER&) = delete;

  // Loads and walks the text. A null pointer is an absent text. False when
  // there is no text or it is not well-formed XML (the walk then visits only
  // the document node).
  bool Load_XML_Buffer(const std::string* text);
  bool Load_XML_Buffer(const std::string& text) { return Load_XML_Buffer(&text); }

  // Called once for every visited node, before its descendants.
  virtual void Process_Node() {}

  bool Is_Tag(std::string_view tagOrName) const;
  bool Is_Text_Node() const;
  bool Is_Document_Node() const;
  // True when the path of the visited node's ancestors ends with the given
  // path: tags ("<A><B>") or names separated by blanks ("A B").
  bool Is_Path(std::string_view path) const;
  // Selects the attribute of that name as the current one.
  bool Is_Having_Attribute(std::string_view name);
  // The current attribute's value, or the failure status text without one.
  std::string Get_Attribute_Value();
  int Get_Attribute_Count() const;
  std::string Get_Attribute_Name(int index);
  std::string Get_Attribute_Value(int index);
  // The first text child of the visited element (or the text of a visited
  // text or CDATA node).
  std::string Get_TextValue();

  const std::string& Status() const { return status_; }
  // Why the last load failed (the DOM's reason), for the log.
  const std::string& LoadProblem() const { return loadProblem_; }

 protected:
  // Copies the visited node's attribute into the field when it has one.
  bool TakeAttribute(std::string_view attribute, std::string& field) {
    if (!Is_Having_Attribute(attribute)) return false;
    field = Get_Attribute_Value();
    return true;
  }
  const std::string& Tag() const { return tag_; }
  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  const std::string& Text() const { return text_; }
  bool IsElementNode() const { return currentNode_.Type() == platform::DomNodeType::Element; }
  // The visited element's attributes, names and values in the same order.
  const std::vector<std::string>& AttributeNames() const { return attributeNames_; }
  const std::vector<std::string>& AttributeValues() const { return attributeValues_; }

 private:
  void Walk(const platform::DomNode& node);
  void ReadNode(const platform::DomNode& node);

  std::string tag_;
  std::string name_;
  std::string path_;
  std::string text_;
  std::unique_ptr<platform::DomDocument> document_;
  platform::DomNode root_;
  platform::DomNode currentNode_;
  std::string status_;
  const std::string successText_ = "Success";
  const std::string emptyText_;
  std::vector<std::string> attributeNames_;
  std::vector<std::string> attributeValues_;
  int currentAttribute_ = -1;
  std::string loadProblem_;
};
