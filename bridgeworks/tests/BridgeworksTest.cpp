// libBridgeworks.so through its exports: what it imports (readelf), the
// forwards (through the toolkit stand-in's record of calls), its own error
// text, the corrected generation times (Python's datetime) and the fallback to
// the scripted validation server over loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

#include "Bridgeworks.h"
#include "Dialog.h"
#include "PeerFrames.h"
#include "PeerProcess.h"
#include "ToolkitTestSupport.h"

namespace {

using namespace toolkit_testing;
using testing_support::BinDir;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::ToHex;



// The toolkit functions the shim must import by name, listed without their WQTK_ prefix, which the
// test adds when searching.
const char* const kForwarded[] = {
    "API_Finish",        "API_GetErrInfo",         "API_Init",
    "API_SetConfFile",   "BASE64_Decode",          "BINSTR_Create",
    "BINSTR_Delete",     "BINSTR_SetData",         "CERT_AddTrustedCert",
    "CERT_GetAIA",       "CERT_GetAuthKeyID",      "CERT_GetCRLDP",
    "CERT_GetCertPolicy_PolicyID", "CERT_GetIssuerName", "CERT_GetKeyUsage",
    "CERT_GetPubKey",    "CERT_GetSerialNum",      "CERT_GetSignature",
    "CERT_GetSignatureAlgorithm", "CERT_GetSubKeyID", "CERT_GetSubjectName",
    "CERT_GetValidity",  "CERT_GetVersion",        "CERT_Load",
    "CERT_Unload",       "CERT_Verify",            "MEDIA_DISK_ReadFile",
    "TSP_GetTokenInfo",  "TSP_VerifyToken",        "WQAP_GetDataByURL",
};

// What the library exports, Exports.Bridgeworks checks against Bridgeworks.exports.
TEST(BridgeworksLibrary, ImportsToolkitAndValidationClient) {
  const std::string lib = ShellQuote(BinDir() + "/libBridgeworks.so");
  // The NEEDED entries, one library name a line, taken from between the brackets of readelf's
  // "Shared library" lines.
  const std::string needed = Shell("readelf -d " + lib + " | sed -n 's/.*Shared library: \\[\\(.*\\)\\]/\\1/p'");
  // Both dependencies are bound at load time: the toolkit for the forwards, and the validation
  // client for the server fallback.
  EXPECT_NE(needed.find("libWQCToolkitV30.so"), std::string::npos) << needed;
  EXPECT_NE(needed.find("libTrustline.so"), std::string::npos) << needed;
  // One name a line, each between newlines: Shell drops the last one.
  const std::string imports = "\n" + Shell("readelf -W --dyn-syms " + lib + " | awk '$7 == \"UND\" { print $8 }'") + "\n";
  // Each name is matched between newlines, so a longer symbol that merely begins with the same
  // text cannot satisfy the check.
  for (const char* f : kForwarded) EXPECT_NE(imports.find(std::string("\nWQTK_") + f + "\n"), std::string::npos) << f;
  // The validation client's entry points are matched as plain substrings of the import list.
  for (const char* f : {"CVA_Initialize", "CVA_Verify", "CVA_GetDetailErrorMsg", "CVA_Release"})
    EXPECT_NE(imports.find(f), std::string::npos) << f;
  // There is no dlopen import, so neither library is opened by hand at run time.
  EXPECT_EQ(imports.find("dlopen"), std::string::npos);
}

class Shim : public ::testing::Test {
 protected:
  // Init through the shim also empties the own error text, so every test starts with GetErrInfo
  // answered by the toolkit.
  void SetUp() override {
    ASSERT_EQ(NEW_WQTK_API_Init(&handle_, nullptr), 0);
    Bin root(ReadPath(PkiPath("ca/root.der")));
    // The test root is trusted so that the toolkit's verification of the test certificates can
    // succeed.
    ASSERT_EQ(NEW_WQTK_CERT_AddTrustedCert(handle_, root.get()), 0);
  }
  void TearDown() override {
    if (handle_) NEW_WQTK_API_Finish(&handle_);
  }

