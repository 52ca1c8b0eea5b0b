// The two builds of libcorvanepccompio.so, loaded as the program loads them:
// the simulator build against a peer that answers like the printer
// simulator's USB test channel, the device build for its port-name checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/platform/system/WatchedFifo.h"
#include "platform/library/DlopenLibraryLoader.h"
#include "platform/usb/BulkChannelApi.h"
#include "tests/support/netns/LoopbackIPv6.h"
#include "tests/integration/platform_http/ScopedEnvironment.h"
#include "tests/integration/platform_http/TcpTestPeer.h"
#include "tests/support/usb/LoadedBulkChannel.h"

namespace {

using testpeer::TcpTestPeer;

// Checks the built channel libraries from outside, through the symbols the dynamic loader finds,
// with no printer at hand. For the simulator build, a peer thread on loopback reads a request,
// keeps it and sends a prepared answer; the test opens the channel to the peer's port, writes,
// then polls and reads until the whole answer is in. The device build is only asked for things it
// must refuse or answer without a device. The last tests turn to the loader itself: which symbols
// it finds and how it words a failed load.
constexpr const char* kSimulatorBuild = BUILD_BIN_DIR "/usb-sim/libcorvanepccompio.so";
constexpr const char* kDeviceBuild = BUILD_BIN_DIR "/libcorvanepccompio.so";

// The five entry points of one loaded build, and the reading of an answer.
struct BulkChannel : testpeer::LoadedBulkChannel {
  // The loader has to exist before the base class is built, so it comes from a static function and
  // not from a member, which would be constructed too late.
  explicit BulkChannel(const std::string& name) : LoadedBulkChannel(Loader(), name) {}

  // One loader serves the channels of all tests. As a function-local static it is made at the
  // first call and lasts until the process ends, longer than a channel local to a test.
  static platform::LibraryLoader& Loader() {
    static platform::DlopenLibraryLoader loader;
    return loader;
  }

  // Collects `expected` bytes as the program does: poll, then read what the
  // poll announced. The chunk sizes are kept.
  std::string Receive(std::size_t expected, std::vector<uint32_t>& chunks) {
    // The result is shorter than asked for when ten seconds pass or a read fails, so callers
    // compare the size or the text. It can be longer too, since a chunk that runs past the
    // expected size is kept whole.
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received.size() < expected && std::chrono::steady_clock::now() < deadline) {
      const uint32_t available = bytesAvailable();
      if (available == 0) {
        std::this_thread::yield();
        continue;
      }
      unsigned char buffer[2050] = {};
      // A read takes 2048 bytes at the most, while the chunk list records the announced number
      // uncut. An announcement of 3000 would thus be read as 2048 but show up as 3000 in the
      // test's check.
      uint32_t count = std::min<uint32_t>(available, 2048);
      // Success is judged by the low byte of the result alone, here and in the tests; whatever the
      // upper bits hold does not count.
      if ((read(buffer, &count) & 0xff) == 0) break;
      chunks.push_back(available);
      received.append(reinterpret_cast<const char*>(buffer), count);
    }
    return received;
  }
};

// Makes an answer of exactly the given size. The head takes 65 bytes and the two tags 37, so 1100
// leaves 998 filler bytes and a body of 1035. The length field is four digits wide from the start,
// which keeps the head's size fixed when the number is filled in. This works for totals from 102,
// where the body is the bare tags and the field reads 0037, up to a body of 9999 bytes.
std::string AnswerOfSize(std::size_t total) {
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 0000\r\n\r\n";
  std::string body = "<ProductStatusDyn>" + std::string(total - head.size() - 37, 'x') + "</ProductStatusDyn>";
  std::string answer = head + body;
  const std::string length = std::to_string(body.size());
  answer.replace(answer.find("0000"), 4, std::string(4 - length.size(), '0') + length);
  return answer;
}

// Reads requests written by hand as the program writes them (head, blank
// line, CONTENT_LENGTH bytes of body) and answers each with the next answer
// in one write, as the printer simulator does; several requests may come on
// one connection.
class SimulatorLikePeer {
 public:
  SimulatorLikePeer(const std::string& address, std::vector<std::string> answers)
      : answers_(std::move(answers)), peer_(address, [this](int connection) { Serve(connection); }) {}

