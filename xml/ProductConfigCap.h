#pragma once
// The printer's capabilities document (/DevMgmt/ProductConfigCap.xml): the
// languages and countries it supports.
#include <string>
#include <vector>

#include "xml/XML_PARSER.h"

class ProductConfigCap : public XML_PARSER {
 public:
  void Process_Node() override;
  std::string Summary() const;

  std::vector<std::string> supportedLanguages;
  std::vector<std::string> supportedCountries;
};
