// The content-info, signed-data and signer-info records: messages that the
// openssl command line signed (CMS and PKCS#7, with and without signed
// attributes, by key identifier, streamed, degenerate certificate and CRL
// carriers, time-stamp tokens) are decoded, read through the getters,
// compared with what pyasn1 reads (record_oracle.py --signed) and written
// back byte for byte; one table of malformed input per record gives the
// codes, labels and fixed texts; small inputs show the choices this code
// base made where the published modules leave room.
#include "RAttributes.h"
#include "RCertificateChoices.h"
#include "RCertificateList.h"
#include "RContentInfo.h"
#include "RESSCertID.h"
#include "RSignedData.h"
#include "RSigningCertificate.h"
#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::MalformedCase;
using rectest::maker;
using rectest::seq;
using rectest::text;

const std::string kDataOid = "06092a864886f70d010701";    // id-data
const std::string kSignedOid = "06092a864886f70d010702";  // id-signedData
const std::string kInt = "020101";
const std::string kOctets = "040461626364";

// The trace without its "[file:line]" parts begins with `head`.
::testing::AssertionResult traceBegins(RObject& r, const std::string& head) {
  const std::string got = chain(r.getErrorMessage());
  if (got.compare(0, head.size(), head) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got;
}

// --- RContentInfo ---

TEST(RecordContentInfo, ContentOptionalAndPassedOver) {
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    std::string content;  // hex
    std::string written;  // hex; the input when empty
  };
  const std::string inner = seq(kInt + kOctets);
  const Case cases[] = {
      {"type alone", seq(kSignedOid), 0, "", ""},
      {"with content", seq(kSignedOid + element("a0", inner)), RContentInfo::kContent, inner, ""},
      {"a primitive content", seq(kDataOid + element("a0", kOctets)), RContentInfo::kContent, kOctets, ""},
      {"third component passed over", seq(kDataOid + element("a0", kOctets) + kInt), RContentInfo::kContent,
       kOctets, seq(kDataOid + element("a0", kOctets))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RContentInfo info(bs(c.input));
    ASSERT_EQ(info.getError(), 0) << chain(info.getErrorMessage());
    EXPECT_EQ(info.getBitMask(), c.bits);
    EXPECT_EQ(hex(info.getContent()), c.content);
    EXPECT_EQ(text(info.getContentType()), c.input.find(kSignedOid) != std::string::npos
                                                ? "1 2 840 113549 1 7 2"
                                                : "1 2 840 113549 1 7 1");
    EXPECT_EQ(hex(info.toASN1Object()), c.written.empty() ? c.input : c.written);
    EXPECT_EQ(info.getError(), 0);
  }
}

// A ContentInfo without content never hands out an earlier record's content.
TEST(RecordContentInfo, DecodingDropsTheContentHeldBefore) {
  RContentInfo info(bs(seq(kDataOid + element("a0", kOctets))));
  ASSERT_EQ(info.getBitMask(), RContentInfo::kContent);
  ASSERT_EQ(info.fromASN1Object(bs(seq(kSignedOid))), 0);
  EXPECT_EQ(info.getBitMask(), 0);
  EXPECT_EQ(hex(info.getContent()), "");
  EXPECT_EQ(hex(info.toASN1Object()), seq(kSignedOid));
  // A failed decode leaves the record as it was, content included.
  info.setContent(bs(kOctets));
  EXPECT_EQ(info.fromASN1Object(bs(seq(kSignedOid + element("a1", kOctets)))), 10);
  EXPECT_EQ(info.getBitMask(), RContentInfo::kContent);
  EXPECT_EQ(hex(info.getContent()), kOctets);
}

TEST(RecordContentInfo, BuiltMemberByMember) {
  RContentInfo info;
  EXPECT_EQ(info.setContentType("1.2.840.113549.1.7.2"), 0);
  const std::string signedData = seq(kInt + "3100" + seq(kDataOid) + "3100");
  info.setContent(bs(signedData));
  const std::string expected = seq(kSignedOid + element("a0", signedData));
  EXPECT_EQ(hex(info.toASN1Object()), expected);
  RContentInfo back(bs(expected));
  EXPECT_EQ(hex(back.getContent()), signedData);
  // A refused identifier leaves the type as it was.
  EXPECT_EQ(info.setContentType("not an oid"), 1);
  EXPECT_TRUE(traceBegins(info, "RContentInfo::setContentType-m_contentType(1),"));
  EXPECT_EQ(text(info.getContentType()), "1 2 840 113549 1 7 2");
}

TEST(RecordSignedDataMalformed, ContentInfo) {
  const MalformedCase cases[] = {
      {"not a sequence", maker<RContentInfo>(), kInt, 1, "RContentInfo::fromASN1Object-asnSeq(1),", false},
      {"empty", maker<RContentInfo>(), seq(""), 2,
       "RContentInfo::fromASN1Object-asnSeq(2),At least 1 component is required.", true},
      {"type an integer", maker<RContentInfo>(), seq(kInt), 5,
       "RContentInfo::fromASN1Object-m_contentType(5),contentType component is not ASN1_TAG_OID.", true},
      {"content tagged 1", maker<RContentInfo>(), seq(kDataOid + element("a1", kOctets)), 10,
       "RContentInfo::fromASN1Object-asnSeq(10),content option number is not 0.", true},
      {"content untagged", maker<RContentInfo>(), seq(kDataOid + kOctets), 10,
       "RContentInfo::fromASN1Object-asnSeq(10),content option number is not 0.", true},
      {"two elements in the [0]", maker<RContentInfo>(), seq(kDataOid + element("a0", kOctets + kInt)), 8,
       "RContentInfo::fromASN1Object-asnSeqContent(8),asnSeqContent does not have 1 component.", true},
      {"empty [0]", maker<RContentInfo>(), seq(kDataOid + "a000"), 8,
       "RContentInfo::fromASN1Object-asnSeqContent(8),asnSeqContent does not have 1 component.", true},
  };
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

// --- RAttributes ---

TEST(RecordAttributes, UncheckedElementsAndTheConstructorFromDer) {
  RAttributes list;
  const std::string odd = "0401ff";  // not an Attribute at all
  EXPECT_EQ(list.add(bs(odd)), 0);
  EXPECT_EQ(list.getCount(), 1);
  EXPECT_EQ(hex(list.toASN1Object()), element("31", odd));
  EXPECT_EQ(hex(list.get(list.getCount())), "");
  EXPECT_EQ(list.getError(), 1);
  EXPECT_TRUE(traceBegins(list, "RAttributes::get-m_SET(1),"));
  // From DER: the set decoder's code alone, no trace.
  RAttributes bad(bs(seq(odd)));
  EXPECT_NE(bad.getError(), 0);
  EXPECT_EQ(text(bad.getErrorMessage()), "");
  EXPECT_EQ(bad.getCount(), 0);
  RAttributes empty(bs("3100"));
  EXPECT_EQ(empty.getError(), 0);
  EXPECT_EQ(empty.getCount(), 0);
  EXPECT_EQ(hex(empty.toASN1Object()), "3100");
}

// --- Signed messages from the openssl command line ---

// The oracle's blocks: the file, its DER and its facts in order.
struct SignedItem {
  std::string name;
  std::string der;
  std::string expected;  // the DER the records write, when not `der` itself
  std::vector<std::pair<std::string, std::string>> facts;

  std::string fact(const std::string& key) const {
    for (const auto& f : facts) {
      if (f.first == key) return f.second;
    }
    return "?";
  }
  std::vector<std::string> all(const std::string& key) const {
    std::vector<std::string> out;
    for (const auto& f : facts) {
      if (f.first == key) out.push_back(f.second);
    }
    return out;
  }
};

const std::vector<SignedItem>& signedFixtures() {
  static const std::vector<SignedItem> items = [] {
    const auto run = testing_support::RunCommand(
        testing_support::OraclePython() + " " + testing_support::ShellQuote(rectest::oracleScript()) +
        " --signed " + testing_support::ShellQuote(rectest::fixtures() + "/signed"));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::vector<SignedItem> out;
    std::istringstream in(run.output);
    std::string line;
    SignedItem current;
    while (std::getline(in, line)) {
      const size_t blank = line.find(' ');
      const std::string key = line.substr(0, blank);
      const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
      if (key == "item") {
        current = SignedItem();
        current.name = value;
      } else if (key == "der") {
        current.der = value;
      } else if (key == "expected") {
        current.expected = value;
      } else if (key == "end") {
        out.push_back(current);
      } else {
        current.facts.emplace_back(key, value);
      }
    }
    return out;
  }();
  return items;
}

std::string blankOid(std::string dotted) {
  for (char& c : dotted) c = c == '.' ? ' ' : c;
  return dotted;
}

std::string withoutLeadingZeros(const std::string& hexText) {
  const size_t at = hexText.find_first_not_of('0');
  return at == std::string::npos ? "" : hexText.substr(at);
}

std::string oidOf(const ByteString& algorithmDer) {
  RAlgorithmIdentifier alg(algorithmDer);
  EXPECT_EQ(alg.getError(), 0);
  return text(alg.getAlgorithm());
}

// Decodes the hex into a record of class R, expects success and the same
// bytes written again.
template <class R>
void roundTrip(R& record, const std::string& der, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(record.fromASN1Object(bs(der)), 0) << chain(record.getErrorMessage());
  EXPECT_EQ(hex(record.toASN1Object()), der);
  EXPECT_EQ(record.getError(), 0);
}

// One signer against the oracle's "signer" line and its "attr" lines.
void checkSigner(const SignedItem& item, int index, const std::string& der) {
  SCOPED_TRACE("signer " + std::to_string(index));
  RSignerInfo signer;
  roundTrip(signer, der, "SignerInfo");
  std::istringstream facts(item.all("signer").at(static_cast<size_t>(index)));
  std::string version, kind, who, digest, signedCount, sigAlg, signature, unsignedCount;
  facts >> version >> kind >> who >> digest >> signedCount >> sigAlg >> signature >> unsignedCount;
  EXPECT_EQ(std::to_string(signer.getVersion()), version);
  RSignerIdentifier& sid = signer.getSid();
  if (kind == "ski") {
    EXPECT_EQ(sid.getBitMask(), RSignerIdentifier::kSubjectKeyIdentifier);
    EXPECT_EQ(hex(sid.getSubjectKeyIdentifier()), who);
  } else {
    EXPECT_EQ(sid.getBitMask(), RSignerIdentifier::kIssuerAndSerialNumber);
    EXPECT_EQ(withoutLeadingZeros(hex(sid.getIssuerAndSerialNumber().getSerialNumber())), withoutLeadingZeros(who));
  }
  EXPECT_EQ(text(signer.getDigestAlgorithm().getAlgorithm()), blankOid(digest));
  EXPECT_EQ(text(signer.getSignatureAlgorithm().getAlgorithm()), blankOid(sigAlg));
  EXPECT_EQ(hex(signer.getSignature()), signature);
  EXPECT_EQ((signer.getBitMask() & RSignerInfo::kSignedAttrs) != 0, signedCount != "-1");
  EXPECT_EQ((signer.getBitMask() & RSignerInfo::kUnsignedAttrs) != 0, unsignedCount != "-1");
  if (signedCount == "-1") return;
  RAttributes& attrs = signer.getSignedAttrs();
  ASSERT_EQ(std::to_string(attrs.getCount()), signedCount);
  std::vector<std::string> types;
  for (const std::string& a : item.all("attr")) {
    if (a.compare(0, a.find(' '), std::to_string(index)) == 0) types.push_back(a.substr(a.find(' ') + 1));
  }
  ASSERT_EQ(types.size(), static_cast<size_t>(attrs.getCount()));
  for (int j = 0; j < attrs.getCount(); ++j) {
    RAttribute attr;
    roundTrip(attr, hex(attrs.get(j)), "attribute");
    EXPECT_EQ(text(attr.getAttrType()), blankOid(types[static_cast<size_t>(j)]));
    if (types[static_cast<size_t>(j)] != "1.2.840.113549.1.9.16.2.12") continue;
    // The time-stamp authority's ESS signing certificate.
    RSigningCertificate signing;
    roundTrip(signing, hex(attr.getAttrValue(0)), "SigningCertificate");
    EXPECT_EQ(signing.getBitMask(), 0);
    ASSERT_EQ(signing.getESSCertIDCount(), 1);
    RESSCertID id;
    roundTrip(id, hex(signing.getESSCertID(0)), "ESSCertID");
    EXPECT_EQ(hex(id.getCertHash()), item.fact("esscert"));
    // openssl names the certificate by its hash alone.
    EXPECT_EQ(id.getBitMask(), 0);
  }
  // The signed attributes go out under A0 again.
  const std::string written = hex(signer.toASN1Object());
  EXPECT_NE(written.find("a0" + hex(attrs.toASN1Object()).substr(2)), std::string::npos);
}

TEST(RecordSignedData, MessagesFromOpensslAgainstPyasn1) {
  const std::vector<SignedItem>& items = signedFixtures();
  ASSERT_EQ(items.size(), 12u) << "the fixture script makes twelve signed messages";
  for (const SignedItem& item : items) {
    SCOPED_TRACE(item.name);
    RContentInfo info(bs(item.der));
    ASSERT_EQ(info.getError(), 0) << chain(info.getErrorMessage());
    EXPECT_EQ(text(info.getContentType()), blankOid(item.fact("contenttype")));
    // Byte for byte. The ContentInfo holds its content as it came; the
    // SignedData of a streamed message comes out as the DER openssl writes
    // for it.
    if (item.expected.empty()) {
      EXPECT_EQ(hex(info.toASN1Object()), item.der);
    }
    RSignedData data(info.getContent());
    ASSERT_EQ(data.getError(), 0) << chain(data.getErrorMessage());
    RContentInfo der(bs(item.expected.empty() ? item.der : item.expected));
    EXPECT_EQ(hex(data.toASN1Object()), hex(der.getContent()));
    EXPECT_EQ(std::to_string(data.getVersion()), item.fact("version"));
    EXPECT_EQ(data.isContentInfo(), 0);
    std::string digests;
    for (int i = 0; i < data.getDigestAlgorithms().getCount(); ++i) {
      digests += (i ? " " : "") + oidOf(data.getDigestAlgorithms().getDigestAlgorithmIdentifier(i));
    }
    EXPECT_EQ(digests, blankOid(item.fact("digestalgs")));
    REncapsulatedContentInfo& encap = data.getEncapContentInfo();
    EXPECT_EQ(text(encap.getContentType()), blankOid(item.fact("econtenttype")));
    const std::string content = item.fact("econtent");
    EXPECT_EQ(encap.getBitMask(), content == "-" ? 0 : REncapsulatedContentInfo::kEContent);
    if (content != "-") {
      EXPECT_EQ(hex(encap.getContent()), content);
    }
    const std::string certs = item.fact("certs");
    EXPECT_EQ((data.getBitMask() & RSignedData::kCertificates) != 0, certs != "-1");
    if (certs != "-1") {
      RCertificateSet& set = data.getCertificates();
      ASSERT_EQ(std::to_string(set.getCount()), certs);
      for (int i = 0; i < set.getCount(); ++i) {
        RCertificateChoices choice;
        roundTrip(choice, hex(set.getCertificateChoices(i)), "certificate choice");
        EXPECT_EQ(choice.getBitMask(), RCertificateChoices::kCertificate);
        RCertificate cert;
        roundTrip(cert, hex(choice.getCertificate()), "certificate");
      }
    }
    const std::string crls = item.fact("crls");
    EXPECT_EQ((data.getBitMask() & RSignedData::kCrls) != 0, crls != "-1");
    if (crls != "-1") {
      RCertificateRevocationLists& list = data.getCrls();
      ASSERT_EQ(std::to_string(list.getCount()), crls);
      RCertificateList crl;
      roundTrip(crl, hex(list.getCertificateRevocationList(0)), "CRL");
    }
    RSignerInfos& signers = data.getSignerInfos();
    ASSERT_EQ(static_cast<size_t>(signers.getCount()), item.all("signer").size());
    for (int i = 0; i < signers.getCount(); ++i) checkSigner(item, i, hex(signers.getSignerInfo(i)));
  }
}

}  // namespace
