/*
 * Reads a report, has an external validator check the file against the schema and only then parses
 * the text; the first step that fails fills in the problem.
 */
#include "ReportCheck.h"

#include <fstream>
#include <sstream>

#include "RunProgram.h"

CheckedReport ReadCheckedReport(const std::string& path) {
  CheckedReport report;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    report.problem = "no report at " + path;
    return report;
  }
  std::ostringstream text;
  text << file.rdbuf();
  ProgramRun run;
  run.program = REPORT_VALIDATOR;
  run.arguments = {REPORT_SCHEMA, path};
  const ProgramResult validation = RunProgram(run);
  if (!validation.exited || validation.exitStatus != 0) {
    report.problem = "report not valid against the schema:\n" + validation.errors + "\n" + text.str();
    return report;
  }
  // With exceptions off, bad JSON gives a discarded value instead of a throw.
  report.document = nlohmann::json::parse(text.str(), nullptr, false);
  if (report.document.is_discarded()) report.problem = "report is not JSON";
  return report;
}
