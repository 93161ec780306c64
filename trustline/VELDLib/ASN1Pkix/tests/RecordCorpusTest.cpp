// Every certificate and CRL we can find, through the records: the ones the
// openssl command line made for this suite and the published vectors of
// python3-cryptography-vectors (PKITS included). Each one is decoded, its
// members are read and compared with what a strict DER parser
// (python3-cryptography) and pyasn1 read, and it is encoded again and
// compared byte for byte; its to-be-signed body, re-encoded and as kept,
// must equal the body those parsers (and `openssl asn1parse -strparse`)
// cut out. Failures name the file.
#include "RCertificate.h"
#include "RCertificateList.h"
#include "RAttributeTypeAndValue.h"
#include "RExtension.h"
#include "RRelativeDistinguishedName.h"
#include "RRevokedCertificate.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using rectest::bs;
using rectest::hex;
using rectest::text;

// One oracle block with the strict parser's verdict ("oracle ok" or the
// refusal) read out of it; an absent fact reads as "".
struct Item : rectest::OracleItem {
  bool accepted = false;  // by the strict parser
  std::string refusal;

  std::string fact(const std::string& key) const { return has(key) ? OracleItem::fact(key) : ""; }
};

std::vector<Item> readOracle(const std::string& output) {
  std::vector<Item> items;
  for (const rectest::OracleItem& block : rectest::readOracleItems(output)) {
    Item item;
    static_cast<rectest::OracleItem&>(item) = block;
    item.accepted = item.fact("oracle") == "ok";
    if (!item.accepted) item.refusal = item.fact("oracle");
    items.push_back(item);
  }
  return items;
}

// The items of a whole run of the oracle over the fixtures and the vectors;
// read once for the suite.
const std::vector<Item>& corpus() {
  static const std::vector<Item> items = [] {
    const auto run = testing_support::RunCommand(testing_support::OraclePython() + " " +
                                                 testing_support::ShellQuote(rectest::oracleScript()) +
                                                 " " + testing_support::ShellQuote(rectest::fixtures()) +
                                                 " " +
                                                 testing_support::ShellQuote(testing_support::PublishedVectorPath("x509")));
    EXPECT_EQ(run.exit_code, 0) << "python3-cryptography, python3-cryptography-vectors and "
                                   "python3-pyasn1-modules are required";
    return readOracle(run.output);
  }();
  return items;
}

// The fields of a fact line, split at single blanks (an empty last field,
// such as an empty extension value, counts).
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t blank = s.find(' '); blank != std::string::npos; blank = s.find(' ', start)) {
    out.push_back(s.substr(start, blank - start));
    start = blank + 1;
  }
  out.push_back(s.substr(start));
  return out;
}

std::string blankOid(std::string dotted) {
  for (char& c : dotted) {
    if (c == '.') c = ' ';
  }
  return dotted;
}

// An INTEGER's content octets without one leading sign octet, as the
// serial-number getters give them.
std::string withoutSignOctet(const std::string& hexOctets) {
  if (hexOctets.size() > 2 && (hexOctets.compare(0, 2, "00") == 0 || hexOctets.compare(0, 2, "ff") == 0)) {
    return hexOctets.substr(2);
  }
  return hexOctets;
}

// Extension lines ("<oid> <critical> <value>") against a decoded list.
void checkExtensions(const std::string& where, RExtensions& list,
                     const std::vector<std::string>& expected) {
  SCOPED_TRACE(where);
  ASSERT_EQ(list.getCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < list.getCount(); ++i) {
    const std::vector<std::string> w = words(expected[static_cast<size_t>(i)]);
    ASSERT_EQ(w.size(), 3u);
    RExtension e(list.get(i));
    ASSERT_EQ(e.getError(), 0) << rectest::chain(e.getErrorMessage());
    EXPECT_EQ(text(e.getExtensionID()), blankOid(w[0]));
    EXPECT_EQ(e.getCritical(), w[1] == "1") << w[0];
    EXPECT_EQ(hex(e.getExtnValue()), w[2]) << w[0];
    // Strict DER leaves nothing for the record to normalise.
    const std::string element = hex(list.get(i));
    EXPECT_EQ(hex(e.toASN1Object()), element) << w[0];
  }
}

