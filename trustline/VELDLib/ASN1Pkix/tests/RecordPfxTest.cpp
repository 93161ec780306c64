// The PKCS#12 records: every file `openssl pkcs12 -export -legacy` made for
// this suite (with a MAC, without, with one iteration) is decoded down to
// its bags, compared with what pyasn1 reads (record_oracle.py --pfx-tsp)
// and written again byte for byte; malformed input gives each record's
// codes, labels and fixed texts; and the bag value's [0] wrapper, the MAC
// iterations and the lists' edges.
#include "ASN1OctetString.h"
#include "RAuthenticatedSafe.h"
#include "RCRLBag.h"
#include "RCertBag.h"
#include "RCertificate.h"
#include "RPFX.h"
#include "RSafeContents.h"

#include "OracleItems.h"
#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rectest::blankOid;
using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::MalformedCase;
using rectest::maker;
using rectest::roundTrip;
using rectest::seq;
using rectest::text;

// Shared pieces: kInt is INTEGER 3, also the version written by setVersion(3); kOctets is an OCTET
// STRING of 01 02; kSha1 is an AlgorithmIdentifier of an OID and a NULL.
const std::string kInt = "020103";
const std::string kOctets = "04020102";
const std::string kSha1 = "300906052b0e03021a0500";
// 40 hex 'a' characters make 20 bytes of 0xaa, which matches the 0414 header (20 bytes).
const std::string kDigestInfo = seq(kSha1 + "0414" + std::string(40, 'a'));
// A ContentInfo of an OID and a [0] holding an empty OCTET STRING.
const std::string kContentInfo = seq("06092a864886f70d010701" + element("a0", "0400"));
const std::string kBagId = "060b2a864886f70d010c0a0103";  // certBag

// The static is filled on the first call, so the oracle runs once however many tests read its
// items.
const std::vector<rectest::OracleItem>& pfxFixtures() {
  static const std::vector<rectest::OracleItem> items =
      rectest::oracleItems("--pfx-tsp", "pfx_tsp");
  return items;
}

// The content of a data ContentInfo: the octets of its OCTET STRING.
std::string dataOf(RContentInfo& info) {
  // A failed parse is only an EXPECT; the helper still returns whatever getValue holds.
  ASN1OctetString data;
  EXPECT_EQ(data.fromASN1Object(info.getContent()), 0);
  return hex(data.getValue());
}

