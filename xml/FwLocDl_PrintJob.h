#pragma once
// The manifest section of a firmware and localization download: Download
// entries per set of models, each with a firmware file and localization
// files, and the program to start when the job ends.
#include <cstdint>
#include <string>
#include <vector>

#include "xml/XML_PARSER.h"

struct tag_Firmware {
  std::vector<std::string> exitStates;
  std::vector<std::string> waitStates;
  int32_t programmingTime = 0;  // seconds
  std::string fileName;
  std::string dateCode;  // may be empty: then read from the file
};

struct tag_Localization {
  std::vector<std::string> languages;
  std::vector<std::string> exitStates;
  std::vector<std::string> waitStates;  // no attribute sets it
  int32_t programmingTime = 0;          // seconds
  std::string fileName;
};

struct tag_Download {
  std::vector<std::string> models;
  int32_t rebootTime = 0;         // seconds
  uint32_t calibrationTime = 0;   // seconds
  tag_Firmware firmware;
  std::vector<tag_Localization> localizations;
};

class FwLocDl_PrintJob : public XML_PARSER {
 public:
  void Process_Node() override;

  std::string name;
  std::vector<tag_Download> downloads;
  std::string registryLocation;
  std::string printerFamily;
  std::string driverName;
  std::string mode;
  std::string cmdLine;
  bool allowDowngrade = false;
};
