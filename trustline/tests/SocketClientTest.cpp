// The socket client and the tunnel on their own, against the scripted peer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "ByteStringTestSupport.h"
#include "CSecureTunnel.h"
#include "CSocketClient.h"
#include "PeerProcess.h"
#include "TestSupport.h"

namespace {

using testing_support::ToHex;

ByteString Text(const char* s) { return ByteString(s); }

using bytestring_tests::Str;

TEST(SocketClient, EmptyRequestAndEmptyAnswerFrames) {
  // The peer reads one frame, then answers with a frame whose body is empty.
  PeerProcess peer({"read frame:"});
  CSocketClient client;
  ASSERT_EQ(client.Connect(Text("127.0.0.1"), peer.port(), Text("127.0.0.1"), peer.port()), 0);
  ASSERT_EQ(client.Send(ByteString()), 0);
  // An empty request goes out as just its 4-byte length, zero.
  EXPECT_EQ(ToHex(peer.Request(0)), "00000000");
  EXPECT_EQ(client.GetResponse().getLength(), 0);
  EXPECT_EQ(client.GetErrorTrace().getLength(), 0);
}

// The second attempt runs on a fresh socket, so a refused first address does
// not spoil the retry; its line stays in the trace.
TEST(SocketClient, SecondAttemptUsesAFreshSocket) {
  const int refused = RefusingPort();
  PeerProcess peer({"read frame:41"});
  CSocketClient client;
  // The first address points at the refusing port; only the second, localhost, reaches the peer.
  ASSERT_EQ(client.Connect(Text("127.0.0.1"), refused, Text("localhost"), peer.port()), 0);
  EXPECT_EQ(Str(client.GetErrorTrace()), "CSocketClient::SocketConnect - connect fail(155)\r\n[127.0.0.1:" +
                                             std::to_string(refused) + "][Connection refused] - connect fail");
  ASSERT_EQ(client.Send(ByteString("abc")), 0);
  EXPECT_EQ(ToHex(peer.Request(0)), "00000003616263");
  EXPECT_EQ(Str(client.GetResponse()), "A");
}

TEST(SocketClient, WritingToAClosedSocketFailsWithoutASignal) {
  CSocketClient client;
  client.CloseSocket();
  // With no open socket, Write reports 152 and the trace carries the system's error text.
  EXPECT_EQ(client.Write(ByteString("abc")), 152);
  EXPECT_EQ(Str(client.GetErrorTrace()), "CSocketClient::Write - send fail(152)\r\nBad file descriptor");
  EXPECT_EQ(client.Recv(), 150);
}

// A caller that holds many descriptors gets a socket numbered above 1024,
// the size of a select() descriptor set: every wait must still work on it.
TEST(SocketClient, SocketNumberAbove1024) {
  constexpr int kHigh = 1500;
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  ASSERT_GT(old.rlim_max, static_cast<rlim_t>(kHigh)) << "the hard descriptor limit is too low for this test";
  rlimit raised = old;
  // The soft limit must exceed 1500 for descriptor 1500 to be obtainable; it is raised to 1501
  // only when not already higher.
  if (raised.rlim_cur <= static_cast<rlim_t>(kHigh)) raised.rlim_cur = kHigh + 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);

  // The 300 ms sleep makes the client wait for the answer, so that wait runs on the high
  // descriptor.
  PeerProcess peer({"read sleep:300 frame:41"});
  {
    CSocketClient client(5);
    int& socket = client.GetSocket();
    // GetSocket hands back a reference, so the test swaps in a duplicate numbered 1500 or above
    // and closes the original.
    const int high = fcntl(socket, F_DUPFD_CLOEXEC, kHigh);
    ASSERT_GE(high, kHigh);
    close(socket);
    socket = high;
    ASSERT_EQ(client.Connect(Text("127.0.0.1"), peer.port(), Text("127.0.0.1"), peer.port()), 0)
        << Str(client.GetErrorTrace());
    // Connect must keep the descriptor it was given rather than open a new one.
    ASSERT_EQ(client.GetSocket(), high);
    ASSERT_EQ(client.Send(ByteString("abc")), 0) << Str(client.GetErrorTrace());
    EXPECT_EQ(ToHex(peer.Request(0)), "00000003616263");
    EXPECT_EQ(Str(client.GetResponse()), "A");
  }
  setrlimit(RLIMIT_NOFILE, &old);
}

TEST(SecureTunnel, ClosingTwiceKeepsTheResponse) {
  // The answer is a plain record: type 0x14, version 1, length 7, then inner length 3 and abc.
  PeerProcess peer({"read frame:14010000000700000003616263"});
  CSecureTunnel tunnel;
  ASSERT_EQ(tunnel.Connect(Text("127.0.0.1"), peer.port(), Text("127.0.0.1"), peer.port()), 0);
  ASSERT_EQ(tunnel.Request(ByteString("q")), 0);
  // The request has the same layout around q: frame length 11, record length 5, inner length 1.
  EXPECT_EQ(ToHex(peer.Request(0)), "0000000b" "14010000000500000001" "71");
  EXPECT_EQ(tunnel.Close(), 0);
  // A second Close also returns 0 and leaves the response readable.
  EXPECT_EQ(tunnel.Close(), 0);
  EXPECT_EQ(Str(tunnel.GetResponse()), "abc");
}

}  // namespace
