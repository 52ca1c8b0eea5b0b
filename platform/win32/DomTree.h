#pragma once
// The tree of a loaded document, owned by the program: the system's DOM is
// read once into it and released, so that a DomNode is a plain pointer into
// this tree.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/dom/Dom.h"

namespace platform {

struct DomTreeNode {
  DomNodeType type = DomNodeType::Other;
  bool declaration = false;  // the XML declaration, an instruction named "xml"
  std::string name;          // element or instruction name
  std::string text;          // text, CDATA, comment or instruction content
  std::vector<DomAttribute> attributes;
  DomTreeNode* parent = nullptr;
  DomTreeNode* firstChild = nullptr;
  DomTreeNode* lastChild = nullptr;
  DomTreeNode* nextSibling = nullptr;
};

class DomTree {
 public:
  DomTree() { Clear(); }

  // Only the document node.
  void Clear() {
    nodes_.clear();
    nodes_.emplace_back().type = DomNodeType::Document;
  }
  DomTreeNode* Document() { return &nodes_.front(); }

  DomTreeNode* Append(DomTreeNode* parent, DomTreeNode node) {
    DomTreeNode& added = nodes_.emplace_back(std::move(node));
    added.parent = parent;
    if (parent->lastChild != nullptr) parent->lastChild->nextSibling = &added;
    else parent->firstChild = &added;
    parent->lastChild = &added;
    return &added;
  }

 private:
  std::deque<DomTreeNode> nodes_;  // addresses stay put as nodes are added
};

}  // namespace platform
