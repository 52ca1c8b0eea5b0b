// The buffered channel over a descriptor, as both Linux builds of the USB
// channel library use it: over a socket pair (as the simulator build) and a
// pipe (read and write, as on the printer device).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "libraries/corvanepccompio/BufferedBulkChannel.h"
#include "libraries/corvanepccompio/DescriptorTransport.h"

namespace {

using platform::usb::BufferedBulkChannel;
using platform::usb::MakeDescriptorTransport;
using platform::UniqueFd;

// Runs the channel over real kernel descriptors. MakeEnds gives a connected pair; the channel
// takes one end through MakeDescriptorTransport, and the test uses the other with plain system
// calls. The read and write suites run once over a socket pair and once over a pipe, while the
// state tests use socket pairs or no connection at all. The test has to hold its own end for as
// long as the connection should look alive, since closing it is what the channel sees as the peer
// going away.
enum class Transport { SocketPair, Pipe };

std::string TransportName(const ::testing::TestParamInfo<Transport>& info) {
  return info.param == Transport::SocketPair ? "SocketPair" : "Pipe";
}

// Two connected descriptors: the channel's end and the test's end.
struct Ends {
  UniqueFd channel;
  UniqueFd peer;
};

// For a pipe, `channelReads` says which way the bytes go.
Ends MakeEnds(Transport transport, bool channelReads) {
  int fds[2] = {-1, -1};
  // A failure is only recorded with EXPECT, because ASSERT needs a function that returns nothing.
  if (transport == Transport::SocketPair) {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    // A socket pair carries bytes both ways, so the direction does not matter here.
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
  }
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // pipe2 puts the reading end in fds[0] and the writing end in fds[1]; the channel gets the one
  // that fits its direction.
  return channelReads ? Ends{UniqueFd(fds[0]), UniqueFd(fds[1])} : Ends{UniqueFd(fds[1]), UniqueFd(fds[0])};
}

// The period of 26 does not divide the packet size of 2048, so packets in the wrong order show up
// in the comparison.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

// Expects one write to take everything, so it suits only amounts that fit in the kernel's buffer,
// such as the 5000 bytes used below.
void Send(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The count is the wish on the way in and the number delivered on the way out.
std::string ReadChunk(BufferedBulkChannel& channel, std::uint32_t wanted) {
  std::vector<unsigned char> buffer(wanted + 2, 0);
  std::uint32_t count = wanted;
  channel.Read(buffer.data(), count);
  return std::string(buffer.begin(), buffer.begin() + count);
}

class BufferedBulkChannelReadTest : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    Ends ends = MakeEnds(GetParam(), true);
    // Kept in the fixture so that the peer outlives SetUp; closed here, it would turn each test
    // into the closed peer case.
    peer_ = std::move(ends.peer);
    ASSERT_TRUE(channel_.Open(MakeDescriptorTransport(std::move(ends.channel))));
  }

  BufferedBulkChannel channel_;
  UniqueFd peer_;
};

// The peer is open but silent, where a plain blocking read would hang.
TEST_P(BufferedBulkChannelReadTest, NothingWaitingGivesZeroWithoutBlocking) {
  EXPECT_EQ(channel_.BytesAvailable(), 0u);
  unsigned char buffer[16] = {};
  std::uint32_t count = sizeof buffer;
  channel_.Read(buffer, count);
  EXPECT_EQ(count, 0u);
}

TEST_P(BufferedBulkChannelReadTest, AnswerComesInPacketsOfAtMost2048Bytes) {
  const std::string answer = Pattern(5000);
  // All bytes are sent before the first look. A stream keeps no packet borders, so the sizes below
  // are fixed only because everything is already waiting.
  Send(peer_.Get(), answer);

  std::vector<std::uint32_t> chunks;
  std::string received;
  while (const std::uint32_t available = channel_.BytesAvailable()) {
    chunks.push_back(available);
    received += ReadChunk(channel_, available);
  }

  EXPECT_EQ(chunks, (std::vector<std::uint32_t>{2048, 2048, 904}));
  EXPECT_EQ(received, answer);
}

TEST_P(BufferedBulkChannelReadTest, PartialReadsKeepTheRestBuffered) {
  const std::string first = Pattern(100);
  Send(peer_.Get(), first);
  ASSERT_EQ(channel_.BytesAvailable(), 100u);
  EXPECT_EQ(ReadChunk(channel_, 30), first.substr(0, 30));

  Send(peer_.Get(), "later");
  // The buffer still holds 70 bytes: no new read until it is empty.
  EXPECT_EQ(channel_.BytesAvailable(), 70u);
  EXPECT_EQ(ReadChunk(channel_, 500), first.substr(30));
  // The buffer is empty now and "later" is in the kernel, but Read hands out only what
  // BytesAvailable has fetched.
  EXPECT_EQ(ReadChunk(channel_, 500), "");
  EXPECT_EQ(channel_.BytesAvailable(), 5u);
  EXPECT_EQ(ReadChunk(channel_, 5), "later");
}

