#pragma once
// The report of a run as a JSON document of report.schema.json (its "$id"
// names the version written here).
#include <string>
#include <string_view>

class RunReport;

inline constexpr std::string_view kReportSchemaId = "urn:corvane:downloader:report:1";

std::string ReportDocument(const RunReport& report, std::string_view programVersion);
