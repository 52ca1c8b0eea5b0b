// The connections of corvanepccompio.dll under the shared channel logic: a
// Winsock connection on loopback (the simulator build) and an overlapped
// device handle, here the client end of a named pipe (the device build, whose
// USB printer cannot be had in a test).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which must come first.
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libraries/corvanepccompio/BufferedBulkChannel.h"
#include "libraries/corvanepccompio/win32/OverlappedFileTransport.h"
#include "libraries/corvanepccompio/win32/SocketTransport.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WinsockSession.h"
#include "tests/windows/TestPlaces.h"

namespace {

using platform::usb::BufferedBulkChannel;
using platform::usb::BulkTransport;

// Runs the same channel tests over two real connections, a loopback socket and a named pipe, while
// the test holds the far end. Connect() stores that end in peer_ and returns the transport, which
// is handed to the channel's Open; only then may a test use peer_ to send, read or go away. The
// channel is polled through BytesAvailable and Read, as nothing announces arriving data. Two
// further tests cover connections that cannot be made.
constexpr const char* kAddress = "127.0.0.58";
constexpr std::chrono::milliseconds kConnectTimeout{2000};

// The letters repeat every 26 bytes, which does not divide 2048: the second full packet starts
// with "u", not "a". Packets that were swapped or repeated therefore change the text.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

// Polls the channel as the program does until `expected` bytes came (or ten
// seconds passed, for a broken channel); the chunk sizes are kept.
std::string Receive(BufferedBulkChannel& channel, std::size_t expected, std::vector<std::uint32_t>& chunks) {
  std::string received;
  // Set once and not renewed by progress, so a channel that only trickles ends here too.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received.size() < expected && std::chrono::steady_clock::now() < deadline) {
    const std::uint32_t available = channel.BytesAvailable();
    if (available == 0) {
      ::Sleep(1);
      continue;
    }
    std::vector<unsigned char> buffer(available);
    // Goes in as the room in the buffer and comes back as the bytes delivered; only that many are
    // appended.
    std::uint32_t count = available;
    channel.Read(buffer.data(), count);
    chunks.push_back(available);
    received.append(buffer.begin(), buffer.begin() + count);
  }
  return received;
}

// On return count holds the bytes that were written, also when the write fails.
bool Write(BufferedBulkChannel& channel, const std::string& bytes, std::uint32_t& count) {
  count = static_cast<std::uint32_t>(bytes.size());
  return channel.Write(reinterpret_cast<const unsigned char*>(bytes.data()), count);
}

// The test's end of a connection: a pipe's server end or an accepted socket.
class Peer {
 public:
  // peer_ deletes through this base class, so the destructor must be virtual for the derived one
  // to close its handle.
  virtual ~Peer() = default;
  virtual bool Send(const std::string& bytes) = 0;
  // Reads until `total` bytes came or the connection ended.
  virtual std::string ReceiveAll(std::size_t total) = 0;
  virtual void Close() = 0;
};