TEST_P(BufferedBulkChannelReadTest, ClosedPeerGivesZero) {
  // The kernel now reports end of stream, which the channel shows as the same 0 as when nothing is
  // waiting.
  peer_.Reset();
  EXPECT_EQ(channel_.BytesAvailable(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Transports, BufferedBulkChannelReadTest,
                         ::testing::Values(Transport::SocketPair, Transport::Pipe), TransportName);

// Has no SetUp, since a test must be able to change the buffer sizes before the channel takes its
// end.
class BufferedBulkChannelWriteTest : public ::testing::TestWithParam<Transport> {};

TEST_P(BufferedBulkChannelWriteTest, LargeRequestIsWrittenInPartsAsTheReaderTakesThem) {
  Ends ends = MakeEnds(GetParam(), false);
  // Small kernel buffers: the request cannot go in one write.
  if (GetParam() == Transport::SocketPair) {
    // The kernel may round these sizes; it is enough that they stay far below the request of 1
    // MiB.
    const int size = 4096;
    setsockopt(ends.channel.Get(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(ends.peer.Get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  } else {
    fcntl(ends.channel.Get(), F_SETPIPE_SZ, 4096);
  }
  const std::string request = Pattern(1u << 20);
  std::string received;
  // The reader has to run before Write starts, or the write would fill the buffers and wait in
  // vain. It borrows the number of the peer descriptor, which `ends` keeps open until the thread
  // is joined.
  std::thread reader([&received, peer = ends.peer.Get(), total = request.size()] {
    char buffer[1000];
    while (received.size() < total) {
      const ssize_t count = read(peer, buffer, sizeof buffer);
      // Stops at an error or end of stream; the text is then too short and the last comparison
      // fails.
      if (count <= 0) return;
      received.append(buffer, static_cast<std::size_t>(count));
    }
  });
  BufferedBulkChannel channel;
  ASSERT_TRUE(channel.Open(MakeDescriptorTransport(std::move(ends.channel))));

  std::uint32_t count = static_cast<std::uint32_t>(request.size());
  const bool written = channel.Write(reinterpret_cast<const unsigned char*>(request.data()), count);
  // Both threads use `received`, so it may be looked at only after the join.
  reader.join();

  EXPECT_TRUE(written);
  EXPECT_EQ(count, request.size());
  EXPECT_EQ(received, request);
}

TEST_P(BufferedBulkChannelWriteTest, ReaderThatNeverReadsEndsTheWriteAtTheTimeOut) {
  Ends ends = MakeEnds(GetParam(), false);
  // A short limit for the whole write keeps the test quick.
  BufferedBulkChannel channel(std::chrono::milliseconds(100));
  ASSERT_TRUE(channel.Open(MakeDescriptorTransport(std::move(ends.channel))));
  // 8 MiB is more than the kernel buffers hold, so the write gets stuck part way. The peer stays
  // open and unread: closed, it would cause an error instead of a time-out.
  const std::string request = Pattern(8u << 20);

  std::uint32_t count = static_cast<std::uint32_t>(request.size());
  EXPECT_FALSE(channel.Write(reinterpret_cast<const unsigned char*>(request.data()), count));
  // What fitted into the buffers is counted, so the count is below the request but need not be 0.
  EXPECT_LT(count, request.size());
}

INSTANTIATE_TEST_SUITE_P(Transports, BufferedBulkChannelWriteTest,
                         ::testing::Values(Transport::SocketPair, Transport::Pipe), TransportName);

TEST(BufferedBulkChannelStateTest, ClosedChannelRefusesQuietly) {
  BufferedBulkChannel channel;
  // Closing a channel that was never opened is allowed.
  channel.Close();
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_EQ(channel.BytesAvailable(), 0u);
  unsigned char buffer[8] = {};
  std::uint32_t count = sizeof buffer;
  channel.Read(buffer, count);
  EXPECT_EQ(count, 0u);
  count = 3;
  EXPECT_FALSE(channel.Write(reinterpret_cast<const unsigned char*>("abc"), count));
  // A transport around an empty descriptor is refused just like no transport.
  EXPECT_FALSE(channel.Open(MakeDescriptorTransport(UniqueFd())));
  EXPECT_FALSE(channel.Open(nullptr));
}

// The simulator build writes to a socket: a simulator that went away fails
// the write instead of ending the program with SIGPIPE.
TEST(BufferedBulkChannelStateTest, SocketPeerThatWentAwayFailsTheWrite) {
  Ends ends = MakeEnds(Transport::SocketPair, false);
  BufferedBulkChannel channel;
  ASSERT_TRUE(channel.Open(MakeDescriptorTransport(std::move(ends.channel))));
  ends.peer.Reset();

  // Four bytes would easily fit in the socket's buffer, so the failure comes from the closed peer
  // and not from a lack of room.
  std::uint32_t count = 4;
  EXPECT_FALSE(channel.Write(reinterpret_cast<const unsigned char*>("GET "), count));
}

TEST(BufferedBulkChannelStateTest, SecondOpenIsRefusedUntilClosed) {
  Ends first = MakeEnds(Transport::SocketPair, true);
  Ends second = MakeEnds(Transport::SocketPair, true);
  BufferedBulkChannel channel;
  ASSERT_TRUE(channel.Open(MakeDescriptorTransport(std::move(first.channel))));
  EXPECT_FALSE(channel.Open(MakeDescriptorTransport(std::move(second.channel))));
  channel.Close();
  // A new pair is needed because the channel's end of the second one was given away in the refused
  // call.
  Ends third = MakeEnds(Transport::SocketPair, true);
  EXPECT_TRUE(channel.Open(MakeDescriptorTransport(std::move(third.channel))));
}

}  // namespace
