// The secured exchange: the tunnel in the client role against the scripted
// peer running the server role, the wire checked by openssl (cms -decrypt
// of the enveloped key material with the server's key, enc -d -des-ede3-cbc
// of the session secret and of the application data), and the refusals of
// untrusted servers, short records and handshake types out of turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ByteStringTestSupport.h"
#include "CLApplicationData.h"
#include "CLHandshake.h"
#include "CLSecureManager.h"
#include "CLVELDWrapper.h"
#include "CSecureTunnel.h"
#include "PeerProcess.h"
#include "TestSupport.h"

namespace {

using testing_support::Bytes;
using testing_support::ToHex;

std::string Fixture(const std::string& name) {
  return testing_support::TestSetting("SECURE_CHANNEL_FIXTURES") + "/" + name;
}

ByteString Load(const std::string& name) {
  const Bytes b = testing_support::ReadFile(Fixture(name));
  return ByteString(b.data(), static_cast<int>(b.size()));
}

using bytestring_tests::Str;

std::string Be32(size_t n) {
  char out[17];
  std::snprintf(out, sizeof out, "%08x", static_cast<unsigned>(n));
  return out;
}

// A handshake record of the type with the payload, as the record layout
// lays it out: type 22, version 1, body length, handshake type, payload
// length, payload.
std::string HandshakeHex(int type, const std::string& payloadHex) {
  const uint8_t t = static_cast<uint8_t>(type);
  const size_t n = payloadHex.size() / 2;
  return "1601" + Be32(n + 5) + ToHex(&t, 1) + Be32(n) + payloadHex;
}

const std::string kClientHelloFrame = "00000010" + HandshakeHex(1, "48656c6c6f");

// openssl with the input on its standard input; the output bytes.
std::string Openssl(const std::string& args, const std::string& input) {
  const auto run = testing_support::RunCommand("openssl " + args, input);
  EXPECT_EQ(run.exit_code, 0) << "openssl " << args;
  return run.output;
}

std::string DecryptDes3(const std::string& keyAndIv, const std::string& ciphertext) {
  const std::string hex = ToHex(reinterpret_cast<const uint8_t*>(keyAndIv.data()), keyAndIv.size());
  if (hex.size() != 64) return "";
  return Openssl("enc -d -des-ede3-cbc -K " + hex.substr(0, 48) + " -iv " + hex.substr(48), ciphertext);
}

// The payload of a kept record: after the 11-byte handshake head or the
// 10-byte application-data head.
std::string Payload(const std::string& folder, const std::string& name, size_t head) {
  const Bytes b = testing_support::ReadFile(folder + "/" + name);
  return b.size() < head ? "" : std::string(b.begin() + static_cast<long>(head), b.end());
}

TEST(SecureChannel, FullExchangeOverLoopbackReadsBackWithOpenssl) {
  const std::string folder = testing_support::ScratchDir("secure_exchange");
  PeerProcess peer({"secure:" + Fixture("server_cert.der") + "," + Fixture("server_key.der") + "," + folder});
  CSecureTunnel tunnel;
  tunnel.SetTrustAnchor(Load("ca_cert.der"));
  ASSERT_EQ(tunnel.Connect("127.0.0.1", peer.port(), "127.0.0.1", peer.port()), 0);
  ASSERT_EQ(tunnel.ProcessHandshake(), 0) << Str(tunnel.GetErrorTrace());
  const std::vector<std::string> requests = {"first request", "", std::string(40, 'x')};
  for (const std::string& request : requests) {
    ASSERT_EQ(tunnel.ProcessApplicationData(ByteString(request.data(), static_cast<int>(request.size()))), 0)
        << Str(tunnel.GetErrorTrace());
    EXPECT_EQ(Str(tunnel.GetResponse()), "answer:" + request);
  }
  tunnel.Close();
  EXPECT_EQ(tunnel.GetErrorTrace().getLength(), 0);

  // The wire, read by openssl alone: ClientHello, ServerHello with the
  // server's certificate, the key material enveloped to it, the session
  // secret under the key material, then the requests and answers.
  EXPECT_EQ("00000010" + ToHex(testing_support::ReadFile(folder + "/in-0.bin")), kClientHelloFrame);
  EXPECT_EQ(ToHex(testing_support::ReadFile(folder + "/out-0.bin")),
            HandshakeHex(2, ToHex(testing_support::ReadFile(Fixture("server_cert.der")))));
  const std::string keyMaterial = Openssl("cms -decrypt -inform DER -inkey " + Fixture("server.key") + " -recip " +
                                              Fixture("server.pem"),
                                          Payload(folder, "in-1.bin", 11));
  ASSERT_EQ(keyMaterial.size(), 32u);
  const std::string sealedSecret = Payload(folder, "out-1.bin", 11);
  EXPECT_EQ(sealedSecret.size(), 40u);
  EXPECT_EQ(testing_support::ReadFile(folder + "/out-1.bin").size(), 51u);
  const std::string secret = DecryptDes3(keyMaterial, sealedSecret);
  ASSERT_EQ(secret.size(), 32u);
  for (size_t i = 0; i < requests.size(); ++i) {
    const std::string k = std::to_string(i + 2);
    const std::string sealed = Payload(folder, "in-" + k + ".bin", 10);
    EXPECT_EQ(sealed.size(), 8 * (requests[i].size() / 8 + 1));
    EXPECT_EQ(DecryptDes3(secret, sealed), requests[i]);
    EXPECT_EQ(DecryptDes3(secret, Payload(folder, "out-" + k + ".bin", 10)), "answer:" + requests[i]);
  }
}

// Each row: how the peer answers the ClientHello (script actions), the
// trust anchor, the code and a text the trace must hold. No row may get a
// ClientKeyExchange out of the client: the peer keeps the last frame it
// read, and that must stay the ClientHello.
struct Refusal {
  const char* name;
  std::string answer;
  const char* anchor;  // fixture name, "" none
  int code;
  const char* traceHolds;
  const char* setting = "";  // a missing file the anchor setting names, "" unset
};

TEST(SecureChannel, RefusesUntrustedServersShortRecordsAndTypesOutOfTurn) {
  const std::string goodHello = HandshakeHex(2, ToHex(testing_support::ReadFile(Fixture("server_cert.der"))));
  const std::string rogueHello = HandshakeHex(2, ToHex(testing_support::ReadFile(Fixture("rogue_server_cert.der"))));
  const std::string keyExchange = HandshakeHex(4, std::string(80, '0'));
  const std::vector<Refusal> rows = {
      {"certificate of another CA under the same name", "frame:" + rogueHello, "ca_cert.der", 146,
       "the server certificate was not issued by the trust anchor"},
      {"no trust anchor configured", "frame:" + goodHello, "", 146, "no trust anchor is configured"},
      {"the setting names a file that does not read", "frame:" + goodHello, "", 146,
       "no trust anchor is configured", "missing_anchor.der"},
      {"anchor is the server certificate itself", "frame:" + goodHello, "server_cert.der", 146,
       "not issued by the trust anchor"},
      {"record of three bytes", "frame:160100", "ca_cert.der", 111, "Handshake record too short"},
      {"record of six bytes", "frame:16010000000a", "ca_cert.der", 111, "Handshake record too short"},
      {"payload length past the end", "frame:" + goodHello.substr(0, goodHello.size() - 2), "ca_cert.der", 111,
       "CLHandshake::ParseHandshake"},
      {"ServerKeyExchange first", "frame:" + keyExchange, "ca_cert.der", 148, "Handshake Type out of order"},
      {"the client's own ClientHello", "frame:" + HandshakeHex(1, "48656c6c6f"), "ca_cert.der", 148,
       "Handshake Type out of order"},
      {"a ClientKeyExchange", "frame:" + HandshakeHex(3, "3000"), "ca_cert.der", 148, "Handshake Type out of order"},
      {"type 5", "frame:" + HandshakeHex(5, ""), "ca_cert.der", 148, "Unknown Handshake Type...(148)"},
      {"type 0", "frame:" + HandshakeHex(0, ""), "ca_cert.der", 148, "Unknown Handshake Type...(148)"},
      {"an alert", "frame:1501000000090000000564656e6965", "ca_cert.der", 180, "Alert Message from Server.(180)"},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    PeerProcess peer({"read " + row.answer + " read"});
    CSecureTunnel tunnel;
    ::unsetenv("TRUSTLINE_CVA_TRUST_ANCHOR");
    if (*row.setting) {
      const std::string missing = testing_support::ScratchDir("secure_missing_anchor") + "/" + row.setting;
      ::setenv("TRUSTLINE_CVA_TRUST_ANCHOR", missing.c_str(), 1);
    }
    if (*row.anchor) tunnel.SetTrustAnchor(Load(row.anchor));
    ASSERT_EQ(tunnel.Connect("127.0.0.1", peer.port(), "127.0.0.1", peer.port()), 0);
    EXPECT_EQ(tunnel.ProcessHandshake(), row.code);
    const std::string trace = Str(tunnel.GetErrorTrace());
    EXPECT_NE(trace.find(row.traceHolds), std::string::npos) << trace;
    tunnel.Close();
    EXPECT_EQ(ToHex(peer.Request(0)), kClientHelloFrame);
  }
  ::unsetenv("TRUSTLINE_CVA_TRUST_ANCHOR");
}

// openssl agrees with the anchor rows: the rogue certificate does not verify
// under the CA, the real one does.
TEST(SecureChannel, OpensslAgreesWhichServerTheAnchorVouchesFor) {
  const std::string ca = " -CAfile " + Fixture("ca.pem") + " ";
  EXPECT_EQ(testing_support::RunCommand("openssl verify" + ca + Fixture("server.pem")).exit_code, 0);
  EXPECT_NE(testing_support::RunCommand("openssl verify" + ca + Fixture("rogue_server.pem")).exit_code, 0);
}

// The anchor also comes from the setting when the caller gives none.
TEST(SecureChannel, TrustAnchorFromTheSetting) {
  const std::string folder = testing_support::ScratchDir("secure_setting");
  PeerProcess peer({"secure:" + Fixture("server_cert.der") + "," + Fixture("server_key.der") + "," + folder});
  ::setenv("TRUSTLINE_CVA_TRUST_ANCHOR", Fixture("ca_cert.der").c_str(), 1);
  CSecureTunnel tunnel;
  ASSERT_EQ(tunnel.Connect("127.0.0.1", peer.port(), "127.0.0.1", peer.port()), 0);
  EXPECT_EQ(tunnel.ProcessHandshake(), 0) << Str(tunnel.GetErrorTrace());
  ::unsetenv("TRUSTLINE_CVA_TRUST_ANCHOR");
}

// Key material under 32 bytes, enveloped to the server, is refused and
// leaves the server without any.
TEST(SecureChannel, ServerRefusesKeyMaterialUnder32Bytes) {
  const ByteString cert = Load("server_cert.der");
  const ByteString key = Load("server_key.der");
  int send = -1;
  CLSecureManager fresh(&cert, &key);
  ASSERT_EQ(fresh.ProcessHandshake(ByteString(testing_support::FromHex(HandshakeHex(1, "")).data(), 11), &send), 0);
  CLVELDWrapper envelopes;
  ByteString envelope;
  ASSERT_EQ(envelopes.EnvelopData(cert, ByteString(std::string(16, 'k').c_str()), envelope), 0);
  CLHandshake shortMaterial;
  ASSERT_EQ(shortMaterial.MakeHandshake(1, 3, envelope), 0);
  EXPECT_EQ(fresh.ProcessHandshake(shortMaterial.GetRecord(), &send), 147);
  EXPECT_EQ(fresh.GetKeyMaterial().getLength(), 0);
}

// The record layer's two roles handed records directly: a session secret
// that is short or empty is refused, each role refuses the other's records
// after its turn, and a cleared manager keeps no key.
TEST(SecureChannel, ManagersRefuseShortSecretsAndRecordsAfterTheirTurn) {
  const ByteString cert = Load("server_cert.der");
  const ByteString key = Load("server_key.der");
  CLSecureManager client;
  client.SetTrustAnchor(Load("ca_cert.der"));
  CLSecureManager server(&cert, &key);
  int send = -1;
  ASSERT_EQ(client.MakeClientHello(), 0);
  ASSERT_EQ(server.ProcessHandshake(client.GetOutput(), &send), 0);
  EXPECT_EQ(send, 1);
  const ByteString serverHello = server.GetOutput();
  ASSERT_EQ(client.ProcessHandshake(serverHello, &send), 0);
  ASSERT_EQ(server.ProcessHandshake(client.GetOutput(), &send), 0);
  EXPECT_EQ(send, 0);
  EXPECT_EQ(Str(server.GetKeyMaterial()), Str(client.GetKeyMaterial()));

  // A second ClientKeyExchange or ClientHello to a server past its turn.
  send = 7;
  EXPECT_EQ(server.ProcessHandshake(client.GetOutput(), &send), 148);
  EXPECT_EQ(send, 7);

  // Sixteen bytes of secret sealed under the key material.
  CLVELDWrapper wrapper;
  ByteString km = client.GetKeyMaterial(), k, iv, sealed;
  CLErrorBase::CopyBytes(0, 24, km, k);
  CLErrorBase::CopyBytes(24, 8, km, iv);
  ASSERT_EQ(wrapper.Encrypt(k, iv, ByteString(std::string(16, 's').c_str()), sealed), 0);
  CLHandshake shortSecret;
  ASSERT_EQ(shortSecret.MakeHandshake(1, 4, sealed), 0);
  EXPECT_EQ(client.ProcessHandshake(shortSecret.GetRecord(), &send), 147);
  EXPECT_EQ(client.GetSessionKey().getLength(), 0);
  EXPECT_NE(Str(client.GetErrorTrace()).find("CLSecureManager::ProcessHandshake - ParseServerKeyExchange(147)\r\n"
                                             "CLSecureManager::ParseServerKeyExchange - session secret too short(147)"),
            std::string::npos);

  // An empty secret: no padded encryption ends empty, so it is refused as
  // a bad pad is, by the decryption.
  CLHandshake emptySecret;
  ASSERT_EQ(emptySecret.MakeHandshake(1, 4, ByteString()), 0);
  EXPECT_EQ(client.ProcessHandshake(emptySecret.GetRecord(), &send), 25);
  EXPECT_EQ(client.GetSessionKey().getLength(), 0);
  EXPECT_NE(Str(client.GetErrorTrace()).find("Final stage; Invalid encrypted data.(3114)"), std::string::npos)
      << Str(client.GetErrorTrace());

  // The right one completes; a ServerHello after it is out of turn.
  ASSERT_EQ(client.ProcessHandshake(server.GetOutput(), &send), 0);
  EXPECT_EQ(send, 0);
  EXPECT_EQ(client.GetSessionKey().getLength(), 24);
  EXPECT_EQ(Str(client.GetSessionKey()), Str(server.GetSessionKey()));
  EXPECT_EQ(Str(client.GetIV()), Str(server.GetIV()));
  EXPECT_EQ(client.ProcessHandshake(serverHello, &send), 148);

  // Both directions of application data; the same payload gives the same
  // record, since each record starts again from the one IV.
  ASSERT_EQ(server.MakeApplicationData("ping"), 0);
  const ByteString record = server.GetOutput();
  ASSERT_EQ(server.MakeApplicationData("ping"), 0);
  EXPECT_EQ(ToHex(server.GetOutput().getBytes(), 18), ToHex(record.getBytes(), 18));
  ASSERT_EQ(client.ParseApplicationData(record), 0);
  EXPECT_EQ(Str(client.GetOutput()), "ping");
  ASSERT_EQ(client.MakeApplicationData("pong"), 0);
  ASSERT_EQ(server.ParseApplicationData(client.GetOutput()), 0);
  EXPECT_EQ(Str(server.GetOutput()), "pong");
  // A record with no ciphertext at all is refused as a bad pad is, and
  // leaves the last payload in place.
  CLApplicationData emptyBody;
  ASSERT_EQ(emptyBody.MakeApplicationData(1, ByteString()), 0);
  EXPECT_EQ(server.ParseApplicationData(emptyBody.GetRecord()), 25);
  EXPECT_NE(Str(server.GetErrorTrace()).find("Final stage; Invalid encrypted data.(3114)"), std::string::npos)
      << Str(server.GetErrorTrace());
  EXPECT_EQ(Str(server.GetOutput()), "pong");

  client.ClearAll();
  EXPECT_EQ(client.GetSessionKey().getLength() + client.GetIV().getLength() + client.GetKeyMaterial().getLength(), 0);
  EXPECT_EQ(client.ParseApplicationData(record), 25);
}

}  // namespace