  // Uses the loopback host and null intermediates, CRL and check time; only checks and policy vary
  // between callers.
  int SignVerify(BINSTR* cert, int port, const char* dateText, int checks = 0, const char* policy = nullptr) {
    return NEW_WQTK_CVA_SignVerify(handle_, "127.0.0.1", port, cert, checks, nullptr, nullptr, nullptr, policy,
                                   dateText);
  }

  // 4096 exceeds the own text's 1024 bytes, so the own text is never cut here; the 'X' fill shows
  // what GetErrInfo wrote.
  std::string OwnText(unsigned size = 4096) {
    std::vector<char> buffer(size + 1, 'X');
    const int r = NEW_WQTK_API_GetErrInfo(0, size, buffer.data());
    EXPECT_EQ(r, 0);
    return buffer.data();
  }

  WQTK_HANDLE handle_ = nullptr;
};

// Every forward calls the toolkit function of its name with the same
// arguments and gives its result: the toolkit's record of the call through
// the shim equals that of the direct call, and names the arguments given.
TEST_F(Shim, ForwardsPassArgumentsAndResultsThrough) {
  TraceFile trace;
  Bin cert(ReadPath(PkiPath("plain/npki_sign.der")));
  Bin token(ReadPath(ToolkitPath("tok/after_pivot.der")));
  Bin data(ReadPath(ToolkitPath("data.bin")));
  Bin out, out2, out3, out4, out5, out6, out7;
  // The certificate is loaded directly so that the CERT_Get cases read a certificate without going
  // through the shim.
  ASSERT_EQ(WQTK_CERT_Load(handle_, cert.get()), 0);
  const std::string confFile = testing_support::ScratchDir("conf") + "/toolkit.conf";
  testing_support::WriteFile(confFile, "[WQTK]\nURLTimeout=7\n");
  // The toolkit takes the machine's paths only.
  const std::string conf = testing_support::MachinePath(confFile);
  const std::string file = testing_support::MachinePath(ToolkitPath("data.bin"));
  const char* url = "ftp://127.0.0.1/";
  const char* at = "2030-01-01 00:00:00";
  const char* policy = "1.2.3";
  const char* base64 = "QUJD";
  const unsigned char bytes[] = {1, 2, 3};
  char notBefore[WQTK_VALIDITY_SIZE], notAfter[WQTK_VALIDITY_SIZE], genTime[WQTK_TIME_SIZE];
  char text[64];
  int version = 0;
  BINSTR scratch{};
  WQTK_HANDLE h = handle_;
  // Pointers appear in the record as text, so equal lines show that the shim passed the caller's
  // own pointers.
  const auto p = [](const void* ptr) { return PointerText(ptr); };
  const std::string hp = p(h);
  struct Case {
    const char* name;
    std::function<int(bool shim)> call;
    std::string args;  // the record's arguments
  };
// Picks the NEW_ export or the toolkit function of the same name, so each case runs one expression
// both ways.
#define BOTH(f) (shim ? NEW_##f : f)
  // Order matters: scratch is created, filled and deleted in turn, and CERT_Unload is followed by
  // CERT_Load so the getters after it still find a certificate.
  const std::vector<Case> cases = {
      {"BINSTR_Create", [&](bool shim) { return BOTH(WQTK_BINSTR_Create)(&scratch); }, p(&scratch)},
      {"BINSTR_SetData", [&](bool shim) { return BOTH(WQTK_BINSTR_SetData)(&scratch, bytes, 3); },
       p(&scratch) + "|" + p(bytes) + "|3"},
      {"BINSTR_Delete", [&](bool shim) { return BOTH(WQTK_BINSTR_Delete)(&scratch); }, p(&scratch)},
      {"MEDIA_DISK_ReadFile", [&](bool shim) { return BOTH(WQTK_MEDIA_DISK_ReadFile)(file.c_str(), out.get()); },
       p(file.c_str()) + "|" + p(out.get())},
      {"TSP_VerifyToken", [&](bool shim) { return BOTH(WQTK_TSP_VerifyToken)(h, token.get(), data.get(), nullptr); },
       hp + "|" + p(token.get()) + "|" + p(data.get()) + "|0"},
      {"WQAP_GetDataByURL", [&](bool shim) { return BOTH(WQTK_WQAP_GetDataByURL)(h, url, out.get()); },
       hp + "|" + p(url) + "|" + p(out.get())},
      {"CERT_AddTrustedCert", [&](bool shim) { return BOTH(WQTK_CERT_AddTrustedCert)(h, cert.get()); },
       hp + "|" + p(cert.get())},
      {"API_SetConfFile", [&](bool shim) { return BOTH(WQTK_API_SetConfFile)(h, conf.c_str()); },
       hp + "|" + p(conf.c_str())},
      {"CERT_Verify",
       [&](bool shim) { return BOTH(WQTK_CERT_Verify)(h, cert.get(), 1, nullptr, data.get(), at, policy); },
       hp + "|" + p(cert.get()) + "|1|0|" + p(data.get()) + "|" + p(at) + "|" + p(policy)},
      {"CERT_Unload", [&](bool shim) { return BOTH(WQTK_CERT_Unload)(h); }, hp},
      {"CERT_Load", [&](bool shim) { return BOTH(WQTK_CERT_Load)(h, cert.get()); }, hp + "|" + p(cert.get())},
      {"CERT_GetSubjectName", [&](bool shim) { return BOTH(WQTK_CERT_GetSubjectName)(h, out.get()); },
       hp + "|" + p(out.get())},
      {"CERT_GetVersion", [&](bool shim) { return BOTH(WQTK_CERT_GetVersion)(h, &version); }, hp + "|" + p(&version)},
      {"CERT_GetSerialNum", [&](bool shim) { return BOTH(WQTK_CERT_GetSerialNum)(h, out2.get()); },
       hp + "|" + p(out2.get())},
      {"CERT_GetSignatureAlgorithm", [&](bool shim) { return BOTH(WQTK_CERT_GetSignatureAlgorithm)(h, out3.get()); },
       hp + "|" + p(out3.get())},
      {"CERT_GetIssuerName", [&](bool shim) { return BOTH(WQTK_CERT_GetIssuerName)(h, out4.get()); },
       hp + "|" + p(out4.get())},
      {"CERT_GetValidity", [&](bool shim) { return BOTH(WQTK_CERT_GetValidity)(h, notBefore, notAfter); },
       hp + "|" + p(notBefore) + "|" + p(notAfter)},
      {"CERT_GetPubKey", [&](bool shim) { return BOTH(WQTK_CERT_GetPubKey)(h, out5.get()); }, hp + "|" + p(out5.get())},
      {"CERT_GetSignature", [&](bool shim) { return BOTH(WQTK_CERT_GetSignature)(h, out6.get()); },
       hp + "|" + p(out6.get())},
      {"CERT_GetKeyUsage", [&](bool shim) { return BOTH(WQTK_CERT_GetKeyUsage)(h, out7.get()); },
       hp + "|" + p(out7.get())},
      {"CERT_GetCertPolicy_PolicyID", [&](bool shim) { return BOTH(WQTK_CERT_GetCertPolicy_PolicyID)(h, out.get()); },
       hp + "|" + p(out.get())},
      {"CERT_GetAuthKeyID", [&](bool shim) { return BOTH(WQTK_CERT_GetAuthKeyID)(h, out2.get()); },
       hp + "|" + p(out2.get())},
      {"CERT_GetSubKeyID", [&](bool shim) { return BOTH(WQTK_CERT_GetSubKeyID)(h, out3.get()); },
       hp + "|" + p(out3.get())},
      {"CERT_GetCRLDP", [&](bool shim) { return BOTH(WQTK_CERT_GetCRLDP)(h, out4.get()); }, hp + "|" + p(out4.get())},
      {"CERT_GetAIA", [&](bool shim) { return BOTH(WQTK_CERT_GetAIA)(h, out5.get()); }, hp + "|" + p(out5.get())},
      {"BASE64_Decode", [&](bool shim) { return BOTH(WQTK_BASE64_Decode)(base64, 4, out7.get()); },
       p(base64) + "|4|" + p(out7.get())},
      {"API_GetErrInfo", [&](bool shim) { return BOTH(WQTK_API_GetErrInfo)(WQTK_ERR_URL, 5, text); },
       std::to_string(WQTK_ERR_URL) + "|5|" + p(text)},
      {"TSP_GetTokenInfo",
       [&](bool shim) {
         // The shim rewrites genTime only after the toolkit returns, so the recorded line is the
         // same both ways.
         return BOTH(WQTK_TSP_GetTokenInfo)(h, token.get(), &version, out.get(), out2.get(), out3.get(), out4.get(),
                                           genTime, out5.get(), out6.get());
       },
       hp + "|" + p(token.get()) + "|" + p(&version) + "|" + p(out.get()) + "|" + p(out2.get()) + "|" +
           p(out3.get()) + "|" + p(out4.get()) + "|" + p(genTime) + "|" + p(out5.get()) + "|" + p(out6.get())},
  };
#undef BOTH
  // Drops the lines left by SetUp and by the direct Load.
  trace.Take();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shim call runs first, then the same call direct, each followed by Take, so each list
    // holds only that call's lines.
    const int viaShim = c.call(true);
    const std::vector<std::string> shimLines = trace.Take();
    const int direct = c.call(false);
    const std::vector<std::string> directLines = trace.Take();
    EXPECT_EQ(viaShim, direct);
    // Exactly one toolkit call per forward, GetErrInfo among them, because no own text exists
    // after SetUp.
    ASSERT_EQ(shimLines.size(), 1u);
    EXPECT_EQ(shimLines, directLines);
    EXPECT_EQ(shimLines[0], std::string("WQTK_") + c.name + "|" + c.args);
  }
  // A few of the results, so that the calls above did real work.
  EXPECT_EQ(version, 1);
  // out7 was last written by BASE64_Decode, which runs after CERT_GetKeyUsage, so it holds the
  // decoded text.
  EXPECT_EQ(out7.text(), "ABC");
  char expectedText[64];
  // The same code and 5-byte size are used direct, so the shim's cut text must equal the
  // toolkit's.
  WQTK_API_GetErrInfo(WQTK_ERR_URL, 5, expectedText);
  EXPECT_STREQ(text, expectedText);
  trace.Take();
  // Init and Finish pass their arguments on as well.
  WQTK_HANDLE other = nullptr;
  ASSERT_EQ(NEW_WQTK_API_Init(&other, conf.c_str()), 0);
  // Init passes the caller's handle pointer and config path on unchanged.
  EXPECT_EQ(trace.Take(), std::vector<std::string>{"WQTK_API_Init|" + p(&other) + "|" + p(conf.c_str())});
  ASSERT_EQ(NEW_WQTK_API_Finish(&other), 0);
  EXPECT_EQ(trace.Take(), std::vector<std::string>{"WQTK_API_Finish|" + p(&other)});
  // A second Finish of the same handle is refused by the toolkit with WQTK_ERR_HANDLE, and the
  // shim returns that code.
  EXPECT_EQ(NEW_WQTK_API_Finish(&other), WQTK_ERR_HANDLE);
}

