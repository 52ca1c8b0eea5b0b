#pragma once
// The printer's media document (/DevMgmt/MediaDyn.xml): its default paper size.
#include <string>

#include "xml/XML_PARSER.h"

class MediaDyn : public XML_PARSER {
 public:
  void Process_Node() override;
  std::string Summary() const;

  // The media size name directly inside the root.
  std::string defaultMediaSizeName;
};