// Every RDN and every attribute of a name, decoded on its own and encoded
// back to the bytes it came from.
void checkName(const std::string& where, RRDNSequence& name) {
  SCOPED_TRACE(where);
  for (int i = 0; i < name.getCount(); ++i) {
    const ByteString rdnDer = name.get(i);
    RRelativeDistinguishedName rdn(rdnDer);
    ASSERT_EQ(rdn.getError(), 0) << rectest::chain(rdn.getErrorMessage());
    ASSERT_GE(rdn.getCount(), 1);
    for (int j = 0; j < rdn.getCount(); ++j) {
      const ByteString atvDer = rdn.get(j);
      RAttributeTypeAndValue atv(atvDer);
      ASSERT_EQ(atv.getError(), 0) << rectest::chain(atv.getErrorMessage());
      EXPECT_EQ(hex(atv.toASN1Object()), hex(atvDer));
    }
    EXPECT_EQ(hex(rdn.toASN1Object()), hex(rdnDer));
  }
}

void checkCertificate(const Item& it, RCertificate& cert) {
  RTBSCertificate& tbs = cert.getTBSCertificate();
  EXPECT_EQ(tbs.getVersion(), std::stoi(it.fact("version")));
  EXPECT_EQ(hex(tbs.getSerialNumberByteString(true)), it.fact("serial"));
  EXPECT_EQ(text(cert.getSignatureAlgorithm().getAlgorithm()), blankOid(it.fact("sigalg")));
  EXPECT_EQ(hex(tbs.getIssuer().toASN1Object()), it.fact("issuer"));
  EXPECT_EQ(hex(tbs.getSubject().toASN1Object()), it.fact("subject"));
  checkName("issuer", tbs.getIssuer());
  checkName("subject", tbs.getSubject());
  EXPECT_EQ(tbs.getValidity().getNotBefore(), std::stoll(it.fact("notbefore")));
  EXPECT_EQ(tbs.getValidity().getNotAfter(), std::stoll(it.fact("notafter")));
  EXPECT_EQ(hex(tbs.toASN1Object()), it.fact("tbs"));
  EXPECT_EQ(hex(cert.getEncodedTBSCertificate()), it.fact("tbs"));
  EXPECT_EQ(hex(cert.getSignature()), it.fact("signature"));
  if (it.has("extcount")) {
    const bool present = (tbs.getBitMask() & RTBSCertificate::kExtensions) != 0;
    EXPECT_EQ(present ? tbs.getExtensions().getCount() : 0, std::stoi(it.fact("extcount")));
    if (present) checkExtensions("extensions", tbs.getExtensions(), it.all("ext"));
  }
}

