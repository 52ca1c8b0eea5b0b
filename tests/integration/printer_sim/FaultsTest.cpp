// The faults the printer can show on its document pages, on the web
// server and on the USB channel alike, and never on the /sim/ pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/integration/printer_sim/SimTestFixture.h"

namespace printer_sim_test {
namespace {

// Runs the simulator with a fault switched on and checks what a client sees on the wire. Most
// tests are parameterised by channel: they write the same request by hand to the web port or the
// USB port and read the raw bytes, since a broken answer is the very thing under test. The
// document faults are crossed with both channels. The tests at the end switch faults through the
// control page while the simulator runs and check that its own pages stay readable.
enum class Channel { kHttp, kUsb };

void PrintTo(Channel channel, std::ostream* out) {
  *out << (channel == Channel::kHttp ? "http" : "usb");
}

// The reference points into the process object, so it must not be kept longer than the simulator.
const SimEndpoint& PortOf(const PrinterSimProcess& sim, Channel channel) {
  return channel == Channel::kHttp ? sim.Http() : sim.Usb();
}

std::string HandWrittenGet(std::string_view path) {
  return "GET " + std::string(path) + " HTTP/1.1\r\nCONTENT-LENGTH:0\r\nUSER-AGENT:corvane Proxy/3.0\r\n" +
         "Host: localhost\r\n\r\n";
}

// Opens a connection on the channel and writes a GET of path.
std::optional<SimConnection> RequestOn(const PrinterSimProcess& sim, Channel channel, std::string_view path) {
  auto connection = SimConnection::Open(PortOf(sim, channel));
  if (connection && !connection->Send(HandWrittenGet(path))) {
    return std::nullopt;
  }
  return connection;
}

// The blank line is left out, so the body begins four bytes after the head's size. Without a blank
// line the whole answer is returned.
std::string Head(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n\r\n"));
}

std::size_t ContentLength(const std::string& answer) {
  const std::size_t field = Head(answer).find("Content-Length: ");
  // The head is the front part of the answer, so a position in one is valid in the other. The 16
  // is the length of the field name with its colon and space. An absent field gives 0, the same as
  // a stated length of 0.
  return field == std::string::npos ? 0 : std::strtoul(answer.c_str() + field + 16, nullptr, 10);
}

long ResidentKilobytes(pid_t pid) {
  // Linux gives the resident memory as a line such as "VmRSS: 5120 kB"; the number parser skips
  // the blanks after the six-character label. A process that is gone yields -1.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return -1;
}

class ChannelFaultTest : public testing::TestWithParam<Channel> {
 protected:
  // Called first in each test, as the tests differ in their fault. It returns nothing because the
  // fatal assertions of GoogleTest need a void function.
  void Start(const char* fault) {
    sim_ = StartSim("ready", {"--fault", fault});
    ASSERT_TRUE(sim_->Ready()) << sim_->Error();
  }
  // Held by the fixture, so the process lives to the end of the test, and the next test has a new
  // fixture and starts its own.
  std::unique_ptr<PrinterSimProcess> sim_;
};

TEST_P(ChannelFaultTest, NotFoundAnswersEveryDocumentWithAnHtmlPage) {
  Start("404");
  for (const char* path : {kStatusPath, kConfigPath, "/DevMgmt/ProductConfigCap.xml", "/DevMgmt/MediaDyn.xml"}) {
    // A new connection is made for each path, so the check does not depend on a connection being
    // kept open after a 404.
    auto connection = RequestOn(*sim_, GetParam(), path);
    ASSERT_TRUE(connection);
    const std::string answer = connection->ReadHttpAnswer(5s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 404 Not Found\r\n")) << path << "\n" << answer;
    EXPECT_NE(Head(answer).find("Content-Type: text/html"), std::string::npos);
    EXPECT_NE(answer.find("<html>"), std::string::npos);
  }
}

TEST_P(ChannelFaultTest, SlowBodyTricklesAFewBytesPerSecond) {
  Start("slow");
  auto connection = RequestOn(*sim_, GetParam(), kStatusPath);
  ASSERT_TRUE(connection);
  const std::string answer = connection->ReadFor(2s);
  ASSERT_NE(answer.find("\r\n\r\n"), std::string::npos) << answer;
  // Two seconds at 8 bytes a second make 16 bytes, and the limit of 24 leaves room for one more
  // second's worth.
  const std::size_t bodyBytes = answer.size() - Head(answer).size() - 4;
  EXPECT_GT(bodyBytes, 0u);
  EXPECT_LE(bodyBytes, 24u);  // at most about 8 bytes a second
  // At that rate the whole body takes far longer than 12 seconds.
  EXPECT_GT(ContentLength(answer), 12u * 8u * 4u);
  EXPECT_FALSE(connection->PeerClosed());
}

TEST_P(ChannelFaultTest, EndlessBodyNeverEndsAndCostsThePrinterNoMemory) {
  Start("endless");
  auto connection = RequestOn(*sim_, GetParam(), kConfigPath);
  ASSERT_TRUE(connection);
  const std::string start = connection->ReadAtLeast(64 * 1024, 10s);
  // A body without an end has no length to announce, so the field must be absent and a client
  // cannot tell from the head what is coming.
  EXPECT_EQ(Head(start).find("Content-Length"), std::string::npos);
  // Memory is measured only after the first 64 KiB, when the buffers needed for sending are in use
  // and do not count as growth.
  const long before = ResidentKilobytes(sim_->Pid());
  constexpr std::size_t kWatched = 4 * 1024 * 1024;
  EXPECT_GE(connection->ReadAtLeast(kWatched, 20s).size(), kWatched);
  EXPECT_FALSE(connection->PeerClosed());
  // The limit is 2048 kB, half of the 4 MiB read in between, so a simulator that kept what it sent
  // would go over it.
  EXPECT_LT(ResidentKilobytes(sim_->Pid()) - before, 2048) << "the simulator grew while sending";
}

TEST_P(ChannelFaultTest, LongHeadersPassSixHundredCharacters) {
  Start("long-headers");
  auto connection = RequestOn(*sim_, GetParam(), kStatusPath);
  ASSERT_TRUE(connection);
  const std::string answer = connection->ReadHttpAnswer(5s);
  EXPECT_GT(Head(answer).size(), 600u);
  // The document after the long head must still be whole, so the fault is confined to the headers.
  EXPECT_EQ(TextAt(answer.substr(Head(answer).size() + 4), "//pscat:StatusCategory"), "ready");
}

TEST_P(ChannelFaultTest, PercentSignInTheMakeAndModel) {
  Start("percent");
  auto connection = RequestOn(*sim_, GetParam(), kConfigPath);
  ASSERT_TRUE(connection);
  const std::string answer = connection->ReadHttpAnswer(5s);
  const auto model = TextAt(answer.substr(Head(answer).size() + 4), "//dd:MakeAndModel");
  ASSERT_TRUE(model);
  EXPECT_NE(model->find('%'), std::string::npos) << *model;
}

TEST_P(ChannelFaultTest, DropClosesTheConnectionWithoutAnAnswer) {
  Start("drop");
  auto connection = RequestOn(*sim_, GetParam(), kStatusPath);
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->ReadFor(5s), "");
  // Silence alone would also fit a printer that hangs. The closed connection is what tells this
  // fault from a slow one.
  EXPECT_TRUE(connection->PeerClosed());
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelFaultTest, testing::Values(Channel::kHttp, Channel::kUsb),
                         [](const auto& info) { return info.param == Channel::kHttp ? "http" : "usb"; });

// Faults that change how the configuration document is written, each with
// the bytes it puts in.
struct DocumentFault {
  const char* fault;
  std::string fragment;
};

class DocumentFaultTest : public testing::TestWithParam<std::tuple<Channel, DocumentFault>> {};

TEST_P(DocumentFaultTest, TheConfigurationDocumentIsWrittenThatWay) {
  // The name is set with an é in UTF-8, the bytes C3 A9. In the latin1 fault the same letter must
  // come out as the single byte E9, which shows that the text is converted and not merely
  // labelled.
  const auto& [channel, row] = GetParam();
  const auto sim = StartSim("ready", {"--fault", row.fault, "--set", "make_and_model=Brivora s\xC3\xA9rie"});
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  auto connection = RequestOn(*sim, channel, kConfigPath);
  ASSERT_TRUE(connection);
  const std::string answer = connection->ReadHttpAnswer(5s);
  EXPECT_NE(answer.find(row.fragment), std::string::npos) << answer;
}

// Two channels times five rows make ten tests. One fault may have several rows, as latin1 does for
// its declaration and its text, so the index is added to keep the names apart: http_latin1_2 and
// http_latin1_3. Hyphens are replaced because test names take only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, DocumentFaultTest,
    testing::Combine(testing::Values(Channel::kHttp, Channel::kUsb),
                     testing::Values(DocumentFault{"child-namespaces",
                                                   "<prdcfgdyn:ProductSettings xmlns:dd=\"http://www.corvane.com/"
                                                   "schemas/device/datatypes/2014/06/10\">"},
                                     DocumentFault{"control-characters",
                                                   "<dd:ProductFeatures>a&#9;b\nc&#13;d</dd:ProductFeatures>"},
                                     DocumentFault{"latin1", "encoding=\"ISO-8859-1\"?>"},
                                     DocumentFault{"latin1", "<dd:MakeAndModel>Brivora s\xE9rie</dd:MakeAndModel>"},
                                     DocumentFault{"percent-namespace", "/2014/06/10/dd%20v2\""})),
    [](const auto& info) {
      std::string name = std::string(std::get<0>(info.param) == Channel::kHttp ? "http_" : "usb_") +
                         std::get<1>(info.param).fault + "_" + std::to_string(info.index);
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

TEST(FaultsTest, RefuseClosesTheDocumentPortsUntilTheFaultIsCleared) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  ASSERT_TRUE(sim->Control("fault = refuse"));
  // The control request returns before the ports need be shut, so the refusal is polled for. Both
  // must be refused at the same moment, while the raw port stays open.
  EXPECT_TRUE(test_support::PollUntil(
      [&] { return SimConnection::IsRefused(sim->Http()) && SimConnection::IsRefused(sim->Usb()); }, 5s));
  EXPECT_EQ(sim->State()["faults"], "refuse");
  EXPECT_FALSE(SimConnection::IsRefused(sim->Raw()));
  ASSERT_TRUE(sim->Control("fault = none"));
  // The simulator opens its ports again one after the other: each is waited for.
  EXPECT_TRUE(test_support::PollUntil([&] { return HttpGet(sim->Http(), kStatusPath).status == 200; }, 5s));
  EXPECT_TRUE(test_support::PollUntil([&] { return !SimConnection::IsRefused(sim->Usb()); }, 5s));
}

TEST(FaultsTest, RefuseFromTheStartStillPrintsTheReadyLine) {
  const auto sim = StartSim("ready", {"--fault", "refuse"});
  // Readiness cannot depend on the document ports, or a test that starts with this fault would
  // wait in vain.
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  EXPECT_TRUE(SimConnection::IsRefused(sim->Http()));
  EXPECT_EQ(sim->State()["faults"], "refuse");
}

TEST(FaultsTest, SimulatorPagesOnTheWebPortAreNeverFaulted) {
  const auto sim = StartSim("ready", {"--fault", "404", "--fault", "drop", "--fault", "slow"});
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  const HttpAnswer state = HttpGet(sim->Http(), "/sim/state");
  EXPECT_EQ(state.status, 200);
  // The state page lists the faults in an order of its own, not in that of the command line, where
  // drop came before slow.
  EXPECT_NE(state.body.find("faults = 404, slow, drop"), std::string::npos) << state.body;
  const HttpAnswer document = HttpGet(sim->Http(), kStatusPath);
  // With all three faults set, drop wins: neither the 404 nor the slow body is seen, and status 0
  // stands for no answer.
  EXPECT_EQ(document.status, 0) << "dropped: no answer at all";
}

TEST(FaultsTest, FaultsChangeAtRunTime) {
  const auto sim = StartSim("ready");
  ASSERT_TRUE(sim->Ready()) << sim->Error();
  // The control page also takes a key and value without spaces around the equals sign.
  ASSERT_TRUE(sim->Control("fault=404"));
  EXPECT_EQ(HttpGet(sim->Http(), kStatusPath).status, 404);
  ASSERT_TRUE(sim->Control("fault=none"));
  EXPECT_EQ(HttpGet(sim->Http(), kStatusPath).status, 200);
}

}  // namespace
}  // namespace printer_sim_test
