/*
 * Google Tests that drive the three time-stamp libraries through their exported C functions. SetUp
 * gives each test a scratch folder with its own machine root, a settings file, an empty store and
 * a trace file, reached through QTSA_CONFIG and QTSA_TRACE. The settings number the fixture roots
 * 1 (DER) and 2 (PEM), and use 3 for a PDF that holds no certificate. Several tests compare the
 * libraries' answers with what the openssl command line reports for the same tokens and
 * certificates. The fixtures come from the folder named by QTSA_FIXTURES.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Dialog.h"
#include "FileTraps.h"
#include "TestSupport.h"
#include "WinPath.h"
#include "Window.h"
#include "qtsa.h"
#include "qtsapdflibw.h"
#include "qtsautil.h"

namespace {

using testing_support::Bytes;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::ShellQuote;

std::string Fixtures() {
  // An unset variable gives an empty string, so SetUp's existence check then fails with "fixtures
  // missing".
  const char* v = std::getenv("QTSA_FIXTURES");
  return v ? v : "";
}

// Settings of the test's own: roots 1 and 2 of the fixtures, an empty store.
class Qtsa : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(Fixtures() + "/pdf/stamped.pdf")) << "fixtures missing";
    // Each test gets a folder named after itself, so tests do not share a store, settings or
    // trace.
    work_ = testing_support::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    winpath::Machine m;
    m.root = work_ + "/root";
    machine_ = std::make_unique<winpath::ScopedMachine>(m);
    store_ = work_ + "/store";
    using testing_support::MachinePath;
    // The store folder is only named here, not filled, so each test starts with no root installed.
    const std::string conf = "[RootCertificates]\n1=" + MachinePath(Fixtures() + "/roots/root1.der") +
                             "\n2=" + MachinePath(Fixtures() + "/roots/root2.pem") + "\n3=" +
                             MachinePath(Fixtures() + "/pdf/plain.pdf") + "\n[Store]\nFolder=" + MachinePath(store_) +
                             "\n";
    testing_support::WriteFile(work_ + "/qtsa.conf", conf);
    // The settings path is given as a machine path, while the trace file is given as the host
    // path.
    setenv("QTSA_CONFIG", MachinePath(work_ + "/qtsa.conf").c_str(), 1);
    setenv("QTSA_TRACE", (work_ + "/trace").c_str(), 1);
  }
  void TearDown() override {
    // Unset so the next test, or code run after the suite, does not pick up this test's settings
    // and trace.
    unsetenv("QTSA_CONFIG");
    unsetenv("QTSA_TRACE");
  }

  // Opens, checks and closes a document; the summary of the result area.
  static int Verify(const Bytes& pdf, QTSA_TIMESTAMP_LIST* keep = nullptr) {
    uint32_t doc = 0;
    // Copy flag 1 lets the library keep its own bytes, because pdf may be a temporary; open
    // failures such as QTSA_ERR_NOT_PDF are returned unchanged.
    const int opened = QTSAPDFDocOpenMemory(pdf.data(), static_cast<int>(pdf.size()), 1, &doc);
    if (opened != QTSA_OK) return opened;
    QTSA_PDF_PARAM param{doc, 0, QTSA_KIND_VERIFY, 0};
    // The result area must be zero-filled before the call.
    QTSA_TIMESTAMP_LIST list{};
    const int r = QTSAPDFVerifyTimeStampEx(&param, &list);
    // The returned code and the area's result field must agree.
    EXPECT_EQ(list.result, r);
    // With keep given, the caller owns the area and must free it with QTSAPDFFreeTimeStampListEx.
    if (keep) *keep = list;
    else QTSAPDFFreeTimeStampListEx(&list);
    EXPECT_EQ(QTSAPDFDocClose(doc), 1);
    return r;
  }

  static Bytes Pdf(const std::string& name) { return ReadFile(Fixtures() + "/pdf/" + name); }

  std::string work_;
  std::string store_;
  std::unique_ptr<winpath::ScopedMachine> machine_;
};

// What the openssl command line says of a PDF's token over the bytes its
// /ByteRange covers, with the given roots trusted.
// The size of the DER element at the front of `der` (definite length).
size_t DerElementSize(const Bytes& der) {
  // Reads the short or long DER length form; e.g. 0x30 0x82 0x05 0xDC gives octets 2, length 1500
  // and at 4, so 1504, capped at der.size().
  if (der.size() < 2) return der.size();
  size_t at = 2;
  size_t length = der[1];
  if ((length & 0x80) != 0) {
    const size_t octets = length & 0x7F;
    length = 0;
    for (size_t i = 0; i < octets && at < der.size(); ++i) length = (length << 8) | der[at++];
  }
  return std::min(der.size(), at + length);
}

// Uses the first /ByteRange in the file and the hex string between the first '<' at or after its
// second number and the next '>'.
bool OpensslVerifies(const std::string& pdf_path, const std::string& ca_file, const std::string& work) {
  const Bytes pdf = ReadFile(pdf_path);
  const std::string text(pdf.begin(), pdf.end());
  unsigned long long r[4];
  const size_t at = text.find("/ByteRange [");
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(std::sscanf(text.c_str() + at, "/ByteRange [%llu %llu %llu %llu]", &r[0], &r[1], &r[2], &r[3]), 4);
  // The covered bytes are the file's first r[1] bytes followed by r[3] bytes starting at r[2].
  Bytes covered(pdf.begin(), pdf.begin() + static_cast<long>(r[1]));
  covered.insert(covered.end(), pdf.begin() + static_cast<long>(r[2]), pdf.begin() + static_cast<long>(r[2] + r[3]));
  testing_support::WriteFile(work + "/covered", covered.data(), covered.size());
  const size_t hex_at = text.find('<', r[1]);
  Bytes token = testing_support::FromHex(text.substr(hex_at + 1, text.find('>', hex_at) - hex_at - 1));
  // Zeros pad the token to the room /Contents keeps; the token's own DER
  // length says where it ends (its signature may end in a zero byte).
  token.resize(DerElementSize(token));
  testing_support::WriteFile(work + "/token", token.data(), token.size());
  const auto out = RunCommand("openssl ts -verify -data " + ShellQuote(work + "/covered") + " -in " +
                              ShellQuote(work + "/token") + " -token_in -CAfile " + ShellQuote(ca_file) + " 2>&1");
  // Requires a "Verification: " line, so an openssl run that failed outright is not taken for a
  // plain refusal.
  EXPECT_NE(out.output.find("Verification: "), std::string::npos) << out.output;
  return out.output.find("Verification: OK") != std::string::npos;
}

// Settings named by a FIFO read as none, at once: no root is known.
TEST_F(Qtsa, SettingsFromAFifoReadAsNone) {
  // The FIFO has no writer; the lookup must answer UNKNOWN_CERT without the library having waited
  // on it.
  testing_support::BlockingFifo fifo(work_ + "/fifo.conf");
  ASSERT_TRUE(fifo.made());
  setenv("QTSA_CONFIG", testing_support::MachinePath(work_ + "/fifo.conf").c_str(), 1);
  EXPECT_EQ(QTSAUIsRootCertificateInStore(1), QTSAU_UNKNOWN_CERT);
  EXPECT_FALSE(fifo.reader_waited());
}

TEST_F(Qtsa, ChecksDocumentTimeStampsAsTheOpensslCommandLineDoes) {
  // Only root 1 is installed, and openssl is given root1.pem alone, so foreign.pdf fails in both.
  ASSERT_EQ(QTSAUAddRootCertificateToStore(1), QTSAU_ADDED);
  struct Case {
    const char* pdf;
    int expected;
    bool openssl_ok;   // openssl over the token and its covered bytes
  };
  const Case cases[] = {
      {"stamped.pdf", QTSA_OK, true},
      {"tampered.pdf", QTSA_ERR_IMPRINT, false},
      {"badsig.pdf", QTSA_ERR_SIGNATURE, false},
      {"foreign.pdf", QTSA_ERR_UNTRUSTED, false},
      // The token holds for what it covers, but the document goes on.
      {"appended.pdf", QTSA_ERR_MODIFIED, true},
      // The token holds for what it covers, but that leaves out more than
      // the token's own place.
      {"gap.pdf", QTSA_ERR_BAD_TOKEN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdf);
    EXPECT_EQ(Verify(Pdf(c.pdf)), c.expected);
    EXPECT_EQ(OpensslVerifies(Fixtures() + "/pdf/" + c.pdf, Fixtures() + "/roots/root1.pem", work_), c.openssl_ok);
  }
  // plain.pdf has no document time-stamp; a bare header with garbage, and an empty buffer, are not
  // readable PDFs.
  EXPECT_EQ(Verify(Pdf("plain.pdf")), QTSA_ERR_NO_TIMESTAMP);
  const Bytes not_pdf = {'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n', 0xFF, 0x00, 0x13};
  EXPECT_EQ(Verify(not_pdf), QTSA_ERR_NOT_PDF);
  EXPECT_EQ(Verify(Bytes{}), QTSA_ERR_NOT_PDF);
  uint32_t doc = 7;
  // A null buffer and a negative length are refused before any parsing; handle 12345 was never
  // opened.
  EXPECT_EQ(QTSAPDFDocOpenMemory(nullptr, 5, 1, &doc), QTSA_ERR_ARGUMENT);
  EXPECT_EQ(QTSAPDFDocOpenMemory(not_pdf.data(), -1, 1, &doc), QTSA_ERR_ARGUMENT);
  EXPECT_EQ(QTSAPDFDocClose(12345), QTSA_ERR_ARGUMENT);
}

TEST_F(Qtsa, TrustFollowsTheRootsInstalledInTheStore) {
  const Bytes stamped = Pdf("stamped.pdf");
  // The store starts empty, so even a sound token is untrusted until its root is added.
  EXPECT_EQ(Verify(stamped), QTSA_ERR_UNTRUSTED);
  EXPECT_EQ(QTSAUIsRootCertificateInStore(1), QTSAU_NOT_IN_STORE);
  EXPECT_EQ(QTSAUAddRootCertificateToStore(1), QTSAU_ADDED);
  EXPECT_EQ(QTSAUIsRootCertificateInStore(1), QTSAU_IN_STORE);
  EXPECT_EQ(Verify(stamped), QTSA_OK);
  EXPECT_EQ(Verify(Pdf("foreign.pdf")), QTSA_ERR_UNTRUSTED);
  // Root 2 comes from a PEM file, yet the store still holds it as DER under its thumbprint.
  EXPECT_EQ(QTSAUAddRootCertificateToStore(2), QTSAU_ADDED);   // a PEM file
  EXPECT_EQ(Verify(Pdf("foreign.pdf")), QTSA_OK);

  // The store holds the DER file under the thumbprint openssl computes.
  const auto fp = RunCommand("openssl x509 -in " + ShellQuote(Fixtures() + "/roots/root1.pem") +
                             " -noout -fingerprint -sha1 | sed 's/.*=//; s/://g'");
  ASSERT_EQ(fp.exit_code, 0);
  const std::string thumb = fp.output.substr(0, 40);
  EXPECT_EQ(ReadFile(store_ + "/" + thumb + ".cer"), ReadFile(Fixtures() + "/roots/root1.der"));

  // The first delete answers 1 and the second NOT_IN_STORE, after which stamped.pdf is untrusted
  // again.
  EXPECT_EQ(QTSAUDeleteRootCertificateFromStore(1), 1);
  EXPECT_EQ(QTSAUDeleteRootCertificateFromStore(1), QTSAU_NOT_IN_STORE);
  EXPECT_EQ(Verify(stamped), QTSA_ERR_UNTRUSTED);
  // 0, 9 and -1 have no entry in the settings; 3 names a PDF, not a certificate.
  for (int n : {0, 3, 9, -1}) {   // no such number; a file that is no certificate
    SCOPED_TRACE(n);
    EXPECT_EQ(QTSAUIsRootCertificateInStore(n), QTSAU_UNKNOWN_CERT);
    EXPECT_EQ(QTSAUAddRootCertificateToStore(n), QTSAU_UNKNOWN_CERT);
  }
  // A file where the store folder should be.
  std::filesystem::remove_all(store_);
  testing_support::WriteFile(store_, "not a folder");
  EXPECT_EQ(QTSAUAddRootCertificateToStore(1), QTSAU_STORE_FAILED);
  EXPECT_EQ(QTSAUIsRootCertificateInStore(1), QTSAU_NOT_IN_STORE);
}

TEST_F(Qtsa, TheResultAreaDescribesTheTimeStampsUntilItIsFreed) {
  ASSERT_EQ(QTSAUAddRootCertificateToStore(1), QTSAU_ADDED);
  QTSA_TIMESTAMP_LIST list{};
  ASSERT_EQ(Verify(Pdf("stamped.pdf"), &list), QTSA_OK);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.verified, 1);
  EXPECT_STREQ(list.tsaName, "cn=Test Time-Stamp Authority 1,o=Test TSA 1,c=KR");
  QTSA_TOKEN_INFO info;
  ASSERT_EQ(QTSAPDFGetTimeStampEx(&list, 0, &info), 1);
  EXPECT_EQ(info.status, QTSA_OK);
  EXPECT_STREQ(info.genTime, list.genTime);
  EXPECT_STREQ(info.policy, "1.3.6.1.4.1.55555.7.1");
  // The same facts as openssl reads them from the token.
  const auto text = RunCommand("openssl ts -reply -in " + ShellQuote(Fixtures() + "/pdf/stamped.pdf.token") +
                               " -token_in -token_out -text 2>/dev/null");
  EXPECT_NE(text.output.find("Policy OID: 1.3.6.1.4.1.55555.7.1"), std::string::npos) << text.output;
  // The library's upper-case hex serial must match the digits openssl prints after "0x".
  EXPECT_NE(text.output.find("Serial number: 0x" + std::string(info.serial)), std::string::npos) << info.serial;
  // With count 1, index 1 is past the end and refused.
  EXPECT_EQ(QTSAPDFGetTimeStampEx(&list, 1, &info), QTSA_ERR_ARGUMENT);

  QTSA_TIMESTAMP_LIST copy = list;
  QTSAPDFFreeTimeStampListEx(&list);
  // Freeing clears the handle and the count in place; the earlier copy still holds the old handle,
  // which no longer answers.
  EXPECT_EQ(list.list, 0u);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(QTSAPDFGetTimeStampEx(&copy, 0, &info), QTSA_ERR_ARGUMENT);   // released
}

TEST_F(Qtsa, TheTokenLibraryChecksATokenAgainstItsData) {
  ASSERT_EQ(QTSAUAddRootCertificateToStore(1), QTSAU_ADDED);
  const Bytes token = ReadFile(Fixtures() + "/pdf/stamped.pdf.token");
  const Bytes covered = ReadFile(Fixtures() + "/pdf/stamped.pdf.covered");
  // padded adds 100 zeros as a PDF would; trailing adds a nonzero byte; other flips the low bit of
  // byte 10 of the covered data.
  Bytes padded = token;
  padded.resize(token.size() + 100, 0);
  Bytes trailing = token;
  trailing.push_back(1);
  Bytes other = covered;
  other[10] ^= 1;
  struct Case {
    const char* name;
    const Bytes* token;
    const Bytes* data;
    int expected;
  };
  const Case cases[] = {
      {"as made", &token, &covered, QTSA_OK},
      {"with the zeros a PDF pads it with", &padded, &covered, QTSA_OK},
      {"other data", &token, &other, QTSA_ERR_IMPRINT},
      {"a byte after the token", &trailing, &covered, QTSA_ERR_BAD_TOKEN},
      {"data for a token", &covered, &covered, QTSA_ERR_BAD_TOKEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTSA_TOKEN_INFO info;
    EXPECT_EQ(QTSAVerifyTimeStampTokenEx(c.token->data(), static_cast<int>(c.token->size()), c.data->data(),
                                         static_cast<int>(c.data->size()), &info),
              c.expected);
  }
  // A negative token length and a null token are both refused as arguments.
  EXPECT_EQ(QTSAVerifyTimeStampTokenEx(token.data(), -1, covered.data(), 3, nullptr), QTSA_ERR_ARGUMENT);
  EXPECT_EQ(QTSAVerifyTimeStampTokenEx(nullptr, 10, covered.data(), 3, nullptr), QTSA_ERR_ARGUMENT);
}

TEST_F(Qtsa, TheInformationWindowShowsTheDocumentsTimeStamps) {
  ASSERT_EQ(QTSAUAddRootCertificateToStore(1), QTSAU_ADDED);
  std::vector<dialog::DialogRequest> shown;
  // The handler stands in for the platform dialog, records each request and answers OK.
  dialog::ScopedDialogHandler handler([&](const dialog::DialogRequest& r) {
    shown.push_back(r);
    return dialog::kIdOk;
  });
  const Bytes pdf = Pdf("stamped.pdf");
  uint32_t doc = 0;
  ASSERT_EQ(QTSAPDFDocOpenMemory(pdf.data(), static_cast<int>(pdf.size()), 1, &doc), QTSA_OK);
  HWND window = CreateWindowSimple(nullptr, 100, 100);
  QTSA_PDF_PARAM info{doc, 0, QTSA_KIND_INFO, 0};
  EXPECT_EQ(qtsapdflibw_getinfo(&info, window, 5), dialog::kIdOk);
  // A handle number that is no window of this process still shows the window; the trace records it
  // as "no window".
  EXPECT_EQ(qtsapdflibw_getinfo(&info, reinterpret_cast<HWND>(0x1234), 5), dialog::kIdOk);
  QTSA_PDF_PARAM verify{doc, 0, QTSA_KIND_VERIFY, 0};
  // A parameter block of the verify kind is refused before any window is shown, so only two
  // requests are recorded.
  EXPECT_EQ(qtsapdflibw_getinfo(&verify, window, 5), QTSA_ERR_ARGUMENT);
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(shown[0].lines.size(), 2u);
  // The first line ends with the caller's verify status 5; the second names the TSA and the count
  // "(1)".
  EXPECT_EQ(shown[0].lines[0].substr(shown[0].lines[0].size() - 2), " 5");
  EXPECT_NE(shown[0].lines[1].find("Test Time-Stamp Authority 1"), std::string::npos);
  EXPECT_NE(shown[0].lines[1].find("(1)"), std::string::npos);
  QTSAPDFDocClose(doc);
  DestroyWindow(window);
  // A handle number that is no window of this process is not used as one.
  const Bytes trace = ReadFile(work_ + "/trace");
  const std::string text(trace.begin(), trace.end());
  EXPECT_NE(text.find("qtsapdflibw_getinfo|" + std::to_string(doc) + "|window|5|stamps=1|->1\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("qtsapdflibw_getinfo|" + std::to_string(doc) + "|no window|5|stamps=1|->1\n"),
            std::string::npos);
}

}  // namespace