class SocketPeer final : public Peer {
 public:
  explicit SocketPeer(SOCKET socket) : socket_(socket) {}
  ~SocketPeer() override { Close(); }
  bool Send(const std::string& bytes) override {
    return ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
  }
  std::string ReceiveAll(std::size_t total) override {
    std::string received;
    char buffer[4096];
    while (received.size() < total) {
      const int count = ::recv(socket_, buffer, sizeof buffer, 0);
      // Zero is an orderly end and a negative count an error; both return what came so far.
      if (count <= 0) break;
      received.append(buffer, static_cast<std::size_t>(count));
    }
    return received;
  }
  // Ends with a reset, so the channel's next write fails at once.
  void Close() override {
    // A test may close the peer before the destructor does so again; the second call has to do
    // nothing.
    if (socket_ == INVALID_SOCKET) return;
    // Lingering switched on with zero seconds makes closesocket drop unsent data and reset the
    // connection. It has to be set before the socket is closed.
    const linger reset{1, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
    ::closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }

 private:
  SOCKET socket_;
};

class PipePeer final : public Peer {
 public:
  explicit PipePeer(HANDLE pipe) : pipe_(pipe) {}
  ~PipePeer() override { Close(); }
  bool Send(const std::string& bytes) override {
    DWORD written = 0;
    // The server end is not opened for overlapped use, so the call returns only when the write is
    // finished and the count is final.
    return ::WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }
  std::string ReceiveAll(std::size_t total) override {
    std::string received;
    char buffer[4096];
    while (received.size() < total) {
      DWORD count = 0;
      if (!::ReadFile(pipe_, buffer, sizeof buffer, &count, nullptr) || count == 0) break;
      received.append(buffer, count);
    }
    return received;
  }
  void Close() override {
    if (pipe_ == INVALID_HANDLE_VALUE) return;
    ::DisconnectNamedPipe(pipe_);
    ::CloseHandle(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE pipe_;
};

enum class Kind { Socket, Pipe };

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  return info.param == Kind::Socket ? "Winsock" : "OverlappedPipe";
}

class BulkTransportOnWindowsTest : public ::testing::TestWithParam<Kind> {
 protected:
  // A connection of the kind under test, with the test's end in peer_.
  std::unique_ptr<BulkTransport> Connect() {
    return GetParam() == Kind::Socket ? ConnectSocket() : ConnectPipe();
  }

  std::unique_ptr<BulkTransport> ConnectSocket() {
    // Sockets can be used only after Winsock has started. As in the other failures here, the cause
    // is recorded before null is returned.
    if (!winsock_.Started()) {
      ADD_FAILURE() << "no Winsock";
      return nullptr;
    }
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays zero, so bind picks a free one. getsockname then writes it into the same
    // structure, from which the connection below takes it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, kAddress, &address.sin_addr);
    int length = sizeof address;
    if (listener == INVALID_SOCKET || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      // The error code is read before closesocket, which could overwrite it.
      ADD_FAILURE() << "no listening socket on " << kAddress << ": " << ::WSAGetLastError();
      if (listener != INVALID_SOCKET) ::closesocket(listener);
      return nullptr;
    }
    // The system completes the connection from the listen queue, so connecting and accepting can
    // follow each other on one thread.
    auto transport =
        platform::usb::ConnectSocketTransport(kAddress, std::to_string(ntohs(address.sin_port)), kConnectTimeout);
    // Without a connection accept would wait forever, so it is called only when there is a
    // transport.
    SOCKET accepted = transport ? ::accept(listener, nullptr, nullptr) : INVALID_SOCKET;
    ::closesocket(listener);
    if (accepted == INVALID_SOCKET) {
      ADD_FAILURE() << "no connection";
      return nullptr;
    }
    peer_ = std::make_unique<SocketPeer>(accepted);
    return transport;
  }

  std::unique_ptr<BulkTransport> ConnectPipe() {
    const std::wstring name = platform::ToWide("\\\\.\\pipe\\" + windows_test::UniqueName("corvane-usb"));
    // A single instance in waiting byte mode: the peer's calls block, and message boundaries are
    // not kept.
    HANDLE server = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                       1, 4096, 4096, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "no pipe: " << ::GetLastError();
      return nullptr;
    }
    // Owned by the peer before the client end is opened, so the handle is closed even if that
    // fails.
    peer_ = std::make_unique<PipePeer>(server);
    // Opening the client end already connects it to the waiting instance; no ConnectNamedPipe is
    // needed.
    HANDLE client = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, nullptr);
    auto transport = platform::usb::MakeOverlappedFileTransport(client);
    if (!transport) ADD_FAILURE() << "no client end: " << ::GetLastError();
    return transport;
  }

  // Declared before peer_ and so destroyed after it: the peer's socket is closed while the session
  // still exists.
  platform::WinsockSession winsock_;
  std::unique_ptr<Peer> peer_;
};