  unsigned Port() const { return peer_.Port(); }

  std::vector<std::string> Requests() {
    // The connection is served while the test runs, so the list is copied under the lock.
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  static std::size_t ContentLength(const std::string& head) {
    // The name is searched with the line break before it, so it matches only at the start of a
    // header line. Both spellings occur in the requests of these tests; with neither present the
    // body counts as empty.
    for (const char* name : {"\r\nCONTENT_LENGTH:", "\r\nCONTENT-LENGTH:"}) {
      const auto at = head.find(name);
      if (at != std::string::npos) return std::strtoul(head.c_str() + at + std::strlen(name), nullptr, 10);
    }
    return 0;
  }

  void Serve(int connection) {
    // Bytes read beyond the current request stay here and begin the next one, so it must outlive a
    // single turn of the loop.
    std::string pending;
    for (;;) {
      if (!testpeer::ReadRequestHead(connection, pending)) return;
      const std::size_t headEnd = pending.find("\r\n\r\n") + 4;
      // With the 300-byte PUT below, the total is the head with its blank line plus 300. Bytes
      // that came along with the head are already in the buffer, and only the rest is received.
      const std::size_t total = headEnd + ContentLength(pending.substr(0, headEnd));
      char buffer[4096];
      while (pending.size() < total) {
        const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(count));
      }
      std::string answer;
      {
        std::lock_guard lock(mutex_);
        // The request is recorded before its answer goes out, so a test that has received the
        // answer can rely on finding the request in the list.
        requests_.push_back(pending.substr(0, total));
        // Answers are taken in turn and start over: with two of them, requests one, two and three
        // get the first, the second and the first. The count runs over all connections of the
        // peer.
        answer = answers_.at((requests_.size() - 1) % answers_.size());
      }
      pending.erase(0, total);
      if (!testpeer::SendAll(connection, answer)) return;
    }
  }

  std::vector<std::string> answers_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  // Declared last because its callback uses the members above: they are built before a connection
  // can be served and destroyed after the peer is gone.
  TcpTestPeer peer_;
};

const std::string kGet =
    "GET /DevMgmt/ProductStatusDyn.xml HTTP/1.1\r\nCONTENT-LENGTH:0\r\nUSER-AGENT:corvane Proxy/3.0\r\n"
    "Host: localhost\r\n\r\n";

// The 5000-byte answer cannot fit into fewer than three chunks (2048, 2048 and 904), while 1100
// bytes may come in one. Both requests go over the same open channel, and the final poll shows
// that nothing is left over.
TEST(SimulatorBulkChannelTest, AnswersArriveInChunksOfAtMost2048BytesOnOneConnection) {
  const std::vector<std::string> answers = {AnswerOfSize(1100), AnswerOfSize(5000)};
  SimulatorLikePeer simulator("127.0.0.2", answers);
  BulkChannel channel(kSimulatorBuild);
  const std::string port = "127.0.0.2:" + std::to_string(simulator.Port());
  ASSERT_NE(channel.open(port.c_str()) & 0xff, 0);

  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer.size());
    ASSERT_TRUE(channel.Write(kGet));
    std::vector<uint32_t> chunks;
    EXPECT_EQ(channel.Receive(answer.size(), chunks), answer);
    EXPECT_THAT(chunks, ::testing::Each(::testing::Le(2048u)));
  }
  EXPECT_EQ(simulator.Requests(), (std::vector<std::string>{kGet, kGet}));
  EXPECT_EQ(channel.bytesAvailable(), 0u);
}