TEST(RecordPfx, OpensslFilesDecodeToTheirBagsAndBackByteForByte) {
  int files = 0;
  for (const rectest::OracleItem& item : pfxFixtures()) {
    // The oracle gives other kinds of items too; only the "pfx" items are checked and counted.
    if (item.kind != "pfx") continue;
    ++files;
    SCOPED_TRACE(item.name);
    RPFX pfx;
    roundTrip(pfx, item.der, "PFX");
    EXPECT_EQ(pfx.getVersion(), std::stoi(item.fact("version")));
    EXPECT_EQ(text(pfx.getAuthSafe().getContentType()), blankOid(item.fact("authtype")));
    // A "-" for macalg means the file has no MAC, and then no bit may be set.
    const bool mac = item.fact("macalg") != "-";
    EXPECT_EQ(pfx.getBitMask(), mac ? RPFX::kMacData : 0);
    if (mac) {
      RMacData& macData = pfx.getMacData();
      EXPECT_EQ(text(macData.getMac().getDigestAlgorithm().getAlgorithm()), blankOid(item.fact("macalg")));
      EXPECT_EQ(hex(macData.getMac().getDigest()), item.fact("macdigest"));
      EXPECT_EQ(hex(macData.getMacSalt()), item.fact("macsalt"));
      EXPECT_EQ(macData.getIterations(), std::stoi(item.fact("iterations")));
    }
    RAuthenticatedSafe safe;
    // The authSafe is a data ContentInfo, and its octets are the AuthenticatedSafe's DER.
    roundTrip(safe, dataOf(pfx.getAuthSafe()), "AuthenticatedSafe");
    // Each safe fact is an OID, a space, then "-" for an enciphered safe. The bag facts form one
    // flat list over all safes in order, so nextBag runs across the safes.
    const std::vector<std::string> safes = item.all("safe");
    ASSERT_EQ(safe.getCount(), static_cast<int>(safes.size()));
    std::vector<std::string> bags = item.all("bag");
    size_t nextBag = 0;
    for (int i = 0; i < safe.getCount(); ++i) {
      RContentInfo info;
      roundTrip(info, hex(safe.get(i)), "ContentInfo");
      const std::string& s = safes[static_cast<size_t>(i)];
      EXPECT_EQ(text(info.getContentType()), blankOid(s.substr(0, s.find(' '))));
      // Skipping consumes no bag facts, so the oracle must list only the bags of plaintext safes;
      // the count check after the loop holds it to that.
      if (s.substr(s.find(' ') + 1) == "-") continue;  // enciphered: the processing layer's
      RSafeContents contents;
      roundTrip(contents, dataOf(info), "SafeContents");
      for (int b = 0; b < contents.getCount(); ++b, ++nextBag) {
        // Stops the test before reading beyond the oracle's facts.
        ASSERT_LT(nextBag, bags.size());
        std::istringstream fact(bags[nextBag]);
        std::string id, value;
        int attributes = 0;
        // A bag fact is "id attributes value", read as space-separated tokens.
        fact >> id >> attributes >> value;
        RSafeBag bag;
        roundTrip(bag, hex(contents.get(b)), "SafeBag");
        EXPECT_EQ(text(bag.getBagId()), blankOid(id));
        EXPECT_EQ(bag.getBagAttributesCount(), attributes);
        // The attributes bit is set only when the bag carries at least one attribute.
        EXPECT_EQ(bag.getBitMask(), attributes > 0 ? RSafeBag::kBagAttributes : 0);
        EXPECT_EQ(hex(bag.getBagValue()), value);
        for (int a = 0; a < attributes; ++a) {
          RAttribute attribute(bag.getBagAttributes(a));
          EXPECT_EQ(attribute.getError(), 0);
        }
        if (id == "1.2.840.113549.1.12.10.1.3") {
          // A certificate bag: an OCTET STRING holding the certificate's DER.
          RCertBag cert;
          roundTrip(cert, value, "CertBag");
          EXPECT_EQ(text(cert.getCertId()), "1 2 840 113549 1 9 22 1");
          ASN1OctetString octets(cert.getCertValue());
          RCertificate certificate(octets.getValue());
          EXPECT_EQ(certificate.getError(), 0) << chain(certificate.getErrorMessage());
        }
      }
    }
    // Every bag fact must have been matched, none left over.
    EXPECT_EQ(nextBag, bags.size());
  }
  // A check that the loop saw every fixture and was not passing on an empty list.
  EXPECT_EQ(files, 3) << "the fixture script makes three PKCS#12 files";
}

