#pragma once
// The manifest section of a custom print download: print files by language
// and paper size, and the printer states that stop it or make it wait.
#include <string>
#include <vector>

#include "xml/XML_PARSER.h"

// One DownloadFile element: a print file.
struct tag_aDownloadFile {
  std::string fileName;  // the element's text
  std::string language;  // four-letter code, "all" or "default"
  std::string printOrder;
  std::string pageSize;  // empty: any size
};

class CustomPrnDl_PrintJob : public XML_PARSER {
 public:
  void Process_Node() override;

  std::string name;
  std::string registryLocation;
  std::string mode;
  std::vector<tag_aDownloadFile> downloadFiles;
  std::vector<std::string> exitStates;
  std::vector<std::string> waitStates;
};