TEST(SimulatorBulkChannelTest, PutBodyFollowsTheHead) {
  SimulatorLikePeer simulator("127.0.0.2", {AnswerOfSize(1100)});
  BulkChannel channel(kSimulatorBuild);
  const std::string port = "127.0.0.2:" + std::to_string(simulator.Port());
  ASSERT_NE(channel.open(port.c_str()) & 0xff, 0);
  const std::string body(300, 'b');
  const std::string put =
      "PUT /DevMgmt/ProductConfigDyn.xml HTTP/1.1\r\nCONTENT_LENGTH:300\r\n"
      "USER-AGENT:corvane Proxy/3.0\r\nHost: localhost\r\n\r\n" +
      body;

  // Head and body go out in one write. The peer answers only once all 300 body bytes have come, so
  // receiving the answer first makes the comparison below free of a race.
  ASSERT_TRUE(channel.Write(put));
  std::vector<uint32_t> chunks;
  EXPECT_EQ(channel.Receive(1100, chunks).size(), 1100u);
  EXPECT_EQ(simulator.Requests(), std::vector<std::string>{put});
}

TEST(SimulatorBulkChannelTest, EndpointFromTheEnvironmentWinsOverThePortName) {
  if (!test_support::netns::IPv6LoopbackAvailable()) GTEST_SKIP() << test_support::netns::kNoIPv6Loopback;
  SimulatorLikePeer simulator("::1", {AnswerOfSize(1100)});
  // The variable is set before the library is loaded and the channel opened. The name USB001 holds
  // no address, so the open can succeed only through the variable.
  const testpeer::ScopedEnvironment endpoint({{"CORVANE_USB_SIMULATOR", "[::1]:" + std::to_string(simulator.Port())}});
  BulkChannel channel(kSimulatorBuild);

  ASSERT_NE(channel.open("USB001") & 0xff, 0);
  ASSERT_TRUE(channel.Write(kGet));
  std::vector<uint32_t> chunks;
  EXPECT_EQ(channel.Receive(1100, chunks).size(), 1100u);
}

TEST(SimulatorBulkChannelTest, OneChannelAtATimeAndOpenAgainAfterClose) {
  SimulatorLikePeer simulator("127.0.0.2", {AnswerOfSize(1100)});
  BulkChannel channel(kSimulatorBuild);
  const std::string port = "127.0.0.2:" + std::to_string(simulator.Port());

  ASSERT_NE(channel.open(port.c_str()) & 0xff, 0);
  // A second open is refused while the first channel is open, even for the same port; after the
  // close the same name opens again and carries a full exchange.
  EXPECT_EQ(channel.open(port.c_str()) & 0xff, 0);
  channel.close();
  ASSERT_NE(channel.open(port.c_str()) & 0xff, 0);
  ASSERT_TRUE(channel.Write(kGet));
  std::vector<uint32_t> chunks;
  EXPECT_EQ(channel.Receive(1100, chunks).size(), 1100u);
}

// Covers an address nobody listens on and two names that are no address at all. None of them may
// look like an open channel.
TEST(SimulatorBulkChannelTest, NoSimulatorFailsTheOpen) {
  const testpeer::RefusingPort refusing("127.0.0.2");
  BulkChannel channel(kSimulatorBuild);

  for (const std::string& port :
       {"127.0.0.2:" + std::to_string(refusing.Port()), std::string("USB001"), std::string("/dev/usb/lp0")}) {
    EXPECT_EQ(channel.open(port.c_str()) & 0xff, 0) << port;
  }
}

TEST(DeviceBulkChannelTest, RefusesPortNamesOutsideDevUsb) {
  BulkChannel channel(kDeviceBuild);
  for (const char* port :
       {"../etc/passwd", "/etc/passwd", "/dev/usb/../../etc/passwd", "/dev/null", "127.0.0.2:80", ""}) {
    EXPECT_EQ(channel.open(port) & 0xff, 0) << port;
  }
}

TEST(DeviceBulkChannelTest, EntryPointsWithoutAnOpenChannel) {
  BulkChannel channel(kDeviceBuild);
  EXPECT_NE(channel.close() & 0xff, 0);
  EXPECT_EQ(channel.bytesAvailable(), 0u);
  unsigned char buffer[2050] = {};
  uint32_t count = 2048;
  // Reading without a channel counts as success with no data: the count goes in as 2048 and must
  // come back as 0. Writing, by contrast, fails.
  EXPECT_NE(channel.read(buffer, &count) & 0xff, 0);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(channel.Write(kGet));
}