TEST(RecordPfx, MalformedInputGivesCodesAndTexts) {
  // A [0] holding two INTEGERs, for the records that take exactly one value inside [0].
  const std::string twoInside = element("a0", kInt + kInt);
  // Each row gives a label, a factory for the record, the input, the expected code and the
  // expected text. In these rows the codes follow the same pattern across records: 2 for a wrong
  // component count, 5 for the first component's type, 8 for the second's, 9 for a wrong option
  // number.
  const MalformedCase cases[] = {
      {"pfx one", maker<RPFX>(), seq(kInt), 2, "RPFX::fromASN1Object-nCount(2),At least 2 components are requried.", true},
      {"pfx version", maker<RPFX>(), seq(kOctets + kContentInfo), 5,
       "RPFX::fromASN1Object-asnSeq(5),version component is not ASN1_TAG_INTEGER.", true},
      {"pfx authSafe", maker<RPFX>(), seq(kInt + kInt), 8,
       "RPFX::fromASN1Object-asnSeq(8),authSafe component is not ASN1_TAG_SEQUENCE.", true},
      {"pfx mac unreadable", maker<RPFX>(), seq(kInt + kContentInfo + seq(kInt)), 10,
       "RPFX::fromASN1Object-m_macData(10),RMacData::fromASN1Object-nCount(2),At least 2 components are required.",
       true},
      {"mac one", maker<RMacData>(), seq(kDigestInfo), 2,
       "RMacData::fromASN1Object-nCount(2),At least 2 components are required.", true},
      {"mac digest info", maker<RMacData>(), seq(kOctets + kOctets), 5,
       "RMacData::fromASN1Object-asnSeq(5),mac component is not ASN1_TAG_SEQUENCE.", true},
      {"mac salt", maker<RMacData>(), seq(kDigestInfo + kInt), 8,
       "RMacData::fromASN1Object-asnSeq(8),macSalt component is not ASN1_TAG_OCTETSTRING.", true},
      {"digest three", maker<RDigestInfo>(), seq(kSha1 + kOctets + kOctets), 2,
       "RDigestInfo::fromASN1Object-nCount(2),The number of components is not 2.", true},
      {"digest algorithm", maker<RDigestInfo>(), seq(kOctets + kOctets), 5,
       "RDigestInfo::fromASN1Object-asnSeq(5),digestAlgorithm component is not ASN1_TAG_SEQUENCE.", true},
      {"digest octets", maker<RDigestInfo>(), seq(kSha1 + kInt), 8,
       "RDigestInfo::fromASN1Object-asnSeq(8),digest component is not ASN1_TAG_OCTETSTRING.", true},
      {"bag one", maker<RSafeBag>(), seq(kBagId), 2,
       "RSafeBag::fromASN1Object-nCount(2),At least 2 components are required.", true},
      {"bag id", maker<RSafeBag>(), seq(kInt + element("a0", kInt)), 5,
       "RSafeBag::fromASN1Object-asnSeq(5),bagId component is not ASN1_TAG_OID.", true},
      {"bag value [1]", maker<RSafeBag>(), seq(kBagId + element("a1", kInt)), 9,
       "RSafeBag::fromASN1Object-asnSeq(9),bagValue component's option number is wrong.", true},
      {"bag value untagged", maker<RSafeBag>(), seq(kBagId + seq(kInt)), 9,
       "RSafeBag::fromASN1Object-asnSeq(9),bagValue component's option number is wrong.", true},
      {"bag value two inside", maker<RSafeBag>(), seq(kBagId + twoInside), 8,
       "RSafeBag::fromASN1Object-asnBagValue(8),The number of component is not 1.", true},
      {"bag value unreadable", maker<RSafeBag>(), seq(kBagId + "a0020205"), 7, "RSafeBag::fromASN1Object-", false},
      {"bag attributes unreadable", maker<RSafeBag>(), seq(kBagId + element("a0", kInt) + "3103020101" "00"), 1,
       "RSafeBag::fromASN1Object-asnSeq(1),", false},
      {"cert bag three", maker<RCertBag>(), seq(kBagId + element("a0", kInt) + kInt), 2,
       "RCertBag::fromASN1Object-nCount(2),The number of components is not two.", true},
      {"cert bag id", maker<RCertBag>(), seq(kInt + element("a0", kInt)), 5,
       "RCertBag::fromASN1Object-asnSeq(5),certId component is not ASN1_TAG_OID.", true},
      {"cert value [2]", maker<RCertBag>(), seq(kBagId + element("a2", kInt)), 9,
       "RCertBag::fromASN1Object-asnSeq(9),certValue's option number is not 0", true},
      {"cert value two", maker<RCertBag>(), seq(kBagId + twoInside), 8,
       "RCertBag::fromASN1Object-seqBagValue(8),The number of components is not 1", true},
      {"crl bag three", maker<RCRLBag>(), seq(kBagId + element("a0", kInt) + kInt), 2,
       "RCRLBag::fromASN1Object-nCount(2),The number of components is not 2.", true},
      {"crl bag id", maker<RCRLBag>(), seq(kInt + element("a0", kInt)), 5,
       "RCRLBag::fromASN1Object-asnSeq(5),crlId component is not ASN1_TAG_OID", true},
      {"crl value untagged", maker<RCRLBag>(), seq(kBagId + kInt), 9,
       "RCRLBag::fromASN1Object-asnSeq(9),crlValue's option number is not 0.", true},
      {"crl value empty", maker<RCRLBag>(), seq(kBagId + "a000"), 8,
       "RCRLBag::fromASN1Object-asnSeqCrlValue(8),asnSeqCrlValue does not have 1 content.", true},
      {"safe contents no list", maker<RSafeContents>(), kInt, 1, "RSafeContents::fromASN1Object-m_SEQ(1),", false},
      {"authenticated safe no list", maker<RAuthenticatedSafe>(), kInt, 1,
       "RAuthenticatedSafe::fromASN1Object-m_SEQ(1),", false},
  };
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

// Shapes: the bits found and what is written again, or the refusal of one
// with a component that no member takes.
struct Shape {
  const char* name;
  std::string input;
  unsigned char bits;
  std::string written;
  int code = 0;  // not 0: the decode refuses the input so
  std::string refusal = "";
};

TEST(RecordPfx, OptionalTrailersTakenOnlyWithTheirType) {
  // version and authSafe, the two required components.
  const std::string head = kInt + kContentInfo;
  const std::string mac = seq(kDigestInfo + kOctets);
  const Shape pfx[] = {
      {"two", seq(head), 0x00, seq(head)},
      {"mac data", seq(head + mac), 0x01, seq(head + mac)},
      {"an INTEGER third", seq(head + kInt), 0x00, "", 11,
       "RPFX::fromASN1Object-asnSeq(11),macData component is not ASN1_TAG_SEQUENCE."},
  };
  for (const Shape& s : pfx) {
    SCOPED_TRACE(s.name);
    RPFX r(bs(s.input));
    ASSERT_EQ(r.getError(), s.code) << chain(r.getErrorMessage());
    if (s.code != 0) {
      EXPECT_EQ(chain(r.getErrorMessage()), s.refusal);
      continue;
    }
    EXPECT_EQ(r.getBitMask(), s.bits);
    EXPECT_EQ(hex(r.toASN1Object()), s.written);
  }
  // One Attribute in a SET: an OID, then a SET holding an empty BMPString (1e00); the setter-built
  // bag below writes the same bytes.
  const std::string attrs = element("31", seq("06092a864886f70d010914" + element("31", "1e00")));
  // After the bag value, a SEQUENCE is refused with 12; only a SET is taken as bagAttributes, and
  // it sets bit 0x01.
  const Shape bags[] = {
      {"a SEQUENCE third", seq(kBagId + element("a0", kInt) + seq(kInt)), 0x00, "", 12,
       "RSafeBag::fromASN1Object-asnSeq(12),bagAttributes component is not ASN1_TAG_SET."},
      {"a SET third", seq(kBagId + element("a0", kInt) + attrs), 0x01, seq(kBagId + element("a0", kInt) + attrs)},
  };
  for (const Shape& s : bags) {
    SCOPED_TRACE(s.name);
    RSafeBag r(bs(s.input));
    ASSERT_EQ(r.getError(), s.code) << chain(r.getErrorMessage());
    if (s.code != 0) {
      EXPECT_EQ(chain(r.getErrorMessage()), s.refusal);
      continue;
    }
    EXPECT_EQ(r.getBitMask(), s.bits);
    EXPECT_EQ(hex(r.toASN1Object()), s.written);
    EXPECT_EQ(hex(r.getBagValue()), kInt);
  }
}

// With no iterations field the value reads as 1 and the bit stays 0. 02020800 is INTEGER 0x0800,
// 2048, and sets the bit. Either way the writer gives back the input unchanged.
TEST(RecordPfx, MacIterationsDefaultAndWrittenWhenSet) {
  const struct {
    const char* name;
    std::string input;
    int iterations;
    unsigned char bits;
  } cases[] = {
      {"absent", seq(kDigestInfo + kOctets), 1, 0x00},
      {"2048", seq(kDigestInfo + kOctets + "02020800"), 2048, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RMacData mac(bs(c.input));
    ASSERT_EQ(mac.getError(), 0) << chain(mac.getErrorMessage());
    EXPECT_EQ(mac.getIterations(), c.iterations);
    EXPECT_EQ(mac.getBitMask(), c.bits);
    EXPECT_EQ(hex(mac.toASN1Object()), c.input);
  }
  // The default written out once its bit is set, as the processing layer asks.
  RMacData mac(bs(seq(kDigestInfo + kOctets)));
  // Setting the default explicitly sets the bit, so 1 is written out as 020101.
  mac.setIterations(1);
  EXPECT_EQ(hex(mac.toASN1Object()), seq(kDigestInfo + kOctets + "020101"));
  // Built by the setters alone.
  RMacData built;
  RDigestInfo digest(bs(kDigestInfo));
  ASSERT_EQ(built.setMac(digest), 0);
  // The salt is given as raw octets and written as 04020102, the same bytes as kOctets; with no
  // iterations set, none are written.
  ASSERT_EQ(built.setMacSalt(bs("0102")), 0);
  EXPECT_EQ(hex(built.toASN1Object()), seq(kDigestInfo + kOctets));
}

TEST(RecordPfx, BagValuesHeldWholeInsideA0) {
  RSafeBag bag;
  ASSERT_EQ(bag.setBagId("1 2 840 113549 1 12 10 1 3"), 0);
  // The value is the full DER of a SEQUENCE; it is written inside a0 05 unchanged and read back
  // without the [0].
  bag.setBagValue(bs("3003020105"));
  RAttribute friendly;
  ASSERT_EQ(friendly.setAttrType("1 2 840 113549 1 9 20"), 0);
  ASSERT_EQ(friendly.addAttrValue(bs("1e00")), 0);
  ASSERT_EQ(bag.addBagAttributes(friendly), 0);
  EXPECT_EQ(bag.getBitMask(), RSafeBag::kBagAttributes);
  const std::string written = hex(bag.toASN1Object());
  EXPECT_EQ(written, seq(kBagId + "a0053003020105" + element("31", seq("06092a864886f70d010914" + element("31", "1e00")))));
  RSafeBag back(bs(written));
  ASSERT_EQ(back.getError(), 0);
  EXPECT_EQ(hex(back.getBagValue()), "3003020105");
  EXPECT_EQ(hex(back.getBagAttributes(0)), hex(friendly.toASN1Object()));
  // Index 1 is past the single attribute: an empty result and error 1.
  EXPECT_EQ(hex(back.getBagAttributes(1)), "");
  EXPECT_EQ(back.getError(), 1);
  EXPECT_EQ(bag.setBagId("not an oid"), 1);
  // The 27 characters are the length of "RSafeBag::setBagId-m_bagId(", so only this prefix of the
  // text is compared.
  EXPECT_EQ(chain(bag.getErrorMessage()).compare(0, 27, "RSafeBag::setBagId-m_bagId("), 0);

  // For cert and CRL bags alike: a writer built by setters and a reader that decodes and returns
  // the value.
  const struct {
    const char* name;
    std::function<std::string()> write;
    std::function<std::string(const std::string&)> readBack;
  } bags[] = {
      {"cert bag",
       [] {
         RCertBag b;
         EXPECT_EQ(b.setCertId("1 2 840 113549 1 9 22 1"), 0);
         b.setCertValue(bs("0403010203"));
         return hex(b.toASN1Object());
       },
       [](const std::string& der) {
         RCertBag b(bs(der));
         return hex(b.getCertValue());
       }},
      {"crl bag",
       [] {
         RCRLBag b;
         EXPECT_EQ(b.setCrlId("1 2 840 113549 1 9 23 1"), 0);
         b.setCrlValue(bs("0403010203"));
         return hex(b.toASN1Object());
       },
       [](const std::string& der) {
         RCRLBag b(bs(der));
         return hex(b.getCrlValue());
       }},
  };
  for (const auto& b : bags) {
    SCOPED_TRACE(b.name);
    const std::string der = b.write();
    // The last 14 hex characters are 7 bytes: a0 05 around the 5-byte OCTET STRING, so the value
    // is wrapped in [0] once and no more.
    EXPECT_EQ(der.substr(der.size() - 14), "a0050403010203");
    EXPECT_EQ(b.readBack(der), "0403010203");
  }
}

TEST(RecordPfx, ListsIndexOutsideAndRecordsBuiltBySetters) {
  RSafeContents contents;
  RSafeBag good(bs(seq(kBagId + element("a0", kInt))));
  ASSERT_EQ(contents.add(good), 0);
  // get past the end returns empty with error 1; the valid get after it sets the error back to 0.
  EXPECT_EQ(hex(contents.get(1)), "");
  EXPECT_EQ(contents.getError(), 1);
  EXPECT_EQ(hex(contents.get(0)), seq(kBagId + element("a0", kInt)));
  EXPECT_EQ(contents.getError(), 0);
  EXPECT_EQ(hex(contents.toASN1Object()), seq(seq(kBagId + element("a0", kInt))));

  RAuthenticatedSafe safe;
  RContentInfo info(bs(kContentInfo));
  ASSERT_EQ(safe.add(info), 0);
  EXPECT_EQ(hex(safe.toASN1Object()), seq(kContentInfo));
  RPFX pfx;
  ASSERT_EQ(pfx.setVersion(3), 0);
  ASSERT_EQ(pfx.setAuthSafe(info), 0);
  RMacData mac(bs(seq(kDigestInfo + kOctets)));
  ASSERT_EQ(pfx.setMacData(mac), 0);
  // Written in order: version, authSafe, then macData, which setMacData makes present.
  EXPECT_EQ(hex(pfx.toASN1Object()), seq(kInt + kContentInfo + seq(kDigestInfo + kOctets)));
}

}  // namespace
