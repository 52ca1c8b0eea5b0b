#pragma once
// The report of a run of the program, for end-to-end tests: read from its
// file, checked against resources/report.schema.json by a real validator
// (python3-jsonschema), and parsed for the values a test checks.
#include <string>

#include <nlohmann/json.hpp>

struct CheckedReport {
  std::string problem;  // empty when the file was there and valid
  nlohmann::json document;
};

CheckedReport ReadCheckedReport(const std::string& path);