void checkCrl(const Item& it, RCertificateList& crl) {
  RTBSCertList& tbs = crl.getTBSCertList();
  EXPECT_EQ(tbs.getVersion(), std::stoi(it.fact("version")));
  EXPECT_EQ((tbs.getBitMask() & RTBSCertList::kVersion) != 0, it.fact("version") != "0");
  EXPECT_EQ(text(crl.getSignatureAlgorithm().getAlgorithm()), blankOid(it.fact("sigalg")));
  EXPECT_EQ(hex(tbs.getIssuer().toASN1Object()), it.fact("issuer"));
  checkName("issuer", tbs.getIssuer());
  EXPECT_EQ(tbs.getThisUpdate().getTime(), std::stoll(it.fact("thisupdate")));
  if (it.fact("nextupdate") == "none") {
    EXPECT_EQ(tbs.getBitMask() & RTBSCertList::kNextUpdate, 0);
  } else {
    EXPECT_NE(tbs.getBitMask() & RTBSCertList::kNextUpdate, 0);
    EXPECT_EQ(tbs.getNextUpdate().getTime(), std::stoll(it.fact("nextupdate")));
  }
  EXPECT_EQ(hex(tbs.toASN1Object()), it.fact("tbs"));
  EXPECT_EQ(hex(crl.getEncodedTBSCertList()), it.fact("tbs"));
  EXPECT_EQ(hex(crl.getSignature()), it.fact("signature"));
  const bool hasExtensions = (tbs.getBitMask() & RTBSCertList::kCrlExtensions) != 0;
  EXPECT_EQ(hasExtensions ? tbs.getCrlExtensions().getCount() : 0, std::stoi(it.fact("extcount")));
  if (hasExtensions) checkExtensions("CRL extensions", tbs.getCrlExtensions(), it.all("ext"));

  // Entries and their extensions, in order; each entry decoded on its own.
  ASSERT_EQ(tbs.getRevokedCertificateCount(), std::stoi(it.fact("entrycount")));
  std::vector<std::string> entryExts = it.all("entryext");
  size_t nextExt = 0;
  const std::vector<std::string> entries = it.all("entry");
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const std::vector<std::string> w = words(entries[i]);
    ASSERT_EQ(w.size(), 3u);
    RRevokedCertificate entry(tbs.getRevokedCertificate(static_cast<int>(i)));
    ASSERT_EQ(entry.getError(), 0) << rectest::chain(entry.getErrorMessage());
    EXPECT_EQ(hex(entry.getUserCertificateByteString()), withoutSignOctet(w[0]));
    EXPECT_EQ(entry.getRevocationDate().getTime(), std::stoll(w[1]));
    const size_t count = static_cast<size_t>(std::stoi(w[2]));
    EXPECT_EQ((entry.getBitMask() & RRevokedCertificate::kCrlEntryExtensions) != 0, count > 0);
    if (count > 0 && nextExt + count <= entryExts.size()) {
      checkExtensions("entry extensions", entry.getCrlEntryExtensions(),
                      std::vector<std::string>(entryExts.begin() + static_cast<long>(nextExt),
                                               entryExts.begin() + static_cast<long>(nextExt + count)));
    }
    nextExt += count;
  }
}

// How a vector that the strict parser refuses, or that does not come back
// byte for byte, fares here, and why.
struct Departure {
  const char* name;
  int code;            // what decoding returns (0: it decodes)
  bool sameBytes;      // when it decodes: whether it encodes back unchanged
  const char* why;
};

const Departure kDepartures[] = {
    // Decoded: these records read more than a strict parser accepts.
    {"custom/crl_bad_version.pem#0", 0, true, "any INTEGER is held as the version"},
    {"custom/invalid_version.pem#0", 0, true, "any INTEGER is held as the version"},
    {"custom/invalid_utf8_common_name.pem#0", 0, true,
     "names hold their values as encodings; the text is not read here"},
    {"custom/long-form-name-attribute.pem#0", 0, true,
     "names hold their values as encodings; the long-form tag is kept"},
    {"ed25519/ed25519-rfc8410.pem#0", 0, true,
     "an explicit critical FALSE is read; the extension list keeps its elements as they came"},
    {"PKITS_data/crls/NegativeSerialNumberCACRL.crl", 0, true, "negative serial numbers are held"},
    // Refused with a code.
    {"badasn1time.pem#0", 4, false,
     "notAfter is a UTCTime of 14 characters: RTBSCertificate fails decoding m_validity"},
    {"custom/crl_invalid_time.der", 4, false,
     "thisUpdate is no valid UTCTime: RTBSCertList fails decoding m_thisUpdate"},
    {"cryptography-scts-tbs-precert.der", 2, false,
     "a to-be-signed body, not a certificate: it has more than three components"},
};

const Departure* departureOf(const std::string& name) {
  for (const Departure& d : kDepartures) {
    if (name == d.name) return &d;
  }
  return nullptr;
}

