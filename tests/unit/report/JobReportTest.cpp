// What the report says of each job kind and ending, the program run on a
// manifest with -report against the platform doubles, on the virtual clock.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "DeliveryFixture.h"
#include "tests/support/printer/PrinterDocumentTexts.h"

using nlohmann::json;
using platform::Message;
using platform::MessageType;

namespace {

const std::string kFirmware = "@PJL COMMENT DATECODE=20260101\r\nfirmware bytes\x01\x02\x03";
const std::string kPage = "PAGE letter";

std::string AutomaticFirmware() {
  return "<PrintJobs><AutoFwDl name=\"fw\"><NotReadyStates><NotReadyState>processing</NotReadyState></NotReadyStates>"
         "<DownloadFile version=\"20260101\" busytime=\"0.1\" models=\"Corvane Brivora 500 series\">fw.rfu"
         "</DownloadFile></AutoFwDl></PrintJobs>";
}

std::string TestPage() {
  return "<PrintJobs><CustomPrnDl name=\"page\"><ExitStates><ExitState>jammed</ExitState></ExitStates>"
         "<DownloadFile language=\"all\">letter.prn</DownloadFile></CustomPrnDl></PrintJobs>";
}

std::string Languages() {
  return "<PrintJobs><FwLocDl name=\"loc\" printerFamily=\"Corvane Brivora 500\" driverName=\"Corvane Brivora 500 PCL\" "
         "mode=\"AUTO_ALWAYS_PROMPT\"><Download rebootTime=\"1\" models=\"Corvane Brivora 500 series\">"
         "<Firmware programmingTime=\"1\" dateCode=\"20260101\" fileName=\"fw.rfu\"/></Download>"
         "<LaunchApp cmdLine=\"\"/></FwLocDl></PrintJobs>";
}

struct JobReportCase {
  const char* name = "";
  std::string manifest = "";
  bool registry = true;
  std::vector<std::string> answers = {};  // the printer's answers, in order
  std::string kind = "";
  json code = nullptr;
  bool succeeded = true;
  std::vector<std::string> sent = {};  // "what" of each item
  json before = nullptr;
  json after = nullptr;
  json model = nullptr;
  bool started = true;
  bool message = false;
};

void PrintTo(const JobReportCase& c, std::ostream* os) { *os << c.name; }

class JobReportTest : public DeliveryFixture, public ::testing::WithParamInterface<JobReportCase> {
 protected:
  json Run(const JobReportCase& c) {
    if (c.registry) fake.WriteRegistry(kNetworkPrinterRegistry);
    fake.spooler.SetPrinters({"Brivora"});
    File("fw.rfu", kFirmware);
    File("letter.prn", kPage);
    File("manifest.xml", c.manifest);
    for (const std::string& answer : c.answers) fake.http.AnswerOk(answer);
    // The user closes the progress dialog whenever it shows.
    fake.loop.CallAt(3'600'000, [this] {
      if (!fake.ui.dialogs.empty()) {
        fake.loop.PostMessage(Message{MessageType::Command, fake.ui.dialogs.back()->window, 1, false});
      }
    });
    CDownloaderApp run(fake.services, {"downloader", "-manifest", Path("manifest.xml"), "-report", Path("run.json")});
    run.InitInstance();
    run.ExitInstance();
    std::ifstream file(Path("run.json"));
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(text.str(), nullptr, false);
  }
};

TEST_P(JobReportTest, TheJobRecordsWhatItDid) {
  const JobReportCase& c = GetParam();
  const json report = Run(c);
  ASSERT_TRUE(report.is_object());
  ASSERT_EQ(report["manifests"].size(), 1u);
  ASSERT_EQ(report["manifests"][0]["jobs"].size(), 1u);
  const json& job = report["manifests"][0]["jobs"][0];
  EXPECT_EQ(job["kind"], c.kind);
  EXPECT_EQ(job["started"], c.started);
  EXPECT_EQ(job["result"]["code"], c.code) << job.dump(2);
  EXPECT_EQ(job["result"]["succeeded"], c.succeeded) << job.dump(2);
  EXPECT_FALSE(job["result"]["meaning"].get<std::string>().empty());
  std::vector<std::string> sent;
  for (const json& item : job["sent"]) sent.push_back(item["what"]);
  EXPECT_EQ(sent, c.sent) << job.dump(2);
  EXPECT_EQ(job["firmware"]["before"], c.before) << job.dump(2);
  EXPECT_EQ(job["firmware"]["after"], c.after) << job.dump(2);
  if (c.model.is_null()) {
    EXPECT_TRUE(job["printer"].is_null() || job["printer"]["model"].is_null()) << job.dump(2);
  } else {
    EXPECT_EQ(job["printer"]["model"], c.model) << job.dump(2);
  }
  EXPECT_EQ(!job["message"].is_null(), c.message) << job.dump(2);
  // The bytes recorded are the bytes the spooler took.
  const auto& finished = fake.spooler.FinishedJobs();
  ASSERT_EQ(finished.size(), job["sent"].size());
  for (std::size_t i = 0; i < finished.size(); ++i) EXPECT_EQ(job["sent"][i]["bytes"], finished[i].data.size());
}

const std::string kOld = ConfigDocument("Corvane Brivora 500 series", "20240603");
const std::string kNew = ConfigDocument("Corvane Brivora 500 series", "20260101");
const std::string kReady = StatusDocument("ready");

INSTANTIATE_TEST_SUITE_P(
    KindsAndEndings, JobReportTest,
    ::testing::Values(
        JobReportCase{.name = "automatic_firmware_sent_and_taken", .manifest = AutomaticFirmware(),
                      .answers = {kOld, kReady, kNew}, .kind = "AutoFwDl", .code = 0, .sent = {"firmware"},
                      .before = "20240603", .after = "20260101", .model = "Corvane Brivora 500 series"},
        JobReportCase{.name = "automatic_firmware_sent_printer_gone", .manifest = AutomaticFirmware(),
                      .answers = {kOld, kReady}, .kind = "AutoFwDl", .code = 0, .sent = {"firmware"},
                      .before = "20240603", .after = nullptr, .model = "Corvane Brivora 500 series"},
        JobReportCase{.name = "automatic_firmware_current", .manifest = AutomaticFirmware(), .answers = {kNew},
                      .kind = "AutoFwDl", .code = 97, .before = "20260101", .model = "Corvane Brivora 500 series"},
        JobReportCase{.name = "automatic_firmware_model_not_listed", .manifest = AutomaticFirmware(),
                      .answers = {ConfigDocument("Corvane Brivora 900 series", "20240603")}, .kind = "AutoFwDl",
                      .code = 21, .succeeded = false, .before = "20240603", .model = "Corvane Brivora 900 series"},
        JobReportCase{.name = "automatic_firmware_printer_off", .manifest = AutomaticFirmware(), .kind = "AutoFwDl",
                      .code = 9, .succeeded = false},
        JobReportCase{.name = "automatic_firmware_no_registry", .manifest = AutomaticFirmware(), .registry = false,
                      .kind = "AutoFwDl", .code = 3, .succeeded = false},
        JobReportCase{.name = "test_page_sent", .manifest = TestPage(),
                      .answers = {MediaDocument("Letter"), kReady}, .kind = "CustomPrnDl", .code = 0,
                      .sent = {"print-file"}, .message = true},
        JobReportCase{.name = "test_page_jammed", .manifest = TestPage(),
                      .answers = {MediaDocument("Letter"), StatusDocument("jammed")}, .kind = "CustomPrnDl",
                      .code = 7, .succeeded = false, .message = true},
        JobReportCase{.name = "languages_no_registry", .manifest = Languages(), .registry = false, .kind = "FwLocDl",
                      .code = 3, .succeeded = false},
        JobReportCase{.name = "languages_model_not_listed", .manifest = Languages(),
                      .answers = {ConfigDocument("Corvane Brivora 900 series", "20240603")}, .kind = "FwLocDl",
                      .code = 21, .succeeded = false, .before = "20240603", .model = "Corvane Brivora 900 series"},
        JobReportCase{.name = "unknown_element", .manifest = "<PrintJobs><Fax name=\"x\"/></PrintJobs>",
                      .kind = "Fax", .code = nullptr, .succeeded = false, .started = false}),
    [](const ::testing::TestParamInfo<JobReportCase>& info) { return std::string(info.param.name); });

}  // namespace
