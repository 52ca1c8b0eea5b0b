#pragma once
// The manifest section of an automatic firmware update: firmware files, each
// for a list of printer models, and the printer states that are not ready.
#include <string>
#include <vector>

#include "xml/XML_PARSER.h"

// One DownloadFile element: a firmware file and the models it serves.
struct tag_AutoFwDl_Model {
  std::string ready;     // kept, not used
  std::string busytime;  // minutes the update takes, a decimal number
  std::string fileName;  // the element's text
  std::string version;   // datecode of the firmware file
  std::vector<std::string> models;
};

class AutoFwDl_PrintJob : public XML_PARSER {
 public:
  void Process_Node() override;

  std::string name;
  std::string registryLocation;
  std::vector<std::string> notReadyStates;
  std::vector<tag_AutoFwDl_Model> models;
};