// One item: decoded with its expected code, read, encoded back.
void checkItem(const Item& it) {
  SCOPED_TRACE(it.name);
  const ByteString der = bs(it.der);
  const Departure* departure = departureOf(it.name);
  if (!it.accepted) {
    EXPECT_NE(departure, nullptr) << "refused by the strict parser (" << it.refusal
                                  << ") but not listed with its outcome here";
  }
  const int expectedCode = departure != nullptr ? departure->code : 0;
  const bool sameBytes = departure == nullptr || departure->sameBytes;
  if (it.kind == "cert") {
    RCertificate cert(der);
    ASSERT_EQ(cert.getError(), expectedCode) << rectest::chain(cert.getErrorMessage());
    if (expectedCode != 0) return;
    if (it.accepted) checkCertificate(it, cert);
    const ByteString& again = cert.toASN1Object();
    ASSERT_EQ(cert.getError(), 0) << rectest::chain(cert.getErrorMessage());
    EXPECT_EQ(hex(again) == it.der, sameBytes);
    EXPECT_EQ(hex(cert.getEncodedCertificate()), it.der);
  } else {
    RCertificateList crl(der);
    ASSERT_EQ(crl.getError(), expectedCode) << rectest::chain(crl.getErrorMessage());
    if (expectedCode != 0) return;
    if (it.accepted) checkCrl(it, crl);
    const ByteString& again = crl.toASN1Object();
    ASSERT_EQ(crl.getError(), 0) << rectest::chain(crl.getErrorMessage());
    EXPECT_EQ(hex(again) == it.der, sameBytes);
    EXPECT_EQ(hex(crl.getEncodedCertificateList()), it.der);
  }
}

TEST(RecordCorpus, EveryCertificateAndCrlDecodesReadsAndEncodesBack) {
  const std::vector<Item>& items = corpus();
  std::set<std::string> seen;
  for (const Item& it : items) {
    seen.insert(it.name);
    checkItem(it);
  }
  // The corpus is what it should be: every listed departure was met, and
  // the vectors are there (PKITS alone has a few hundred files).
  for (const Departure& d : kDepartures) EXPECT_EQ(seen.count(d.name), 1u) << d.name;
  size_t pkits = 0;
  for (const std::string& name : seen) pkits += name.compare(0, 10, "PKITS_data") == 0 ? 1 : 0;
  EXPECT_GE(pkits, 500u);
}

// The fixtures made by the openssl command line are all in the corpus, and
// their bodies as `openssl asn1parse -strparse` cut them are what the
// records give back.
TEST(RecordCorpus, OpensslFixturesBodiesMatchAsn1parse) {
  std::map<std::string, const Item*> byName;
  for (const Item& it : corpus()) byName[it.name] = &it;
  DIR* dir = opendir(rectest::fixtures().c_str());
  ASSERT_NE(dir, nullptr) << rectest::fixtures();
  int bodies = 0;
  int wholes = 0;
  for (dirent* e = readdir(dir); e != nullptr; e = readdir(dir)) {
    const std::string file = e->d_name;
    const std::string suffix = ".tbs.der";
    const auto endsWith = [&file](const std::string& end) {
      return file.size() > end.size() && file.compare(file.size() - end.size(), end.size(), end) == 0;
    };
    if (!endsWith(suffix)) {
      wholes += endsWith(".der") ? 1 : 0;
      continue;
    }
    const std::string whole = file.substr(0, file.size() - suffix.size()) + ".der";
    SCOPED_TRACE(whole);
    const testing_support::Bytes body = testing_support::ReadFile(rectest::fixtures() + "/" + file);
    const std::string bodyHex = testing_support::ToHex(body);
    ASSERT_EQ(byName.count(whole), 1u);
    const Item& it = *byName[whole];
    EXPECT_TRUE(it.accepted);
    if (it.kind == "cert") {
      RCertificate cert(bs(it.der));
      ASSERT_EQ(cert.getError(), 0);
      EXPECT_EQ(hex(cert.getTBSCertificate().toASN1Object()), bodyHex);
      EXPECT_EQ(hex(cert.getEncodedTBSCertificate()), bodyHex);
    } else {
      RCertificateList crl(bs(it.der));
      ASSERT_EQ(crl.getError(), 0);
      EXPECT_EQ(hex(crl.getTBSCertList().toASN1Object()), bodyHex);
      EXPECT_EQ(hex(crl.getEncodedTBSCertList()), bodyHex);
    }
    ++bodies;
  }
  closedir(dir);
  EXPECT_EQ(bodies, wholes);
  EXPECT_GE(bodies, 12);
}

}  // namespace