TEST_P(BulkTransportOnWindowsTest, AnswerArrivingLaterComesInPacketsOfAtMost2048Bytes) {
  BufferedBulkChannel channel;
  ASSERT_TRUE(channel.Open(Connect()));
  // Nothing has come yet: the poll does not wait (a read is left in flight).
  EXPECT_EQ(channel.BytesAvailable(), 0u);
  // More than two full packets, so at least three chunks are needed, for example 2048, 2048 and
  // 904.
  const std::string answer = Pattern(5000);
  ASSERT_TRUE(peer_->Send(answer));

  std::vector<std::uint32_t> chunks;
  EXPECT_EQ(Receive(channel, answer.size(), chunks), answer);
  EXPECT_THAT(chunks, ::testing::Each(::testing::AllOf(::testing::Gt(0u), ::testing::Le(2048u))));
  EXPECT_EQ(channel.BytesAvailable(), 0u);
}

TEST_P(BulkTransportOnWindowsTest, LargeRequestIsWrittenAsTheReaderTakesIt) {
  BufferedBulkChannel channel;
  ASSERT_TRUE(channel.Open(Connect()));
  const std::string request = Pattern(1u << 20);
  std::string received;
  // The reader needs a thread of its own: 1,048,576 bytes far exceed the pipe's 4096-byte buffers,
  // and the write would otherwise wait for a reader not yet started.
  std::thread reader([&] { received = peer_->ReceiveAll(request.size()); });

  std::uint32_t count = 0;
  const bool written = Write(channel, request, count);
  // Joined before any check, since received belongs to the reader until then and destroying a
  // running thread object ends the program.
  reader.join();

  EXPECT_TRUE(written);
  EXPECT_EQ(count, request.size());
  EXPECT_EQ(received, request);
}

TEST_P(BulkTransportOnWindowsTest, ReaderThatNeverReadsEndsTheWriteAtTheTimeOut) {
  BufferedBulkChannel channel(std::chrono::milliseconds(200));
  ASSERT_TRUE(channel.Open(Connect()));
  // 64 MiB, meant to be more than the system buffers on the way, so the write stalls and its 200
  // ms run out.
  const std::string request = Pattern(64u << 20);

  std::uint32_t count = 0;
  EXPECT_FALSE(Write(channel, request, count));
  EXPECT_LT(count, request.size());
}

TEST_P(BulkTransportOnWindowsTest, PeerThatWentAwayGivesNothingAndFailsTheWrite) {
  BufferedBulkChannel channel;
  ASSERT_TRUE(channel.Open(Connect()));
  peer_->Close();

  EXPECT_EQ(channel.BytesAvailable(), 0u);
  std::uint32_t count = 0;
  EXPECT_FALSE(Write(channel, "GET / HTTP/1.1\r\n\r\n", count));
}

TEST_P(BulkTransportOnWindowsTest, CloseWithAReadInFlightReturns) {
  BufferedBulkChannel channel;
  ASSERT_TRUE(channel.Open(Connect()));
  // This poll starts the read that is still waiting when Close is called.
  EXPECT_EQ(channel.BytesAvailable(), 0u);
  channel.Close();
  EXPECT_FALSE(channel.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Connections, BulkTransportOnWindowsTest, ::testing::Values(Kind::Socket, Kind::Pipe),
                         KindName);

TEST(SocketTransportTest, NothingListeningGivesNoConnection) {
  // This test has no fixture, so it needs its own session.
  const platform::WinsockSession winsock;
  SOCKET unused = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  ::inet_pton(AF_INET, kAddress, &address.sin_addr);
  int length = sizeof address;
  // Holding the port by bind keeps another program from listening on it during the test.
  ASSERT_EQ(::bind(unused, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::getsockname(unused, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Bound but not listening: the port refuses connections.
  EXPECT_EQ(platform::usb::ConnectSocketTransport(kAddress, std::to_string(ntohs(address.sin_port)), kConnectTimeout),
            nullptr);
  ::closesocket(unused);
  EXPECT_EQ(platform::usb::ConnectSocketTransport("no such host", "9101", kConnectTimeout), nullptr);
}

// Win32 functions report failure with either value, depending on the function, so both must be
// refused.
TEST(OverlappedFileTransportTest, InvalidHandleGivesNoConnection) {
  EXPECT_EQ(platform::usb::MakeOverlappedFileTransport(INVALID_HANDLE_VALUE), nullptr);
  EXPECT_EQ(platform::usb::MakeOverlappedFileTransport(nullptr), nullptr);
}

}  // namespace
