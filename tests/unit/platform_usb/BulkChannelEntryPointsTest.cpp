// The exported entry points over a channel whose port opener is this test's:
// the port "test" opens one end of a socket pair, anything else fails.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>

#include "libraries/corvanepccompio/BulkChannelOpener.h"
#include "platform/usb/BulkChannelApi.h"

extern "C" {
// Exercises the C functions that work on one channel shared by the whole process. OfferChannel
// leaves one end of a socket pair in nextChannelEnd, OpenBulk reaches it through the opener
// defined here, and the test plays the printer on peer_. Because the channel outlives a single
// test, each one ends by closing it. Results are compared by their lowest byte only, where 0 means
// failure.
int OpenBulk(const char* port);
int WriteBulk(const unsigned char* data, uint32_t* count);
uint32_t BytesAvailable();
int ReadBulk(unsigned char* buffer, uint32_t* count);
int CloseBulk();
}

namespace {
// At namespace scope because the opener is a free function and cannot see the fixture.
platform::UniqueFd nextChannelEnd;
}

// Hands the waiting end over once; a further call without a new offer gets an empty descriptor.
// The port must not be null here, since a std::string cannot be made from a null pointer.
platform::UniqueFd platform::usb::OpenBulkChannelDescriptor(const char* port) {
  if (std::string(port) != "test") return {};
  return std::move(nextChannelEnd);
}

namespace {

using platform::UniqueFd;

class BulkChannelEntryPointsTest : public ::testing::Test {
 protected:
  // A fresh socket pair: the next OpenBulk("test") gets one end.
  void OfferChannel() {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    nextChannelEnd = UniqueFd(fds[0]);
    peer_ = UniqueFd(fds[1]);
  }
  void TearDown() override {
    // A channel left open would make the next test's OpenBulk fail.
    CloseBulk();
    nextChannelEnd.Reset();
  }

  UniqueFd peer_;
};

TEST_F(BulkChannelEntryPointsTest, CallsWithoutAnOpenChannelAreHarmless) {
  // Without a channel, closing and reading still succeed, the read with a count of 0, while
  // writing fails.
  EXPECT_NE(CloseBulk() & 0xff, 0);
  EXPECT_EQ(BytesAvailable(), 0u);
  unsigned char buffer[2050] = {};
  uint32_t count = 2048;
  EXPECT_NE(ReadBulk(buffer, &count) & 0xff, 0);
  EXPECT_EQ(count, 0u);
  count = 3;
  EXPECT_EQ(WriteBulk(reinterpret_cast<const unsigned char*>("GET"), &count) & 0xff, 0);
  EXPECT_EQ(WriteBulk(nullptr, nullptr) & 0xff, 0);
  EXPECT_EQ(ReadBulk(buffer, nullptr) & 0xff, 0);
  EXPECT_EQ(OpenBulk(nullptr) & 0xff, 0);
}

TEST_F(BulkChannelEntryPointsTest, OneChannelPerProcess) {
  OfferChannel();
  ASSERT_NE(OpenBulk("test") & 0xff, 0);
  // A second end is ready, so the refusal can come only from the channel already open. The open
  // after CloseBulk succeeds with this same end, which shows that the refused call never took it.
  OfferChannel();
  EXPECT_EQ(OpenBulk("test") & 0xff, 0);
  CloseBulk();
  EXPECT_NE(OpenBulk("test") & 0xff, 0);
}

TEST_F(BulkChannelEntryPointsTest, RefusedPortFailsTheOpen) {
  // With an end on offer, the port name is the only reason left to fail.
  OfferChannel();
  EXPECT_EQ(OpenBulk("elsewhere") & 0xff, 0);
}

TEST_F(BulkChannelEntryPointsTest, RequestOutAnswerIn) {
  OfferChannel();
  ASSERT_NE(OpenBulk("test") & 0xff, 0);
  const std::string request = "GET /DevMgmt/ProductStatusDyn.xml HTTP/1.1\r\n\r\n";
  uint32_t count = static_cast<uint32_t>(request.size());
  ASSERT_NE(WriteBulk(reinterpret_cast<const unsigned char*>(request.data()), &count) & 0xff, 0);
  char sent[256] = {};
  EXPECT_EQ(recv(peer_.Get(), sent, sizeof sent, 0), static_cast<ssize_t>(request.size()));
  EXPECT_EQ(std::string(sent, request.size()), request);

  const std::string answer = "HTTP/1.1 200 OK\r\n\r\n<a/>";
  // Sent before BytesAvailable is called, because that call reports what has arrived and does not
  // wait for more.
  ASSERT_EQ(send(peer_.Get(), answer.data(), answer.size(), 0), static_cast<ssize_t>(answer.size()));
  const uint32_t available = BytesAvailable();
  ASSERT_EQ(available, answer.size());
  unsigned char buffer[2050] = {};
  count = available;
  ASSERT_NE(ReadBulk(buffer, &count) & 0xff, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), answer);
  EXPECT_EQ(BytesAvailable(), 0u);
}

}  // namespace