TEST_F(Shim, ValidCertificateIsCheckedByTheToolkit) {
  TraceFile trace;
  Bin cert(ReadPath(PkiPath("plain/npki_sign.der")));
  // Nobody listens: had the server been asked, the result would be a failure.
  const int port = RefusingPort();
  // Any distinct non-null pointer will do; the record shows it reaches CERT_Verify as given.
  const BINSTR* intermediates = cert.get();
  Bin crl(ReadPath(PkiPath("trust/testca.crl")));
  const char* at = "";
  const char* policy = "1.2.410.200004.5.2.1.2";
  trace.Take();
  // The date text plays no part on this path: only the toolkit answers.
  EXPECT_EQ(NEW_WQTK_CVA_SignVerify(handle_, "127.0.0.1", port, cert.get(), WQTK_CHECK_CRL, intermediates,
                                    crl.get(), at, policy, "2024-05-06 07:08:09"),
            0);
  const std::string hp = PointerText(handle_);
  const std::vector<std::string> lines = trace.Take();
  // Load, GetValidity and Unload read notAfter, and Verify then runs with the certificate unloaded
  // again.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "WQTK_CERT_Load|" + hp + "|" + PointerText(cert.get()));
  // A prefix test, because the validity buffers are SignVerifyAt's locals and their addresses
  // cannot be known here.
  EXPECT_EQ(lines[1].rfind("WQTK_CERT_GetValidity|" + hp + "|", 0), 0u);
  EXPECT_EQ(lines[2], "WQTK_CERT_Unload|" + hp);
  EXPECT_EQ(lines[3], "WQTK_CERT_Verify|" + hp + "|" + PointerText(cert.get()) + "|2|" + PointerText(intermediates) +
                          "|" + PointerText(crl.get()) + "|" + PointerText(at) + "|" + PointerText(policy));
  // The toolkit's verdict is the answer, failures included.
  EXPECT_EQ(SignVerify(cert.get(), port, "20240101", 0, "1.2.3.4"), WQTK_ERR_CERT_POLICY);
  Bin garbage(std::string("garbage"));
  // Bytes that do not decode fail at CERT_Load, before the validity is read.
  EXPECT_EQ(SignVerify(garbage.get(), port, "20240101"), WQTK_ERR_CERT_DECODE);
  // A null certificate is refused by CERT_Load with the toolkit's argument error.
  EXPECT_EQ(SignVerify(nullptr, port, "20240101"), WQTK_ERR_ARGUMENT);
}

