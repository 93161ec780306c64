// The CVA_ exports of libTrustline.so, loaded with dlopen and called with C
// linkage, against the scripted validation server over loopback.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "PeerFrames.h"
#include "PeerProcess.h"
#include "TestSupport.h"

namespace {

using testing_support::Bytes;
using testing_support::Cp949;
using testing_support::FromHex;
using testing_support::Python;
using testing_support::RunCommand;
using testing_support::ToHex;

// Pointer types for the seven exports. dlsym carries no type information, so each signature here
// is what the calls assume the library exports.
struct Api {
  int (*initialize)(void**, const char*, int, const char*);
  int (*release)(void*);
  int (*verify)(void*, const char*, const unsigned char*, int);
  int (*registerCert)(void*, const unsigned char*, int);
  int (*generalMsg)(void*, char*, int*);
  int (*detailMsg)(void*, char*, int*);
  int (*freeItem)(void**);
};

// F is the function-pointer type itself. The ASSERT_NE leaves only Bind, not SetUp, so a missing
// export is recorded and the remaining binds are still attempted.
template <typename F>
void Bind(void* lib, const char* name, F* out) {
  *out = reinterpret_cast<F>(dlsym(lib, name));
  ASSERT_NE(*out, nullptr) << name << " is not exported";
}

// One line of a detail message: for example, Line("CSocketClient::Recv", "recv fail", 150) gives
// "CSocketClient::Recv - recv fail(150)" followed by CR LF.
std::string Line(const std::string& location, const std::string& step, int code) {
  return location + " - " + step + "(" + std::to_string(code) + ")\r\n";
}

class CvaExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // A malformed answer is dumped into the working folder: one per test.
    dir_ = testing_support::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The dump-file checks use the relative name wrongRoamingMessage.txt, so they depend on this
    // chdir into the test's own folder.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than
    // at the first call. The library is loaded afresh for each test and closed in TearDown.
    lib_ = dlopen((testing_support::BinDir() + "/libTrustline.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    Bind(lib_, "CVA_Initialize", &api_.initialize);
    Bind(lib_, "CVA_Release", &api_.release);
    Bind(lib_, "CVA_Verify", &api_.verify);
    Bind(lib_, "CVA_RegisterCert", &api_.registerCert);
    Bind(lib_, "CVA_GetGeneralErrorMsg", &api_.generalMsg);
    Bind(lib_, "CVA_GetDetailErrorMsg", &api_.detailMsg);
    Bind(lib_, "CVA_FreeItem", &api_.freeItem);
    // The variable is process-wide. It is cleared here so that a value set by an earlier test does
    // not carry over; tests that need a time-out set it themselves.
    unsetenv("TRUSTLINE_CVA_IO_TIMEOUT");
  }
  void TearDown() override {
    if (lib_) dlclose(lib_);
  }

  // Two-call protocol. A probe with a null buffer returns 0 only when the message is empty;
  // otherwise the second call fills a 64 KiB buffer and sets length to the bytes written. No
  // terminator is written, so the string is built from length.
  std::string Message(void* handle, bool detail) {
    int length = 0;
    const int probe = (detail ? api_.detailMsg : api_.generalMsg)(handle, nullptr, &length);
    if (probe == 0) return "";  // empty message
    std::vector<char> buffer(1 << 16);
    length = static_cast<int>(buffer.size());
    EXPECT_EQ((detail ? api_.detailMsg : api_.generalMsg)(handle, buffer.data(), &length), 0);
    return std::string(buffer.data(), static_cast<size_t>(length));
  }

  std::string dir_;
  void* lib_ = nullptr;
  // Value-initialized, so every pointer is null until Bind fills it.
  Api api_{};
};

// Appears as aabb in the expected frames below.
const unsigned char kCert[] = {0xAA, 0xBB};

// The worked example on the wire: the request frame the peer captured, and
// the success answer of 34 bytes giving 0.
TEST_F(CvaExports, VerifySendsTheWorkedExampleFrame) {
  // Answer traced: record 1401, length 0x18 = 24 (the 4-byte payload length plus 0x14 = 20 payload
  // bytes). The payload is 6a, 00, a zero one-byte-length id and a zero four-byte-length id, then
  // a 9-byte item list with count 1 and the one-byte item 30. This is the layout kPackPlain builds
  // with '>BBII'.
  PeerProcess peer({"read frame:1401" "00000018" "00000014" "6a00" "00" "00000000" "00000009" "00000001"
                    "00000001" "30"});
  void* h = nullptr;
  ASSERT_EQ(api_.initialize(&h, "127.0.0.1", peer.port(), "x"), 0);
  // Expected request traced: 0x26 = 38 bytes follow the prefix. Record 1401 has length 0x20 = 32,
  // which is 4 plus the 0x1c = 28-byte payload. The payload holds 6a, 00, the service id 78 with a
  // one-byte length and again with a four-byte length, then a 0x0f = 15-byte item list: count 2,
  // item 31 and item aabb.
  EXPECT_EQ(api_.verify(h, "1", kCert, 2), 0);
  EXPECT_EQ(ToHex(peer.Request(0)),
            "00000026" "140100000020" "0000001c" "6a000178" "0000000178" "0000000f"
            "00000002" "0000000131" "00000002aabb");
  EXPECT_EQ(Message(h, false), "");
  EXPECT_EQ(Message(h, true), "");
  EXPECT_EQ(api_.release(h), 0);
}

// Type 106 is 0x6a, the byte the worked frame starts its payload with; registration sends 107 with
// the certificate as its only item.
TEST_F(CvaExports, RegisterAndNullDataFrames) {
  // The same success answer serves each of the three requests. Request(i) is the i-th one the peer
  // captured.
  const std::string ok = Answer(0, Items({"0"}));
  PeerProcess peer({"read frame:" + ok, "read frame:" + ok, "read frame:" + ok});
  void* h = nullptr;
  ASSERT_EQ(api_.initialize(&h, "localhost", peer.port(), "svc"), 0);
  EXPECT_EQ(api_.registerCert(h, kCert, 2), 0);
  EXPECT_EQ(ToHex(peer.Request(0)), RequestFrame(107, "svc", ItemsOfHex({"aabb"})));
  EXPECT_EQ(api_.verify(h, nullptr, kCert, 2), 0);
  EXPECT_EQ(ToHex(peer.Request(1)), RequestFrame(106, "svc", ItemsOfHex({"", "aabb"})));
  EXPECT_EQ(api_.verify(h, "20240101", kCert, -5), 0);  // negative length: empty certificate
  EXPECT_EQ(ToHex(peer.Request(2)), RequestFrame(106, "svc", ItemsOfHex({HexOf("20240101"), ""})));
  api_.release(h);
}

// A plain record around any payload, for roaming answers that lie.
const char kPackPlain[] = R"(
import struct, sys
payload = bytes.fromhex(sys.argv[1])
print((struct.pack('>BBII', 20, 1, len(payload) + 4, len(payload)) + payload).hex())
)";

