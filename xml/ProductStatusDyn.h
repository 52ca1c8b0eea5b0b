#pragma once
// The printer's status document (/DevMgmt/ProductStatusDyn.xml): what the
// printer is doing, as one status word.
#include <string>

#include "xml/XML_PARSER.h"

class ProductStatusDyn : public XML_PARSER {
 public:
  void Process_Node() override;
  std::string Summary() const;

  // The status category; kept across loads when a document lacks it.
  std::string statusCategory;
};
