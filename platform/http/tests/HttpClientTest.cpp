/*
 * Tests Get against a loopback server that serves a scratch folder. The cases cover a byte-exact
 * download, failure with an empty body for every answer short of a complete 200, and TLS
 * verification against test certificates. The fixture builds the folder, the certificates and a
 * 3000-byte file once for the suite, and all plain-HTTP cases share one server. Each TLS case
 * starts its own server with its own certificate.
 */
#include "HttpClient.h"

#include <gtest/gtest.h>

#include <memory>

#include "LoopbackServer.h"
#include "TestSupport.h"

namespace {

using testing_support::LoopbackServer;
namespace ts = testing_support;

class HttpClientTest : public ::testing::Test {
 protected:
  // The shared state is held through raw static pointers made here and deleted in
  // TearDownTestSuite, so it lives exactly as long as the suite.
  static void SetUpTestSuite() {
    folder_ = new std::string(ts::ScratchDir("served"));
    certs_ = new std::string(ts::MakeTlsFixtures("certs"));
    // Bytes a text-mode transfer would change: zeros, line ends, high bytes.
    for (int i = 0; i < 3000; ++i) file_.push_back(static_cast<uint8_t>((i * 7) ^ (i >> 3)));
    file_[10] = 0;
    file_[11] = '\r';
    file_[12] = '\n';
    ts::WriteFile(*folder_ + "/list.dat", file_.data(), file_.size());
    server_ = new LoopbackServer(*folder_);
  }
  static void TearDownTestSuite() {
    delete server_;
    delete folder_;
    delete certs_;
  }
  static std::string Cert(const std::string& name) { return *certs_ + "/" + name; }

  static std::string* folder_;
  static std::string* certs_;
  static ts::Bytes file_;
  static LoopbackServer* server_;
};

std::string* HttpClientTest::folder_;
std::string* HttpClientTest::certs_;
ts::Bytes HttpClientTest::file_;
LoopbackServer* HttpClientTest::server_;

TEST_F(HttpClientTest, FetchesAFileByteForByte) {
  const std::string with_scheme = server_->base() + "/list.dat";
  // A server named without a scheme is reached over plain HTTP.
  const std::string without = "127.0.0.1:" + std::to_string(server_->port()) + "/list.dat";
  for (const std::string& url : {with_scheme, without}) {
    SCOPED_TRACE(url);
    const http::Response r = http::Get(url);
    ASSERT_EQ(r.status, http::Status::kOk) << r.error;
    EXPECT_EQ(r.http_code, 200);
    EXPECT_EQ(r.body, file_);
  }
}

TEST_F(HttpClientTest, AnythingButAComplete200IsAFailure) {
  struct Case {
    const char* name;
    std::string url;
    size_t cap;
    http::Status want;
    long code;
  };
  const std::string base = server_->base();
  // "body cut short" expects code 200 with kTransport: the status line arrived, so Get's non-200
  // check passes, but rc is not OK. With a cap of 2999, the 3000-byte file is one byte over.
  const Case cases[] = {
      {"missing file", base + "/absent.dat", 1 << 20, http::Status::kHttpStatus, 404},
      {"not found with a body", base + "/status/404", 1 << 20, http::Status::kHttpStatus, 404},
      {"authentication asked", base + "/status/401", 1 << 20, http::Status::kHttpStatus, 401},
      {"proxy authentication asked", base + "/status/407", 1 << 20, http::Status::kHttpStatus, 407},
      {"redirect is not followed", base + "/status/302", 1 << 20, http::Status::kHttpStatus, 302},
      {"no content", base + "/status/204", 1 << 20, http::Status::kHttpStatus, 204},
      {"server error", base + "/status/500", 1 << 20, http::Status::kHttpStatus, 500},
      {"body cut short", base + "/short/4000", 1 << 20, http::Status::kTransport, 200},
      {"body one byte over the cap", base + "/list.dat", 2999, http::Status::kTooLarge, 200},
      {"nothing listening", "http://127.0.0.1:1/list.dat", 1 << 20, http::Status::kTransport, 0},
      {"file address", "file:///etc/passwd", 1 << 20, http::Status::kBadUrl, 0},
      {"other protocol", "ftp://127.0.0.1/list.dat", 1 << 20, http::Status::kBadUrl, 0},
      {"empty address", "", 1 << 20, http::Status::kBadUrl, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http::Options options;
    options.max_body = c.cap;
    const http::Response r = http::Get(c.url, options);
    EXPECT_EQ(r.status, c.want) << r.error;
    EXPECT_EQ(r.http_code, c.code);
    // Every failure, including a cut or oversized body, leaves the body empty.
    EXPECT_TRUE(r.body.empty());
  }
  // A cap equal to the file's size succeeds, so the cap is inclusive.
  http::Options exact;
  exact.max_body = file_.size();
  EXPECT_EQ(http::Get(base + "/list.dat", exact).status, http::Status::kOk);
}

TEST_F(HttpClientTest, HttpsNeedsATrustedAuthorityAndTheRightHost) {
  struct Case {
    const char* name;
    const char* cert;
    const char* trust;  // "" trusts only the system's store
    http::Status want;
  };
  const Case cases[] = {
      {"issued by the trusted authority", "server", "ca.pem", http::Status::kOk},
      {"authority not in the system store", "server", "", http::Status::kTls},
      {"self-signed", "selfsigned", "ca.pem", http::Status::kTls},
      {"self-signed, trusted as itself", "selfsigned", "selfsigned.pem", http::Status::kOk},
      {"trusted authority, other host name", "wronghost", "ca.pem", http::Status::kTls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate server for each case, serving the same folder with that case's certificate and
    // key.
    LoopbackServer tls(*folder_, Cert(std::string(c.cert) + ".pem"), Cert(std::string(c.cert) + ".key"));
    http::Options options;
    // An empty trust leaves ca_file empty, so only the system store is used, and it does not hold
    // the test authority.
    if (*c.trust) options.ca_file = Cert(c.trust);
    const http::Response r = http::Get(tls.base() + "/list.dat", options);
    EXPECT_EQ(r.status, c.want) << r.error;
    if (c.want == http::Status::kOk) EXPECT_EQ(r.body, file_);
    else EXPECT_TRUE(r.body.empty());
  }
}

}  // namespace
