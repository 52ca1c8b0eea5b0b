// The channel logic shared by every build of the USB channel library, over a
// scripted connection: packets of at most 2048 bytes, partial reads, writes
// in parts up to one deadline, and connections that misreport their counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "libraries/corvanepccompio/BufferedBulkChannel.h"

namespace {

using platform::usb::BufferedBulkChannel;
using platform::usb::BulkTransport;
using platform::usb::Deadline;

// What the scripted connection has and did; the test keeps it after the
// channel has taken the connection.
struct Script {
  std::string arrived;                 // bytes waiting to be read
  std::size_t readOverstatement = 0;   // added to every read's count
  std::vector<std::size_t> writeLimits;  // bytes taken per write, in turn; 0 ends the writes
  std::size_t writeOverstatement = 0;  // added to every write's count
  // Holds the bytes really taken, without the overstatement.
  std::string written;
  // One entry per WriteSome call, so its size also tells which turn of writeLimits is next.
  std::vector<Deadline> writeDeadlines;
  // Counts every ReadWaiting call, including those that find nothing.
  int reads = 0;
  bool closed = false;
};

// Plays the connection from a shared Script. The channel owns the transport, while the test keeps
// the Script and can look at it even after the transport is destroyed.
class ScriptedTransport final : public BulkTransport {
 public:
  explicit ScriptedTransport(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  // Destruction is the only sign of closing, so closed shows whether the channel has let go of the
  // transport.
  ~ScriptedTransport() override { script_->closed = true; }

  std::size_t WriteSome(const unsigned char* data, std::size_t size, Deadline deadline) override {
    script_->writeDeadlines.push_back(deadline);
    const std::size_t turn = script_->writeDeadlines.size() - 1;
    // Turns past the end of the list take nothing: with {300, 0} the first call takes 300 bytes,
    // and the second and later ones none.
    const std::size_t limit = turn < script_->writeLimits.size() ? script_->writeLimits[turn] : 0;
    const std::size_t taken = std::min(size, limit);
    script_->written.append(reinterpret_cast<const char*>(data), taken);
    // Zero is never overstated, so the end of writing remains recognisable.
    return taken == 0 ? 0 : taken + script_->writeOverstatement;
  }

  std::size_t ReadWaiting(unsigned char* buffer, std::size_t size) override {
    ++script_->reads;
    const std::size_t count = std::min(size, script_->arrived.size());
    std::copy_n(script_->arrived.begin(), count, buffer);
    // Only the delivered bytes leave the queue: with 5000 waiting and room for 2048, 2952 stay for
    // the next call.
    script_->arrived.erase(0, count);
    return count == 0 ? 0 : count + script_->readOverstatement;
  }

 private:
  std::shared_ptr<Script> script_;
};

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The letters repeat every 26 bytes, and 2048 is no multiple of 26, so swapped or repeated
  // packets would change the text.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

class BufferedBulkChannelLogicTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(channel_.Open(std::make_unique<ScriptedTransport>(script_))); }

  std::string ReadChunk(std::uint32_t wanted) {
    std::vector<unsigned char> buffer(wanted + 2, 0);
    // The count goes in as the number wanted and comes back as the number read, which may be less
    // or zero.
    std::uint32_t count = wanted;
    channel_.Read(buffer.data(), count);
    return std::string(buffer.begin(), buffer.begin() + count);
  }

  bool Write(const std::string& bytes, std::uint32_t& count) {
    // The count carries the request's size in and the bytes written out, also when the write
    // fails.
    count = static_cast<std::uint32_t>(bytes.size());
    return channel_.Write(reinterpret_cast<const unsigned char*>(bytes.data()), count);
  }

  std::shared_ptr<Script> script_ = std::make_shared<Script>();
  BufferedBulkChannel channel_;
};

TEST_F(BufferedBulkChannelLogicTest, AnswerComesInPacketsOfAtMost2048Bytes) {
  const std::string answer = Pattern(5000);
  script_->arrived = answer;

  std::vector<std::uint32_t> chunks;
  std::string received;
  // BytesAvailable fetches a packet when the buffer is empty; zero means nothing is waiting and
  // ends the loop.
  while (const std::uint32_t available = channel_.BytesAvailable()) {
    chunks.push_back(available);
    received += ReadChunk(available);
  }

  EXPECT_EQ(chunks, (std::vector<std::uint32_t>{2048, 2048, 904}));
  EXPECT_EQ(received, answer);
}