TEST(DlopenLibraryLoaderTest, OnlyTheFiveEntryPointsAreExported) {
  platform::DlopenLibraryLoader loader;
  for (const char* path : {kSimulatorBuild, kDeviceBuild}) {
    std::string errorText;
    auto library = loader.Load(path, errorText);
    ASSERT_NE(library, nullptr) << errorText;
    EXPECT_TRUE(errorText.empty());
    for (const char* name : {"OpenBulk", "WriteBulk", "BytesAvailable", "ReadBulk", "CloseBulk"}) {
      EXPECT_NE(library->Symbol(name), nullptr) << path << " " << name;
    }
    // A C++ function left visible would be found under its mangled name, so the internal function
    // is asked for in both spellings.
    for (const char* name : {"OpenBulkChannelDescriptor", "_ZN8platform3usb25OpenBulkChannelDescriptorEPKc",
                             "_ZN8platform3usb17WaitForDescriptorEisNSt6chrono10time_pointINS1_3_V212steady_"
                             "clockENS1_8durationIlSt5ratioILl1ELl1000000000EEEEEE",
                             "NoSuchEntry"}) {
      EXPECT_EQ(library->Symbol(name), nullptr) << path << " " << name;
    }
  }
}

TEST(DlopenLibraryLoaderTest, ALibraryNameThatIsNoFileIsRefusedWithoutWaiting) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("loader-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "folder.so");
  {
    // Opening a FIFO for reading normally blocks until a writer comes, so a loader that opened the
    // name before looking at its type would hang here. The inner block ends the watcher before the
    // folder is removed.
    WatchedFifo fifo(folder / "fifo.so");
    ASSERT_TRUE(fifo.Made());
    platform::DlopenLibraryLoader loader;
    for (const auto& [name, what] : {std::pair{"fifo.so", "is not a regular file (a FIFO, a device or a socket)"},
                                     std::pair{"folder.so", "is a folder, not a file"}}) {
      std::string errorText;
      EXPECT_EQ(loader.Load((folder / name).string(), errorText), nullptr);
      EXPECT_EQ(errorText, (folder / name).string() + ": " + what);
    }
    EXPECT_FALSE(fifo.Released()) << "the loader waited for a writer of the FIFO";
  }
  std::filesystem::remove_all(folder);
}

TEST(DlopenLibraryLoaderTest, MissingLibraryGivesTheLoaderText) {
  platform::DlopenLibraryLoader loader;
  std::string errorText;
  // A name without a slash is looked up along the library search path, and the error must still
  // say which library was wanted.
  EXPECT_EQ(loader.Load("libcorvane-missing.so", errorText), nullptr);
  EXPECT_THAT(errorText, ::testing::HasSubstr("libcorvane-missing.so"));
  EXPECT_EQ(loader.Load("", errorText), nullptr);
  EXPECT_FALSE(errorText.empty());
}

// Run by its own test entry with LD_LIBRARY_PATH=<build>/bin/usb-sim: the
// library name alone finds the simulator build, as the program does.
TEST(BulkChannelByLibraryPath, LibraryNameFindsTheSimulatorBuild) {
  const char* searchPath = std::getenv("LD_LIBRARY_PATH");
  // The dynamic linker takes its search path from the environment at program start, so setting the
  // variable here would come too late and the test is skipped instead.
  if (searchPath == nullptr || std::string(searchPath).find("/usb-sim") == std::string::npos) {
    GTEST_SKIP() << "needs LD_LIBRARY_PATH=" BUILD_BIN_DIR "/usb-sim";
  }
  SimulatorLikePeer simulator("127.0.0.2", {AnswerOfSize(1100)});
  BulkChannel channel(platform::kBulkChannelLibraryName);
  const std::string port = "127.0.0.2:" + std::to_string(simulator.Port());

  ASSERT_NE(channel.open(port.c_str()) & 0xff, 0);
  ASSERT_TRUE(channel.Write(kGet));
  std::vector<uint32_t> chunks;
  EXPECT_EQ(channel.Receive(1100, chunks).size(), 1100u);
}

}  // namespace