// The detail message stacks one line per layer, outermost first; these helpers build the common
// layers.
std::string Top(int code) { return Line("CCVAClientAPI::API_Verify", "ProcessMessage", code); }
std::string Pm(const std::string& step, int code) { return Line("CCVAClientAPI::ProcessMessage", step, code); }
std::string Tunnel(const std::string& step, int code) {
  return Line("CSecureTunnel::ProcessPlainData", step, code);
}
// The lines down to the tunnel when the exchange itself failed.
std::string RequestChain(int code, const std::string& below) {
  return Top(code) + Pm("secureTunnel.Request", code) + below;
}
// For example, RecvChain(150, X) is Top(150), Pm("secureTunnel.Request", 150),
// Tunnel("m_pSocketClient->Send fail", 150), Line("CSocketClient::Send", "Recv", 150), then X. A
// receive failure is therefore reported under the tunnel's send step.
std::string RecvChain(int code, const std::string& innermost) {
  return RequestChain(code, Tunnel("m_pSocketClient->Send fail", code) + Line("CSocketClient::Send", "Recv", code) +
                                innermost);
}

// One table of answer scripts and what a caller then sees.
TEST_F(CvaExports, AnswersGiveCodesAndMessages) {
  // Exports return their texts as CP949 bytes, so expected texts are converted with iconv rather
  // than compared as UTF-8.
  const std::string general = Cp949("검증데이터 요청에 실패하였습니다.");
  const std::string plainText = Cp949("Plain Message 길이가 잘못 되어 있습니다.");
  // Three layers for a malformed plain record, each carrying code 130; the innermost line's step
  // is the CP949 text.
  const std::string badPlain = Tunnel("m_pSecureManager->ParsePlain", 130) +
                               Line("CLSecureManager::ParsePlain", "plain.ParsePlain", 130) +
                               Line("CLPlain::ParsePlain", plainText, 130);
  const std::string serverText = Cp949("인증서가 폐지되었습니다.");
  const std::string success = Answer(0, Items({"0"}));
  // The worked answer's payload with one extra 00. kPackPlain gives it correct record lengths, so
  // only the roaming layer sees the surplus, returns 191 and dumps exactly these bytes.
  const std::string longRoaming = "6a0000" "00000000" "00000009" "000000010000000130" "00";
  // Count 0, a 3-byte body too short for the 4-byte count, and count 0xFFFFFFFF all end here.
  // Pm("", 301) gives a line with an empty step, and the text follows with no CR LF.
  const std::string noCount = Top(301) + Pm("", 301) + "item count is zero!!";
  // Leading blanks and a sign are accepted ("\t +0" gives 0). Any trailing character, a trailing
  // blank included, is rejected, as are an empty item, a lone sign and 4294967296 = 2^32. Item 0
  // with length 5 but only one byte left is also rejected.
  const std::string noNumber = Top(301) + Pm("", 301) + "result code is not a number!!";

  // Each case runs against a new peer, and code is what verify returns.
  struct Case {
    const char* name;
    std::string script;  // what the peer does on the one connection
    int timeout;         // seconds; 0: the default
    int code;
    std::string detail;
    std::string dump;    // hex of the dump file; empty: none written
  };
  // Frame-level numbers: 000186a0 announces 100000 bytes but 70000 arrive, giving 150. 01000001 =
  // 16777217, one past 16 MiB, gives 151. 0000 then 001e = 30 arrive 100 ms apart and still form
  // one length field.
  const std::vector<Case> cases = {
      {"success", "read frame:" + success, 0, 0, "", ""},
      {"success with a sign and blanks", "read frame:" + Answer(0, Items({"\t +0"})), 0, 0, "", ""},
      {"server code 9000 with its text", "read frame:" + Answer(0, Items({"9000", serverText})), 0, 9000,
       Top(9000) + serverText, ""},
      {"negative server code", "read frame:" + Answer(0, Items({" -12", "neg"})), 0, -12, Top(-12) + "neg", ""},
      {"server code with trailing letters", "read frame:" + Answer(0, Items({" -12x", "neg"})), 0, 301, noNumber, ""},
      {"zero with trailing letters", "read frame:" + Answer(0, Items({"0abc"})), 0, 301, noNumber, ""},
      {"zero with a trailing blank", "read frame:" + Answer(0, Items({"0 "})), 0, 301, noNumber, ""},
      {"server code without a text", "read frame:" + Answer(0, Items({"77"})), 0, 77, Top(77), ""},
      {"result byte 7", "read frame:" + Answer(7, Items({"oops"})), 0, 7,
       Top(7) + Pm("Roaming Message Result Fail", 7) + "oops", ""},
      {"result byte 1 without a body", "read frame:" + Answer(1, ""), 0, 1,
       Top(1) + Pm("Roaming Message Result Fail", 1), ""},
      {"count 0", "read frame:" + Answer(0, "00000000"), 0, 301, noCount, ""},
      {"body of 3 bytes", "read frame:" + Answer(0, "000000"), 0, 301, noCount, ""},
      {"count 0xFFFFFFFF", "read frame:" + Answer(0, "ffffffff"), 0, 301, noCount, ""},
      {"item 0 of letters only", "read frame:" + Answer(0, Items({"abc"})), 0, 301, noNumber, ""},
      {"item 0 empty", "read frame:" + Answer(0, Items({""})), 0, 301, noNumber, ""},
      {"item 0 a sign alone", "read frame:" + Answer(0, Items({"-"})), 0, 301, noNumber, ""},
      {"item 0 beyond 32 bits", "read frame:" + Answer(0, Items({"4294967296"})), 0, 301, noNumber, ""},
      {"item 0 running past the body", "read frame:" + Answer(0, "000000010000000530"), 0, 301, noNumber, ""},
      {"alert with a text", "read frame:1501" "0000000a" "00000006" + HexOf("denied"), 0, 180,
       RequestChain(180, Tunnel("Alert Message from Server.", 180) + "denied"), ""},
      {"malformed alert", "read frame:1501", 0, 180,
       RequestChain(180, Tunnel("Alert Message from Server.", 180) +
                             Line("CLSecureManager::ParseAlert", "alert.ParseAlert", 120) +
                             Line("CLAlert::ParseAlert", Cp949("Alert Message 길이가 잘못 되어 있습니다."), 120)),
       ""},
      {"plain payload one byte short", "read frame:1401000000060000000330", 0, 130, RequestChain(130, badPlain), ""},
      {"empty frame", "read frame:", 0, 130, RequestChain(130, badPlain), ""},
      {"roaming answer with a byte too many", "read frame:" + Python(kPackPlain, {longRoaming}), 0, 191,
       Top(191) + Pm("roamingMessage.ParseRoamingMessage", 191) +
           Line("CLRoamingMessage::ParseRoamingMessage", Cp949("로밍 메시지 길이가 잘못 되어 있습니다."), 191),
       longRoaming},
      {"frame cut short", "read raw:0000000a14010000", 0, 150,
       RecvChain(150, Line("CSocketClient::Recv", "recv fail", 150)), ""},
      {"long frame cut short past the first 64 KB", "read raw:000186a0" + std::string(2 * 70000, 'a'), 0, 150,
       RecvChain(150, Line("CSocketClient::Recv", "recv fail", 150)), ""},
      {"length field cut short", "read raw:0000", 0, 150,
       RecvChain(150, Line("CSocketClient::Recv", "recv fail", 150)), ""},
      {"length field in two pieces", "read raw:0000 sleep:100 raw:001e sleep:50 raw:" + success, 0, 0, "", ""},
      {"announced length above 16 MiB", "read raw:01000001", 0, 151,
       RecvChain(151, Line("CSocketClient::Recv", "calloc fail", 151) +
                          "announced length 16777217 exceeds the limit of 16777216 bytes"),
       ""},
      {"server that never answers", "read hold", 1, 150,
       RecvChain(150, Line("CSocketClient::Recv", "recv fail", 150) + "Connection timed out"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case shares this test's folder, so a dump left by an earlier case would fail a later
    // "none written" check.
    std::filesystem::remove("wrongRoamingMessage.txt");
    PeerProcess peer({c.script});
    // Set or cleared for each case, so the 1-second limit of the never-answering case ends that
    // case and does not leak into the others.
    if (c.timeout)
      setenv("TRUSTLINE_CVA_IO_TIMEOUT", std::to_string(c.timeout).c_str(), 1);
    else
      unsetenv("TRUSTLINE_CVA_IO_TIMEOUT");
    void* h = nullptr;
    ASSERT_EQ(api_.initialize(&h, "127.0.0.1", peer.port(), "x"), 0);
    EXPECT_EQ(api_.verify(h, "1", kCert, 2), c.code);
    // The general message is the fixed CP949 text for any nonzero code and empty on success.
    EXPECT_EQ(Message(h, false), c.code ? general : "");
    EXPECT_EQ(Message(h, true), c.detail);
    if (c.dump.empty())
      EXPECT_FALSE(std::filesystem::exists("wrongRoamingMessage.txt"));
    else
      EXPECT_EQ(ToHex(testing_support::ReadFile("wrongRoamingMessage.txt")), c.dump);
    api_.release(h);
  }
}

// Failures before any answer: nothing listens, or the host does not resolve.
// Both attempts leave their lines, the second first.
TEST_F(CvaExports, ConnectionFailuresTraceBothAttempts) {
  // The same refused port is passed in every case; for the name cases, resolution fails before any
  // connection.
  const int refused = RefusingPort();
  // Each attempt's line appears twice because the helper appends the same attempt text after the
  // Connect lines.
  auto Connect = [](int code, const std::string& attempt) {
    return Top(code) + Pm("secureTunnel.Connect", code) +
           Line("CSecureTunnel::Connect", "m_pSocketClient->Connect", code) + attempt + attempt;
  };
  // Built at run time because the refused port is part of the text.
  const std::string refusedLine = Line("CSocketClient::SocketConnect", "connect fail", 155) + "[127.0.0.1:" +
                                  std::to_string(refused) + "][Connection refused] - connect fail";
  const std::string unknownLine = Line("CSocketClient::SocketConnect", "inet_addr fail", 154) + "INADDR_NONE";
  struct Case {
    const char* name;
    const char* host;
    int code;
    std::string detail;
  };
  const Case cases[] = {
      {"refused port", "127.0.0.1", 155, Connect(155, refusedLine)},
      {"unknown host name", "no-such-host.invalid", 154, Connect(154, unknownLine)},
      {"null host", nullptr, 154, Connect(154, unknownLine)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* h = nullptr;
    ASSERT_EQ(api_.initialize(&h, c.host, refused, "x"), 0);
    EXPECT_EQ(api_.verify(h, "1", kCert, 2), c.code);
    EXPECT_EQ(Message(h, true), c.detail);
    // Registration fails the same way. Its detail differs only in the first line's location, which
    // starts the string, so replacing at offset 0 is enough; the ProcessMessage lines stay shared.
    EXPECT_EQ(api_.registerCert(h, kCert, 2), c.code);
    std::string registerDetail = c.detail;
    registerDetail.replace(0, std::string("CCVAClientAPI::API_Verify").size(), "CCVAClientAPI::API_RegisterCert");
    EXPECT_EQ(Message(h, true), registerDetail);
    api_.release(h);
  }
}

// A peer that takes no bytes makes the send wait until the time-out; an
// identifier too long for its length byte never leaves the client.
TEST_F(CvaExports, SendTimeOutAndOverlongServiceId) {
  // 8 << 20 is 8 MiB, more than the socket buffers hold, so the send blocks against a peer that
  // reads nothing.
  const std::vector<unsigned char> bigCertificate(8 << 20, 0x5A);
  PeerProcess peer({"sleep:60000"});  // ended by the test when done
  setenv("TRUSTLINE_CVA_IO_TIMEOUT", "1", 1);
  void* h = nullptr;
  ASSERT_EQ(api_.initialize(&h, "127.0.0.1", peer.port(), "x"), 0);
  // With a 1-second time-out, the blocked send ends with 152.
  EXPECT_EQ(api_.verify(h, "1", bigCertificate.data(), static_cast<int>(bigCertificate.size())), 152);
  EXPECT_EQ(Message(h, true), RequestChain(152, Tunnel("m_pSocketClient->Send fail", 152) +
                                                    Line("CSocketClient::Send", "Send", 152) +
                                                    Line("CSocketClient::Write", "send fail", 152) +
                                                    "Connection timed out"));
  api_.release(h);

  // 256 bytes is one past the 255 a length byte can give. The detail has no Connect lines although
  // the port refuses, so the message fails to build before any connection is tried.
  const std::string id256(256, 's');
  ASSERT_EQ(api_.initialize(&h, "127.0.0.1", RefusingPort(), id256.c_str()), 0);
  EXPECT_EQ(api_.verify(h, "1", kCert, 2), 191);
  EXPECT_EQ(Message(h, true), Top(191) + Pm("roamingMessage.MakeRoamingMessage", 191) +
                                  Line("CLRoamingMessage::MakeRoamingMessage",
                                       Cp949("로밍 메시지 길이가 잘못 되어 있습니다."), 191) +
                                  "a field longer than 255 bytes does not fit its length byte");
  // A message that fails to build is not dumped.
  EXPECT_FALSE(std::filesystem::exists("wrongRoamingMessage.txt"));
  api_.release(h);
}

// TRUSTLINE_CVA_IO_TIMEOUT bounds the whole request, not each system call:
// a server that trickles its answer, one that reads the request a byte at a
// time and one whose accept queue is full all end the request within the
// time-out (a second of slack for a loaded machine).
TEST_F(CvaExports, OneDeadlineForTheWholeRequest) {
  constexpr int kTimeout = 2;
  const std::string timedOut = Line("CSocketClient::SocketConnect", "connect fail", 155) + "[127.0.0.1:";
  // More than the socket buffers hold, so that the send has to wait.
  const std::vector<unsigned char> bigCertificate(8 << 20, 0x5A);
  struct Case {
    const char* name;
    // Mode and arguments are passed to wait_peer.py after the interpreter and script path.
    std::vector<std::string> peer;  // wait_peer.py's mode and arguments
    const std::vector<unsigned char>* certificate;
    int code;
    std::string detail;  // with PORT for the peer's port
  };
  // Two attempts, so two lines, each holding PORT until the substitution below.
  const std::string connectLine = timedOut + "PORT][Connection timed out] - connect fail";
  const Case cases[] = {
      {"answer trickled a byte every 400 ms", {"trickle", "400", "12"}, nullptr, 150,
       RecvChain(150, Line("CSocketClient::Recv", "recv fail", 150))},
      {"request read a byte every 100 ms", {"slowread", "100"}, &bigCertificate, 152,
       RequestChain(152, Tunnel("m_pSocketClient->Send fail", 152) + Line("CSocketClient::Send", "Send", 152) +
                             Line("CSocketClient::Write", "send fail", 152) + "Connection timed out")},
      {"accept queue full", {"backlog"}, nullptr, 155,
       Top(155) + Pm("secureTunnel.Connect", 155) + Line("CSecureTunnel::Connect", "m_pSocketClient->Connect", 155) +
           connectLine + connectLine},
  };
  // Set once for all three cases.
  setenv("TRUSTLINE_CVA_IO_TIMEOUT", std::to_string(kTimeout).c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {testing_support::OraclePythonPath(), std::string(TRUSTLINE_TESTS_DIR) + "/wait_peer.py"};
    argv.insert(argv.end(), c.peer.begin(), c.peer.end());
    PeerProcess peer(PeerProcess::Command{argv});
    void* h = nullptr;
    ASSERT_EQ(api_.initialize(&h, "127.0.0.1", peer.port(), "x"), 0);
    const unsigned char* certificate = c.certificate ? c.certificate->data() : kCert;
    const int length = c.certificate ? static_cast<int>(c.certificate->size()) : 2;
    const auto Seconds = [&](void* handle) {
      const auto start = std::chrono::steady_clock::now();
      const int code = api_.verify(handle, "1", certificate, length);
      return std::make_pair(code, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    // Building a large request takes time of its own before the exchange
    // starts: measured against a port that refuses at once.
    void* refused = nullptr;
    ASSERT_EQ(api_.initialize(&refused, "127.0.0.1", RefusingPort(), "x"), 0);
    const double building = Seconds(refused).second;
    api_.release(refused);
    const auto [code, seconds] = Seconds(h);
    EXPECT_EQ(code, c.code);
    // The lower bound, allowing 50 ms, shows the call lasted about the full time-out rather than
    // failing early. Only the upper bound subtracts the building time.
    EXPECT_GE(seconds, kTimeout - 0.05);
    EXPECT_LT(seconds - building, kTimeout + 1.0);
    std::string detail = c.detail;
    // Each search restarts from the beginning; connectLine puts PORT into the detail twice, and
    // the replacement digits never contain PORT.
    for (size_t at = detail.find("PORT"); at != std::string::npos; at = detail.find("PORT"))
      detail.replace(at, 4, std::to_string(peer.port()));
    EXPECT_EQ(Message(h, true), detail);
    api_.release(h);
  }
}

// The argument checks and the message buffers.
TEST_F(CvaExports, ArgumentsAndMessageBuffers) {
  // A sentinel value: any write by a failed initialize would change it.
  void* h = reinterpret_cast<void*>(0x1);
  // Ports outside 1 to 65535 give 2000. 0x10050 is 65616, whose low 16 bits are 80, so a port cut
  // to 16 bits would become a valid one.
  for (int port : {0, -1, 65536, 0x10050}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(api_.initialize(&h, "127.0.0.1", port, "x"), 2000);
    EXPECT_EQ(h, reinterpret_cast<void*>(0x1));  // untouched
  }
  // A null handle or a null out pointer gives the argument code 2000.
  EXPECT_EQ(api_.initialize(nullptr, "127.0.0.1", 80, "x"), 2000);
  EXPECT_EQ(api_.release(nullptr), 2000);
  EXPECT_EQ(api_.verify(nullptr, "1", kCert, 2), 2000);
  EXPECT_EQ(api_.registerCert(nullptr, kCert, 2), 2000);
  int length = 10;
  char buffer[64];
  EXPECT_EQ(api_.generalMsg(nullptr, buffer, &length), 2000);
  EXPECT_EQ(api_.detailMsg(nullptr, buffer, &length), 2000);

  // The block comes from malloc. After the first call the pointer is null, and calling again on
  // it, or passing a null pointer-to-pointer, still returns 0.
  void* block = std::malloc(16);
  EXPECT_EQ(api_.freeItem(&block), 0);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(api_.freeItem(&block), 0);
  EXPECT_EQ(api_.freeItem(nullptr), 0);

  // A failed request, then a null certificate: the messages stay.
  const std::string general = Cp949("검증데이터 요청에 실패하였습니다.");
  PeerProcess peer({"read frame:" + Answer(0, Items({"9000", "expired"})), "read frame:" + Answer(0, Items({"0"}))});
  ASSERT_EQ(api_.initialize(&h, "127.0.0.1", peer.port(), "x"), 0);
  ASSERT_EQ(api_.verify(h, "1", kCert, 2), 9000);
  const std::string detail = Top(9000) + "expired";
  // Null certificates are refused with 2000, and the detail from the 9000 failure stays in place.
  EXPECT_EQ(api_.verify(h, "1", nullptr, 2), 2000);
  EXPECT_EQ(api_.registerCert(h, nullptr, 2), 2000);
  EXPECT_EQ(Message(h, true), detail);

  const int size = static_cast<int>(detail.size());
  // Eight spare '#' bytes reveal any write past the message or a terminator.
  std::vector<char> out(detail.size() + 8, '#');
  length = size - 1;
  // One byte short gives 2000 and leaves both length and the buffer untouched.
  EXPECT_EQ(api_.detailMsg(h, out.data(), &length), 2000);
  EXPECT_EQ(length, size - 1);
  EXPECT_EQ(out[0], '#');
  length = size;
  EXPECT_EQ(api_.detailMsg(h, out.data(), &length), 0);
  EXPECT_EQ(length, size);
  EXPECT_EQ(std::string(out.data(), detail.size()), detail);
  EXPECT_EQ(out[detail.size()], '#');  // no terminator written
  length = size;
  // A null buffer gives 2000 while a message exists, even with enough length; Message relies on
  // this to tell empty from non-empty.
  EXPECT_EQ(api_.detailMsg(h, nullptr, &length), 2000);
  EXPECT_EQ(api_.detailMsg(h, out.data(), nullptr), 2000);

  // A later success empties the detail message but keeps the general one.
  ASSERT_EQ(api_.verify(h, "1", kCert, 2), 0);
  EXPECT_EQ(Message(h, false), general);
  // The detail is now empty: the null-buffer probe returns 0 and reports length 0.
  length = 0;
  EXPECT_EQ(api_.detailMsg(h, nullptr, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(api_.release(h), 0);
}

}  // namespace