TEST_F(BufferedBulkChannelLogicTest, PartialReadsKeepTheRestBufferedWithoutReadingMore) {
  script_->arrived = Pattern(100);
  ASSERT_EQ(channel_.BytesAvailable(), 100u);
  EXPECT_EQ(ReadChunk(30), Pattern(100).substr(0, 30));
  // The first 100 bytes have already moved into the channel, so replacing the queue loses none of
  // them.
  script_->arrived = "later";

  // Still 70, not 75: new bytes are not fetched while the buffer holds some.
  EXPECT_EQ(channel_.BytesAvailable(), 70u);
  EXPECT_EQ(ReadChunk(500), Pattern(100).substr(30));
  EXPECT_EQ(script_->reads, 1);
  // Read serves only from the buffer. Although "later" is waiting, it stays out of reach until
  // BytesAvailable fetches it.
  EXPECT_EQ(ReadChunk(500), "");
  EXPECT_EQ(channel_.BytesAvailable(), 5u);
  EXPECT_EQ(ReadChunk(5), "later");
  EXPECT_EQ(channel_.BytesAvailable(), 0u);
}

TEST_F(BufferedBulkChannelLogicTest, ConnectionClaimingMoreThanItReadIsHeldToTheBuffer) {
  script_->arrived = Pattern(3000);
  script_->readOverstatement = 100;
  // The connection reports 2148 bytes for a 2048-byte packet; believing it would expose memory
  // beyond the buffer.
  EXPECT_EQ(channel_.BytesAvailable(), 2048u);
  EXPECT_EQ(ReadChunk(2048), Pattern(2048));
}

TEST_F(BufferedBulkChannelLogicTest, RequestIsWrittenInPartsUpToOneDeadline) {
  const std::string request = Pattern(1000);
  // The parts come to 300, 300, 300 and the remaining 100, hence four calls.
  script_->writeLimits = {300, 300, 300, 300};
  std::uint32_t count = 0;

  EXPECT_TRUE(Write(request, count));
  EXPECT_EQ(count, 1000u);
  EXPECT_EQ(script_->written, request);
  ASSERT_EQ(script_->writeDeadlines.size(), 4u);
  // Equal deadlines show that the time limit is set once per Write; a fresh one per part would let
  // a slow connection stretch the whole request.
  EXPECT_TRUE(std::all_of(script_->writeDeadlines.begin(), script_->writeDeadlines.end(),
                          [&](Deadline deadline) { return deadline == script_->writeDeadlines.front(); }));
}

TEST_F(BufferedBulkChannelLogicTest, WriteThatStopsFailsWithTheCountWritten) {
  script_->writeLimits = {300, 0};
  std::uint32_t count = 0;

  EXPECT_FALSE(Write(Pattern(1000), count));
  // A caller learns from the count how much went out before the connection stopped.
  EXPECT_EQ(count, 300u);
}

TEST_F(BufferedBulkChannelLogicTest, ConnectionClaimingMoreThanItWroteEndsTheWriteAtTheRequest) {
  script_->writeLimits = {600, 600};
  // The first call takes 600 bytes but reports 1100, more than the 1000 requested. Without a cap
  // the remaining size would wrap below zero.
  script_->writeOverstatement = 500;
  std::uint32_t count = 0;

  EXPECT_TRUE(Write(Pattern(1000), count));
  EXPECT_EQ(count, 1000u);
}

TEST_F(BufferedBulkChannelLogicTest, CloseEndsTheConnectionAndDropsTheBuffer) {
  script_->arrived = Pattern(10);
  ASSERT_EQ(channel_.BytesAvailable(), 10u);
  channel_.Close();

  EXPECT_TRUE(script_->closed);
  EXPECT_FALSE(channel_.IsOpen());
  // The ten bytes already buffered are dropped as well, so nothing of the old connection can be
  // read after Close.
  EXPECT_EQ(channel_.BytesAvailable(), 0u);
  EXPECT_EQ(ReadChunk(10), "");
  std::uint32_t count = 0;
  EXPECT_FALSE(Write("GET", count));
  EXPECT_EQ(count, 0u);
}

TEST_F(BufferedBulkChannelLogicTest, SecondOpenIsRefusedAndItsConnectionClosed) {
  auto second = std::make_shared<Script>();
  EXPECT_FALSE(channel_.Open(std::make_unique<ScriptedTransport>(second)));
  // The refused transport was handed over by value, so it is destroyed at once, while the first
  // connection stays open.
  EXPECT_TRUE(second->closed);
  EXPECT_FALSE(script_->closed);
  EXPECT_FALSE(channel_.Open(nullptr));
}

TEST_F(BufferedBulkChannelLogicTest, MissingBuffersAreRefused) {
  std::uint32_t count = 3;
  EXPECT_FALSE(channel_.Write(nullptr, count));
  EXPECT_EQ(count, 0u);
  script_->arrived = "abc";
  ASSERT_EQ(channel_.BytesAvailable(), 3u);
  count = 3;
  channel_.Read(nullptr, count);
  EXPECT_EQ(count, 0u);
  // A read without a buffer must not consume anything: the three bytes are still there for the
  // next read.
  EXPECT_EQ(ReadChunk(3), "abc");
}

}  // namespace
