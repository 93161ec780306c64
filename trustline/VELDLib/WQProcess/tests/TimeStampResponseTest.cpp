// RFC 3161 answers and tokens against openssl: answers of `openssl ts
// -reply` (granted with accuracy, ordering, the TSA's name and a fraction
// of a second; plain; without certificates; a refused policy) read field by
// field beside `openssl ts -reply -text`, and hand-made tokens and answers
// (craft_timestamp.py) that break one rule each, so that every check of the
// token reader is reached. Every token we accept, openssl's `ts -verify`
// accepts as well (under the fixtures' CA), so we are never laxer than it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>
#include <string>

#include "AsciiText.h"
#include "PTimeStampResponseProcess.h"
#include "RecordTestUtil.h"
#include "TestSupport.h"

namespace {

using rectest::chain;
using rectest::hex;
using rectest::text;

std::string fixtureDir() { return testing_support::TestSetting("TIMESTAMP_FIXTURES"); }

ByteString fixture(const std::string& name) {
  const testing_support::Bytes b = testing_support::ReadFile(fixtureDir() + "/" + name);
  return ByteString(b.data(), static_cast<int>(b.size()));
}

// openssl's verdict on a fixture: "OK" or "FAILED".
std::string verdict(const std::string& stem) {
  std::string t = text(fixture("verdict_" + stem + ".txt"));
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// The fields of `openssl ts -reply -text`: "Name: value" lines, and the
// hex dump under "Message data" joined into "Message data".
std::map<std::string, std::string> opensslFields(const std::string& file) {
  std::map<std::string, std::string> fields;
  std::istringstream in(text(fixture(file)));
  std::string line;
  while (std::getline(in, line)) {
    const size_t dash = line.find(" - ");
    if (line.rfind("    ", 0) == 0 && dash != std::string::npos) {
      for (char c : line.substr(dash + 3, 48)) {
        if (std::isxdigit(static_cast<unsigned char>(c))) fields["Message data"] += c;
      }
      continue;
    }
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return fields;
}

std::string lowerNoLeadingZeros(std::string s) {
  if (s.rfind("0x", 0) == 0) s = s.substr(2);
  s = ascii::LowerText(s);
  const size_t first = s.find_first_not_of('0');
  return first == std::string::npos ? "" : s.substr(first);
}

// Our genTime as openssl prints a GeneralizedTime: "Dec  5 04:17:31.49 2026 GMT".
std::string opensslTime(int64_t seconds, const ByteString& digits) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  char head[64];
  std::strftime(head, sizeof head, "%b %e %H:%M:%S", &tm);
  std::string out = head;
  if (digits.getLength() > 0) out += "." + text(digits);
  return out + " " + std::to_string(tm.tm_year + 1900) + " GMT";
}

// The accuracy as openssl prints it.
std::string opensslAccuracy(PTimeStampResponseProcess& ts) {
  int seconds = -1, millis = -1, micros = -1;
  if (ts.getAccuracy(seconds, millis, micros) == POBJECT_ABSENT) return "unspecified";
  auto part = [](int v, const char* unit) {
    char digits[16];
    if (v == 0) return std::string("unspecified ") + unit;
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(v));
    const std::string even = std::string(std::strlen(digits) % 2, '0') + digits;  // whole octets
    return "0x" + even + " " + unit;
  };
  return part(seconds, "seconds") + ", " + part(millis, "millis") + ", " + part(micros, "micros");
}

std::string oidOfOpensslName(const std::string& name) {
  if (name == "sha1") return "1 3 14 3 2 26";
  if (name == "sha256") return "2 16 840 1 101 3 4 2 1";
  return "unexpected " + name;
}

TEST(TimeStampResponse, GrantedAnswersReadAsOpensslPrintsThem) {
  struct Case {
    const char* answer;  // tsr_<answer>.der
    const char* print;   // the openssl print-out of its token
    const char* token;   // openssl's -token_out of the same token
    int status;
  } const cases[] = {
      {"full", "tsr_full.txt", "token_full.der", 0},
      {"plain", "tsr_plain.txt", "token_plain.der", 0},
      {"mods", "tsr_full.txt", "token_full.der", 1},  // openssl's full token, granted with mods
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(verdict(std::string("tsr_") + c.answer), "OK");
    PTimeStampResponseProcess ts;
    ByteString token;
    ASSERT_EQ(ts.parseTimeStampResponse(fixture(std::string("tsr_") + c.answer + ".der"), &token), 0)
        << chain(ts.getErrorMessage());
    EXPECT_EQ(ts.getStatus(), c.status);
    EXPECT_EQ(hex(token), hex(fixture(c.token)));
    std::map<std::string, std::string> f = opensslFields(c.print);

    EXPECT_EQ(text(ts.getPolicy()), "1 2 3 4 1");
    EXPECT_EQ(text(ts.getHashAlg()), oidOfOpensslName(f["Hash Algorithm"]));
    EXPECT_EQ(hex(ts.getHashedMsg()), f["Message data"]);
    // The MessageImprint's DER ends with the hashed message's octets.
    const std::string imprint = hex(ts.getMessageImprint());
    ASSERT_GT(imprint.size(), f["Message data"].size());
    EXPECT_EQ(imprint.substr(imprint.size() - f["Message data"].size()), f["Message data"]);
    EXPECT_EQ(lowerNoLeadingZeros(hex(ts.getSerialNum())), lowerNoLeadingZeros(f["Serial number"]));
    int64_t time = 0;
    int fraction = -1;
    ByteString digits;
    ts.getGenTime(time, fraction, &digits);
    EXPECT_EQ(opensslTime(time, digits), f["Time stamp"]);
    EXPECT_EQ(fraction, digits.getLength() == 0 ? 0 : std::atoi(text(digits).c_str()));
    EXPECT_EQ(opensslAccuracy(ts), f["Accuracy"]);
    EXPECT_EQ(ts.getOrdering() ? "yes" : "no", f["Ordering"]);
    ts.getSerialNum();  // leaves its value in the buffer the getters share
    const ByteString nonce = ts.getNonce();
    if (f["Nonce"] == "unspecified") {
      EXPECT_EQ(ts.getError(), POBJECT_ABSENT);
      EXPECT_EQ(hex(nonce), "") << "no nonce is made up";
      EXPECT_EQ(chain(ts.getErrorMessage()), "PTimeStampResponseProcess::getNonce-m_pTSTInfo(4096),Nonce does not exist.");
    } else {
      EXPECT_EQ(ts.getError(), 0);
      EXPECT_EQ(lowerNoLeadingZeros(hex(nonce)), lowerNoLeadingZeros(f["Nonce"]));
    }
    EXPECT_EQ(hex(ts.getTSACert()), hex(fixture("tsa.der")));
    EXPECT_EQ(ts.getError(), 0);
    int count = -1;
    EXPECT_EQ(ts.getExtensionCnt(count), 0);
    EXPECT_EQ(count, 0);
  }
}

TEST(TimeStampResponse, HandMadeTokenWithExtensionsAndALeadingZeroFraction) {
  ASSERT_EQ(verdict("token_hand"), "OK");
  PTimeStampResponseProcess ts;
  ASSERT_EQ(ts.parseTimeStampToken(fixture("token_hand.der")), 0) << chain(ts.getErrorMessage());
  std::map<std::string, std::string> f = opensslFields("token_hand.txt");
  int64_t time = 0;
  int fraction = -1;
  ByteString digits;
  ts.getGenTime(time, fraction, &digits);
  EXPECT_EQ(text(digits), "05");  // not ".5"
  EXPECT_EQ(fraction, 5);
  EXPECT_EQ(opensslTime(time, digits), f["Time stamp"]);
  int64_t plainTime = 0;
  ts.getGenTime(plainTime, fraction);
  EXPECT_EQ(plainTime, time);
  EXPECT_EQ(opensslAccuracy(ts), f["Accuracy"]);
  EXPECT_EQ(hex(ts.getHashedMsg()), f["Message data"]);

  // The two extensions, the second critical, as openssl lists them.
  int count = 0;
  ASSERT_EQ(ts.getExtensionCnt(count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(f["1.2.3.4.8"], "critical");
  struct Ext {
    const char* oid;
    const char* value;
    bool critical;
  } const exts[] = {{"1 2 3 4 7", "0500", false}, {"1 2 3 4 8", "020107", true}};
  for (int i = 0; i < 2; ++i) {
    ByteString oid, value;
    bool critical = !exts[i].critical;
    ASSERT_EQ(ts.getExtension(i, oid, value, critical), 0);
    EXPECT_EQ(text(oid), exts[i].oid);
    EXPECT_EQ(hex(value), exts[i].value);
    EXPECT_EQ(critical, exts[i].critical);
  }
  ts.getNonce();
  const int keptBefore = ts.getError();
  for (int outside : {2, -1}) {
    ByteString oid("kept"), value;
    bool critical = false;
    EXPECT_EQ(ts.getExtension(outside, oid, value, critical), 2);
    EXPECT_EQ(chain(ts.getErrorMessage()),
              "PTimeStampResponseProcess::getExtension-nIndex(2),The index is exceed the count of extension.");
    EXPECT_EQ(text(oid), "kept");
  }
  EXPECT_EQ(ts.getError(), keptBefore);  // getExtension leaves the kept code alone
}

TEST(TimeStampResponse, EveryTokenCheck) {
  struct Case {
    const char* token;  // token_<token>.der
    int code;
    const char* trace;  // what the trace starts with, without file and line
    const char* inside; // a piece further in
  } const cases[] = {
      {"full", 0, "", ""},
      {"plain", 0, "", ""},
      {"hand", 0, "", ""},
      {"enveloped", 2, "PTimeStampResponseProcess::parseTimeStampToken-m_bsContentType(2),contentType is not signedData", ""},
      {"nocerts", 3, "PTimeStampResponseProcess::parseTimeStampToken-m_signedDataProcess(3),PSignedDataProcess::", "(4113)"},
      {"data", 5, "PTimeStampResponseProcess::parseTimeStampToken-bsEContentType(5),TSTInfo eContentType is not id-ct-TSTInfo", ""},
      {"notst", 6, "PTimeStampResponseProcess::parseTimeStampToken-m_pTSTInfo(6),RTSTInfo::", ""},
      {"v2", 7, "PTimeStampResponseProcess::parseTimeStampToken-SignerInfo(7),Only support TSTInfo version 1.", ""},
      {"two", 8, "PTimeStampResponseProcess::parseTimeStampToken-SignerInfo(8),The Time-stamp token MUST NOT contain any "
                 "signatures other than the signature of the TSA.", ""},
      {"uri", 12, "PTimeStampResponseProcess::parseTimeStampToken-compare(12),tsa field MUST correspond to one of the "
                  "subject names included in the certificate.", ""},
      {"universal", 13, "PTimeStampResponseProcess::parseTimeStampToken-certUtil(13),PCertUtil2::", ""},
      {"othername", 14, "PTimeStampResponseProcess::parseTimeStampToken-CompareByName(14),nRet = 1, "
                        "bsTSA = [cn=other TSA], bsSubjectDN = [cn=test TSA,o=Trustline Test,c=KR]", ""},
      {"serverauth", 16, "PTimeStampResponseProcess::parseTimeStampToken-pExtKeyUsageUtil(16),This certificate is not "
                         "for time stamp.", ""},
      {"noeku", 16, "PTimeStampResponseProcess::parseTimeStampToken-pExtKeyUsageUtil(16),This certificate is not for "
                    "time stamp.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const std::string stem = std::string("token_") + c.token;
    PTimeStampResponseProcess ts;
    const int code = ts.parseTimeStampToken(fixture(stem + ".der"));
    EXPECT_EQ(code, c.code) << chain(ts.getErrorMessage());
    EXPECT_EQ(ts.getError(), 0);  // parsing leaves the kept code alone
    if (code == 0) {
      EXPECT_EQ(verdict(stem), "OK");  // never laxer than openssl
      continue;
    }
    const std::string trace = chain(ts.getErrorMessage());
    EXPECT_EQ(trace.rfind(c.trace, 0), 0u) << trace;
    EXPECT_NE(trace.find(c.inside), std::string::npos) << trace;
  }
  PTimeStampResponseProcess ts;
  EXPECT_EQ(ts.parseTimeStampToken("not DER"), 1);
  EXPECT_EQ(chain(ts.getErrorMessage()).rfind("PTimeStampResponseProcess::parseTimeStampToken-tsToken(1),", 0), 0u);
}

TEST(TimeStampResponse, AnswersGrantedOrRefused) {
  struct Case {
    const char* answer;
    int code;
    int status;
    const char* statusText;
    unsigned failInfo;
    const char* failName;  // "kept" when no listed bit is set
  } const cases[] = {
      // Refused by openssl's TSA for a policy it does not know.
      {"tsr_policy.der", 0, 2, "Requested policy is not supported.", 0x00010000u, "unacceptedPolicy"},
      // Two texts, failInfo bits 2 and 5 (RFC 3161: badRequest, badDataFormat).
      {"tsr_refused.der", 0, 2, "first reason\r\nsecond reason", 0x24000000u, "badRequest"},
      {"tsr_waiting.der", 0, 3, "", 0, "kept"},
      // A granted answer whose token fails the token's check 8 or 3.
      {"tsr_two.der", 10, 0, "", 0, "kept"},
      {"tsr_nocerts.der", 5, 0, "", 0, "kept"},
      // Statuses that would read as granted if taken at face value, around a
      // token that verifies: the answer does not decode.
      {"tsr_status_long.der", 1, 0, "", 0, "kept"},
      {"tsr_status_negative.der", 1, 0, "", 0, "kept"},
  };
  // One object for all: each answer starts from nothing of the one before.
  PTimeStampResponseProcess ts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ByteString token("kept");
    EXPECT_EQ(ts.parseTimeStampResponse(fixture(c.answer), &token), c.code) << chain(ts.getErrorMessage());
    EXPECT_EQ(ts.getStatus(), c.status);
    EXPECT_EQ(text(ts.getStatusString()), c.statusText);
    ByteString name("kept");
    EXPECT_EQ(static_cast<unsigned>(ts.getFailInfo(&name)), c.failInfo);
    EXPECT_EQ(text(name), c.failName);
    if (c.status >= 2 || c.code == 1) {
      EXPECT_EQ(text(token), "kept");
    }
    if (c.code == 1) {
      EXPECT_EQ(chain(ts.getErrorMessage()).rfind("PTimeStampResponseProcess::parseTimeStampResponse-tsResp(1),", 0),
                0u)
          << chain(ts.getErrorMessage());
    }
  }
  const std::map<std::string, std::string> f = opensslFields("tsr_policy.txt");
  EXPECT_EQ(f.at("Status description"), "Requested policy is not supported.");
  EXPECT_EQ(f.at("Failure info"), "the requested TSA policy is not supported by the TSA");

  EXPECT_EQ(ts.parseTimeStampResponse(fixture("tsr_badtext.der"), nullptr), 2);
  EXPECT_EQ(chain(ts.getErrorMessage()).rfind("PTimeStampResponseProcess::parseTimeStampResponse-pPKIStatusInfo(2),", 0),
            0u)
      << chain(ts.getErrorMessage());
  EXPECT_EQ(ts.parseTimeStampResponse("not DER", nullptr), 1);
  EXPECT_EQ(chain(ts.getErrorMessage()).rfind("PTimeStampResponseProcess::parseTimeStampResponse-tsResp(1),", 0), 0u);
  // A token's trace comes through unchanged, with the token's own code.
  EXPECT_EQ(ts.parseTimeStampResponse(fixture("tsr_two.der"), nullptr), 10);
  EXPECT_EQ(chain(ts.getErrorMessage()).rfind("PTimeStampResponseProcess::parseTimeStampToken-SignerInfo(8),", 0), 0u);
}

// After a granted answer with every optional field, each later parse that
// fails or is refused shows none of that answer's token: neither its
// TSTInfo nor (where this input brings no SignedData) its TSA certificate.
TEST(TimeStampResponse, NothingOfAnEarlierTokenOutlivesTheNextParse) {
  struct Case {
    const char* name;
    bool answer;        // parseTimeStampResponse, else parseTimeStampToken
    const char* input;  // a fixture, or "" for bytes that are no DER
    int code;
    bool noSigner;      // the input brings no SignedData of its own
  } const cases[] = {
      {"refused answer", true, "tsr_policy.der", 0, true},
      {"waiting answer", true, "tsr_waiting.der", 0, true},
      {"answer that does not decode", true, "", 1, true},
      {"granted answer, token without certificates", true, "tsr_nocerts.der", 5, true},
      {"token of enveloped data", false, "token_enveloped.der", 2, true},
      {"token without a TSTInfo", false, "token_notst.der", 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PTimeStampResponseProcess ts;
    ASSERT_EQ(ts.parseTimeStampResponse(fixture("tsr_full.der"), nullptr), 0) << chain(ts.getErrorMessage());
    int seconds = 0, millis = 0, micros = 0;
    ASSERT_EQ(ts.getAccuracy(seconds, millis, micros), 0);
    ASSERT_TRUE(ts.getOrdering());
    const ByteString input = *c.input != '\0' ? fixture(c.input) : ByteString("not DER");
    EXPECT_EQ(c.answer ? ts.parseTimeStampResponse(input, nullptr) : ts.parseTimeStampToken(input), c.code)
        << chain(ts.getErrorMessage());
    ts.getPolicy();
    EXPECT_EQ(ts.getError(), 1);  // no TSTInfo, so no policy
    EXPECT_EQ(text(ts.getHashedMsg()), "");
    EXPECT_EQ(ts.getAccuracy(seconds, millis, micros), POBJECT_ABSENT);
    EXPECT_FALSE(ts.getOrdering());
    ts.getNonce();
    EXPECT_EQ(ts.getError(), POBJECT_ABSENT);
    int64_t time = -1;
    int fraction = -1;
    ByteString digits("kept");
    ts.getGenTime(time, fraction, &digits);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(fraction, 0);
    EXPECT_EQ(text(digits), "");
    if (c.noSigner) {
      EXPECT_EQ(ts.getTSACert().getLength(), 0);
      EXPECT_EQ(ts.getError(), POBJECT_ABSENT);
    }
  }
}

TEST(TimeStampResponse, GettersBeforeAnyToken) {
  PTimeStampResponseProcess ts;
  ByteString seed = ts.getTSACert();
  EXPECT_EQ(ts.getError(), POBJECT_ABSENT);
  EXPECT_EQ(chain(ts.getErrorMessage()),
            "PTimeStampResponseProcess::getTSACert-m_signedDataProcess(4096),SignerCert does not exist.");
  int s = 0, m = 0, u = 0;
  EXPECT_EQ(ts.getAccuracy(s, m, u), POBJECT_ABSENT);
  EXPECT_EQ(chain(ts.getErrorMessage()), "PTimeStampResponseProcess::getAccuracy-m_pTSTInfo(4096),Accuracy does not exist.");
  EXPECT_FALSE(ts.getOrdering());
  ByteString name("kept");
  EXPECT_EQ(ts.getFailInfo(&name), 0);
  EXPECT_EQ(text(name), "kept");
}

}  // namespace