TEST_F(Shim, ExpiredCertificateIsCheckedByTheValidationServer) {
  // The certificate's bytes in hex, for comparison with the second item of the request frame.
  const std::string certBytes = ToHex(ReadPath(PkiPath("expired/signCert.der")));
  Bin cert(ReadPath(PkiPath("expired/signCert.der")));
  // The first line the validation client puts into its detail text for a failed verification.
  const auto Top = [](int code) {
    return "CCVAClientAPI::API_Verify - ProcessMessage(" + std::to_string(code) + ")\r\n";
  };
  const std::string revokedText = Cp949("인증서가 폐지되었습니다.");
  struct Case {
    const char* name;
    std::string answer;     // the peer's script line
    const char* dateText;
    int code;
    std::string ownText;    // what GetErrInfo answers afterwards; empty: the toolkit answers
    std::string sentDigits; // item 0 of the request
  };
  // 200 digits, more than the 127 that DateDigits keeps.
  const std::string many(200, '5');
  // Only digits reach the server: "2024/05/06" sends 20240506, "x1y2" sends 12 and "--" sends an
  // empty item. 9000 counts as success like 0, and a non-numeric result becomes the client's own
  // failure.
  const std::vector<Case> cases = {
      {"server says 0", "read frame:" + Answer(0, Items({"0"})), "2024-05-06 07:08:09", 0, "", "20240506070809"},
      {"server says 9000", "read frame:" + Answer(0, Items({"9000", "valid"})), "2024/05/06", 0, "", "20240506"},
      {"server refuses", "read frame:" + Answer(0, Items({"1234", revokedText})), "20240506", 1234,
       Top(1234) + revokedText, "20240506"},
      {"result byte 7", "read frame:" + Answer(7, Items({"oops"})), "x1y2", 7,
       Top(7) + "CCVAClientAPI::ProcessMessage - Roaming Message Result Fail(7)\r\noops", "12"},
      {"malformed result fails closed", "read frame:" + Answer(0, Items({"valid"})), "2024", 301,
       Top(301) + "CCVAClientAPI::ProcessMessage - (301)\r\nresult code is not a number!!", "2024"},
      {"digits beyond 127 are cut", "read frame:" + Answer(0, Items({"0"})), many.c_str(), 0, "", many.substr(0, 127)},
      {"no digits at all", "read frame:" + Answer(0, Items({"0"})), "--", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An Init and Finish pair between cases empties the own text left by an earlier failing case.
    WQTK_HANDLE fresh = nullptr;  // Init empties the own text
    ASSERT_EQ(NEW_WQTK_API_Init(&fresh, nullptr), 0);
    ASSERT_EQ(NEW_WQTK_API_Finish(&fresh), 0);
    // A scripted server on a loopback port that reads one frame and sends the case's answer.
    PeerProcess peer({c.answer});
    EXPECT_EQ(SignVerify(cert.get(), peer.port(), c.dateText), c.code);
    // Each request carries the shim's service id, the date digits and the certificate bytes.
    EXPECT_EQ(ToHex(peer.Request(0)), RequestFrame(106, "brook", ItemsOfHex({HexOf(c.sentDigits), certBytes})));
    if (c.ownText.empty()) {
      TraceFile trace;
      // A success leaves no own text, so the question reaches the toolkit and leaves one record.
      OwnText();
      ASSERT_EQ(trace.Take().size(), 1u);  // the toolkit was asked
    } else {
      // A failure leaves the client's whole detail text, its ProcessMessage line first.
      EXPECT_EQ(OwnText(), c.ownText);
    }
  }
}

TEST_F(Shim, OwnErrorTextLifecycle) {
  Bin cert(ReadPath(PkiPath("expired/signCert.der")));
  const std::string message(40, 'm');
  {
    // The server refuses with code 77 and a 40-byte message.
    PeerProcess peer({"read frame:" + Answer(0, Items({"77", message}))});
    ASSERT_EQ(SignVerify(cert.get(), peer.port(), "2024"), 77);
  }
  const std::string full = "CCVAClientAPI::API_Verify - ProcessMessage(77)\r\n" + message;
  TraceFile trace;
  EXPECT_EQ(OwnText(), full);
  // A 10-byte buffer gets 9 bytes and a zero; nothing beyond the size is touched.
  char small[16];
  std::memset(small, 'X', sizeof small);
  EXPECT_EQ(NEW_WQTK_API_GetErrInfo(WQTK_ERR_URL, 10, small), 0);
  EXPECT_EQ(std::string(small), full.substr(0, 9));
  // The zero lands at index 9, and index 10 keeps its 'X'.
  EXPECT_EQ(small[10], 'X');
  std::memset(small, 'X', sizeof small);
  // With size 0, not even a terminator is written.
  EXPECT_EQ(NEW_WQTK_API_GetErrInfo(WQTK_ERR_URL, 0, small), 0);
  EXPECT_EQ(small[0], 'X');
  EXPECT_EQ(NEW_WQTK_API_GetErrInfo(WQTK_ERR_URL, 10, nullptr), 0);
  // None of the three calls reached the toolkit, although each passed a toolkit code.
  EXPECT_TRUE(trace.Take().empty());  // the toolkit was not asked
  // A later success leaves the text as it was.
  {
    PeerProcess peer({"read frame:" + Answer(0, Items({"9000"}))});
    // A 9000 answer returns before the detail is taken, so the earlier text survives.
    ASSERT_EQ(SignVerify(cert.get(), peer.port(), "2024"), 0);
  }
  EXPECT_EQ(OwnText(), full);
  // Finish empties it (and a failed Finish too, since the shim acts first).
  WQTK_HANDLE none = nullptr;
  // A null handle makes the toolkit fail, but the shim has already emptied the text before
  // forwarding.
  EXPECT_EQ(NEW_WQTK_API_Finish(&none), WQTK_ERR_HANDLE);
  trace.Take();
  char buffer[64];
  EXPECT_EQ(NEW_WQTK_API_GetErrInfo(WQTK_ERR_HANDLE, sizeof buffer, buffer), 0);
  // Now the toolkit answers, given the caller's code, size and buffer unchanged.
  EXPECT_EQ(trace.Take(), std::vector<std::string>{"WQTK_API_GetErrInfo|" + std::to_string(WQTK_ERR_HANDLE) + "|64|" +
                                                   PointerText(buffer)});
  EXPECT_EQ(std::string(buffer), Cp949("초기화되지 않은 핸들입니다."));
  // A server that cannot be reached leaves the client's trace.
  EXPECT_NE(SignVerify(cert.get(), RefusingPort(), "2024"), 0);
  // The connection failure's detail text names the client's secureTunnel.Connect step.
  EXPECT_NE(OwnText().find("secureTunnel.Connect"), std::string::npos);
  // A null date text is refused before anything is sent.
  EXPECT_EQ(SignVerify(cert.get(), RefusingPort(), nullptr), 2000);
  trace.Take();
  OwnText();
  // The refused call also emptied the own text, so the toolkit answers.
  EXPECT_EQ(trace.Take().size(), 1u);
}

// The own text holds 1023 bytes and its terminator: a detail text that fits
// is kept whole, a longer one is not taken at all, and the caller then reads
// the toolkit's text instead of a cut one.
TEST_F(Shim, DetailTextIsKeptWholeOrNotAtAll) {
  Bin cert(ReadPath(PkiPath("expired/signCert.der")));
  // The client's first line for code 55; the message is sized so that head plus message is exactly
  // detail bytes.
  const std::string head = "CCVAClientAPI::API_Verify - ProcessMessage(55)\r\n";
  struct Case {
    const char* name;
    size_t detail;  // bytes of the whole detail text
    bool kept;
  };
  // 1023 bytes plus the terminator exactly fill the 1024-byte own text; one byte more does not
  // fit.
  const Case cases[] = {
      {"largest that fits", 1023, true},
      {"one byte more", 1024, false},
      {"far longer", 3000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A short failure first, so that a long one must empty the text itself.
    {
      PeerProcess peer({"read frame:" + Answer(0, Items({"54", "earlier"}))});
      ASSERT_EQ(SignVerify(cert.get(), peer.port(), "2024"), 54);
    }
    // The earlier failure left an own text that the long one must replace or empty.
    ASSERT_FALSE(OwnText().empty());
    const std::string message(c.detail - head.size(), 'd');
    PeerProcess peer({"read frame:" + Answer(0, Items({"55", message}))});
    // The code is returned either way; only the text differs between cases.
    ASSERT_EQ(SignVerify(cert.get(), peer.port(), "2024"), 55);
    if (c.kept) {
      EXPECT_EQ(OwnText(), head + message);
      continue;
    }
    // Nothing of its own: the shim's answer is the toolkit's, the same
    // arguments given to both.
    char shim[64];
    char toolkit[64];
    std::memset(shim, 'X', sizeof shim);
    std::memset(toolkit, 'X', sizeof toolkit);
    EXPECT_EQ(NEW_WQTK_API_GetErrInfo(WQTK_ERR_URL, sizeof shim, shim),
              WQTK_API_GetErrInfo(WQTK_ERR_URL, sizeof toolkit, toolkit));
    // Whole 64-byte buffers are compared, trailing bytes included, so the shim wrote exactly what
    // the toolkit wrote.
    EXPECT_EQ(std::string(shim, sizeof shim), std::string(toolkit, sizeof toolkit));
    // No part of the long detail text shows through.
    EXPECT_EQ(std::string(shim).find("ProcessMessage"), std::string::npos);
  }
}

TEST_F(Shim, TokenGenerationTimesAreCorrectedBeforeThePivot) {
  const testing_support::Bytes list = ReadPath(ToolkitPath("tok/times"));
  std::vector<std::string> times;
  std::istringstream in(std::string(list.begin(), list.end()));
  for (std::string line; std::getline(in, line);) times.push_back(line);
  ASSERT_GE(times.size(), 7u);
  // The toolkit reports local time, so the expected value is computed per zone; ScopedZone sets
  // the zone for this block.
  for (const char* zone : {"UTC", "Asia/Seoul"}) {
    ScopedZone scoped(zone);
    for (const std::string& line : times) {
      const std::string name = line.substr(0, line.find(' '));
      // Each list line is a token name and its issuing time in UTC, split at the first space.
      const std::string issued = line.substr(line.find(' ') + 1);
      SCOPED_TRACE(std::string(zone) + " " + name);
      // The toolkit's local time, nine hours back when it lies before the pivot.
      const std::string expected =
          Python("import sys, datetime, zoneinfo\n"
                 "t = datetime.datetime.strptime(sys.argv[1], '%Y-%m-%d %H:%M:%S')\n"
                 "t = t.replace(tzinfo=datetime.timezone.utc).astimezone(zoneinfo.ZoneInfo(sys.argv[2]))\n"
                 "t = t.replace(tzinfo=None)\n"
                 "if t < datetime.datetime(2012, 7, 13, 7, 5, 0): t -= datetime.timedelta(hours=9)\n"
                 "print(t.strftime('%Y-%m-%d %H:%M:%S'))",
                 {issued, zone});
      Bin token(ReadPath(ToolkitPath("tok/" + name + ".der")));
      // Four spare bytes set to 'X' catch any write beyond WQTK_TIME_SIZE.
      char genTime[WQTK_TIME_SIZE + 4];
      std::memset(genTime, 'X', sizeof genTime);
      int version = 0;
      ASSERT_EQ(NEW_WQTK_TSP_GetTokenInfo(handle_, token.get(), &version, nullptr, nullptr, nullptr, nullptr, genTime,
                                          nullptr, nullptr),
                0);
      EXPECT_STREQ(genTime, expected.c_str());
      // The rewrite stays within WQTK_TIME_SIZE bytes.
      EXPECT_EQ(genTime[WQTK_TIME_SIZE], 'X');
      EXPECT_EQ(version, 1);
    }
  }
  // A toolkit failure leaves the caller's buffer as the toolkit left it.
  Bin garbage(std::string("garbage"));
  char genTime[WQTK_TIME_SIZE] = "untouched";
  EXPECT_EQ(NEW_WQTK_TSP_GetTokenInfo(handle_, garbage.get(), nullptr, nullptr, nullptr, nullptr, nullptr, genTime,
                                      nullptr, nullptr),
            WQTK_ERR_TOKEN_DECODE);
  EXPECT_STREQ(genTime, "untouched");
  // A caller without a time buffer gets the other fields.
  Bin token(ReadPath(ToolkitPath("tok/bare.der")));
  Bin policy;
  // With a null genTime the shim skips the correction, and the toolkit still fills policy.
  EXPECT_EQ(NEW_WQTK_TSP_GetTokenInfo(handle_, token.get(), nullptr, policy.get(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr),
            0);
  EXPECT_EQ(policy.text(), "1.2.3.4.2");
}

TEST(BridgeworksMessageBox, MyFuncShowsItsTextsWithAnOkButton) {
  dialog::DialogRequest seen;
  // The handler takes the place of the modal run: it records the request and closes the box as if
  // OK were pressed.
  dialog::ScopedDialogHandler handler([&](const dialog::DialogRequest& r) {
    seen = r;
    return dialog::kIdOk;
  });
  EXPECT_EQ(MyFunc(), dialog::kIdOk);
  // MyFunc leaves the template id at its default 0.
  EXPECT_EQ(seen.template_id, 0);
  EXPECT_EQ(seen.caption, Cp949("캡션!!"));
  EXPECT_EQ(seen.lines, std::vector<std::string>{Cp949("본문!!")});
  ASSERT_EQ(seen.buttons.size(), 1u);
  EXPECT_EQ(seen.buttons[0].id, dialog::kIdOk);
}

}  // namespace
