// Identifiers in a class or with a number the record does not declare are
// refused, as the openssl command line refuses the same bytes: a record's
// own SEQUENCE under an APPLICATION, context or PRIVATE primitive tag, a
// context [0] written in another class, an RDN SET under an APPLICATION
// tag, a key's algorithm identifier under a tag in place of its OBJECT
// IDENTIFIER. Two parsers must not read the same bytes two ways.
#include "RCertificate.h"
#include "RCertificateList.h"
#include "RContentInfo.h"
#include "REncryptedPrivateKeyInfo.h"
#include "RPFX.h"
#include "RRDNSequence.h"
#include "RSignedData.h"
#include "RSignerInfo.h"
#include "RSubjectPublicKeyInfo.h"
#include "RTimeStampResp.h"
#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::hex;
using rectest::MalformedCase;
using rectest::maker;

std::string fixtureHex(const std::string& relative) {
  const testing_support::Bytes b = testing_support::ReadFile(rectest::fixtures() + "/" + relative);
  return testing_support::ToHex(b.data(), b.size(), false);
}

// Whether the openssl command (with "%s" for the input file) reads the bytes.
bool opensslReads(const std::string& command, const std::string& derHex) {
  const std::string file = testing_support::ScratchDir("record-tags") + "/input.der";
  const testing_support::Bytes b = testing_support::FromHex(derHex);
  testing_support::WriteFile(file, b.data(), b.size());
  std::string line = command;
  line.replace(line.find("%s"), 2, testing_support::ShellQuote(file));
  return testing_support::RunCommand(line + " > /dev/null 2>&1").exit_code == 0;
}

// The hex with the octet at `at` (an octet index) replaced.
std::string withOctet(std::string derHex, size_t at, unsigned octet) {
  char two[3];
  std::snprintf(two, sizeof two, "%02x", octet);
  derHex.replace(2 * at, 2, two);
  return derHex;
}

// The octet index of the first occurrence of `pattern` at an octet boundary.
size_t octetIndexOf(const std::string& derHex, const std::string& pattern) {
  for (size_t at = derHex.find(pattern); at != std::string::npos; at = derHex.find(pattern, at + 1)) {
    if (at % 2 == 0) return at / 2;
  }
  return std::string::npos;
}

// Every primitive identifier octet of a tagged class with a one-octet tag
// number: what a reader that takes any tag as IMPLICIT would read as the
// record's own SEQUENCE.
std::vector<unsigned> taggedPrimitiveOctets() {
  std::vector<unsigned> octets;
  for (unsigned cls : {0x40u, 0x80u, 0xC0u}) {
    for (unsigned number = 0; number < 0x1F; ++number) octets.push_back(cls | number);
  }
  return octets;
}

TEST(RecordTags, OuterRecordsRefuseEveryTagInPlaceOfTheirSequence) {
  struct Case {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<RObject>()> make;
    const char* openssl;
  };
  const Case cases[] = {
      {"ContentInfo", "signed/cms_attrs.der", maker<RContentInfo>(),
       "openssl cms -cmsout -inform DER -in %s -outform DER"},
      {"PFX", "pfx_tsp/pfx_legacy.der", maker<RPFX>(),
       "openssl pkcs12 -legacy -in %s -passin pass:fixture -noout"},
      {"CertificateList", "crl_v2_entries_ext.der", maker<RCertificateList>(),
       "openssl crl -inform DER -in %s -noout"},
      {"TimeStampResp", "pfx_tsp/tsr_full.der", maker<RTimeStampResp>(), "openssl ts -reply -in %s -text"},
      {"EncryptedPrivateKeyInfo", "keys/epki_pbes2_sha1.der", maker<REncryptedPrivateKeyInfo>(),
       "openssl pkcs8 -inform DER -in %s -passin pass:fixture"},
  };
  const std::vector<unsigned> octets = taggedPrimitiveOctets();
  ASSERT_EQ(octets.size(), 93u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string der = fixtureHex(c.file);
    ASSERT_EQ(der.compare(0, 2, "30"), 0);
    {
      std::unique_ptr<RObject> r = c.make();
      ASSERT_EQ(r->fromASN1Object(bs(der)), 0) << chain(r->getErrorMessage());
      ASSERT_TRUE(opensslReads(c.openssl, der)) << "openssl must read the file as it came";
    }
    for (unsigned octet : octets) {
      SCOPED_TRACE(octet);
      const std::string bad = withOctet(der, 0, octet);
      std::unique_ptr<RObject> r = c.make();
      EXPECT_EQ(r->fromASN1Object(bs(bad)), 1);
      EXPECT_NE(chain(r->getErrorMessage()).find("is not ASN1_TAG_SEQUENCE"), std::string::npos)
          << chain(r->getErrorMessage());
      // The oracle, at both ends of each class.
      if ((octet & 0x1F) == 0 || (octet & 0x1F) == 0x1E) {
        EXPECT_FALSE(opensslReads(c.openssl, bad));
      }
    }
  }
}

// A signed message whose eContent or signedAttrs [0] comes in another class.
TEST(RecordTags, ContextZeroOfSignedDataOnlyInTheContextClass) {
  const std::string der = fixtureHex("signed/cms_attrs.der");
  const size_t eContent = octetIndexOf(der, "06092a864886f70d010701a0") + 11;
  // The first signed attribute is the content type; its SET's [0] stands
  // two or three octets before it (short or one-octet long length).
  const size_t firstAttribute = octetIndexOf(der, "301806092a864886f70d010903");
  ASSERT_NE(firstAttribute, std::string::npos);
  const size_t signedAttrs = der.compare(2 * (firstAttribute - 2), 2, "a0") == 0 ? firstAttribute - 2
                                                                                 : firstAttribute - 3;
  ASSERT_EQ(der.compare(2 * eContent, 2, "a0"), 0);
  ASSERT_EQ(der.compare(2 * signedAttrs, 2, "a0"), 0);
  const std::string openssl = "openssl cms -cmsout -inform DER -in %s -outform DER";
  ASSERT_TRUE(opensslReads(openssl, der));
  // Whether the records read the message down to its first signer.
  const auto recordsRead = [](const std::string& message) {
    RContentInfo info(bs(message));
    RSignedData data;
    if (info.getError() != 0 || data.fromASN1Object(info.getContent()) != 0) return false;
    RSignerInfo signer;
    return signer.fromASN1Object(data.getSignerInfos().getSignerInfo(0)) == 0;
  };
  ASSERT_TRUE(recordsRead(der));
  struct Case {
    const char* name;
    size_t at;
    unsigned octet;
    bool read;  // by both
  };
  const Case cases[] = {
      {"eContent APPLICATION [0]", eContent, 0x60, false},
      {"eContent PRIVATE [0]", eContent, 0xe0, false},
      {"signedAttrs APPLICATION [0]", signedAttrs, 0x60, false},
      {"signedAttrs PRIVATE [0]", signedAttrs, 0xe0, false},
      // Both read a primitive [0] IMPLICIT SET as the SET.
      {"signedAttrs primitive [0]", signedAttrs, 0x80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = withOctet(der, c.at, c.octet);
    EXPECT_EQ(recordsRead(bad), c.read);
    EXPECT_EQ(opensslReads(openssl, bad), c.read);
  }
}

// A certificate whose issuer's first RDN SET or whose key's algorithm
// identifier comes under a tag.
TEST(RecordTags, NameSetsAndKeyIdentifiersOnlyUnderTheirOwnTags) {
  const std::string der = fixtureHex("v3_ec.der");
  const std::string openssl = "openssl x509 -inform DER -in %s -noout";
  ASSERT_TRUE(opensslReads(openssl, der));
  {
    RCertificate cert;
    ASSERT_EQ(cert.fromASN1Object(bs(der)), 0) << chain(cert.getErrorMessage());
  }
  // The issuer comes before the subject: its first attribute type is the
  // first one, and its SET header stands four octets before it.
  const size_t attributeType = octetIndexOf(der, "06035504");
  ASSERT_NE(attributeType, std::string::npos);
  const size_t rdnSet = attributeType - 4;
  ASSERT_EQ(der.compare(2 * rdnSet, 2, "31"), 0);
  const size_t keyOid = octetIndexOf(der, "06072a8648ce3d0201");
  ASSERT_NE(keyOid, std::string::npos);
  struct Case {
    const char* name;
    size_t at;
    unsigned octet;
  };
  const Case cases[] = {
      {"RDN SET as APPLICATION [0]", rdnSet, 0x40},
      {"RDN SET as APPLICATION [20]", rdnSet, 0x54},
      {"RDN SET as constructed APPLICATION [17]", rdnSet, 0x71},
      {"key OID as APPLICATION [28]", keyOid, 0x5c},
      {"key OID as context [6]", keyOid, 0x86},
      {"key OID as PRIVATE [6]", keyOid, 0xc6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = withOctet(der, c.at, c.octet);
    RCertificate cert;
    EXPECT_NE(cert.fromASN1Object(bs(bad)), 0);
    EXPECT_FALSE(opensslReads(openssl, bad));
  }
}

// The same refusals on small values, with the member's own wrong-tag code
// and text.
TEST(RecordTags, WrongIdentifiersFailWithTheMembersWrongTagCode) {
  const std::string name = rectest::sample::kName;  // 300c 310a ...
  const std::string spki = rectest::sample::kSpki;  // 3013 300d 0609 ...
  const MalformedCase cases[] = {
      {"RDN SET as APPLICATION [0]", maker<RRDNSequence>(), withOctet(name, 2, 0x40), 1,
       "RRDNSequence::fromASN1Object-m_SEQ(", false},
      {"RDN SET as APPLICATION [20]", maker<RRDNSequence>(), withOctet(name, 2, 0x54), 1,
       "RRDNSequence::fromASN1Object-m_SEQ(", false},
      {"key OID as APPLICATION [28]", maker<RSubjectPublicKeyInfo>(), withOctet(spki, 4, 0x5c), 4,
       "RSubjectPublicKeyInfo::fromASN1Object-m_algorithm(4),RAlgorithmIdentifier::fromASN1Object-m_algorithm(4),"
       "ASN1ObjectIdentifier::fromASN1Object-m_ucPrimitiveTag(2),TagType(92) is not ASN1_TAG_OID",
       true},
      {"key OID as context [6]", maker<RSubjectPublicKeyInfo>(), withOctet(spki, 4, 0x86), 4,
       "RSubjectPublicKeyInfo::fromASN1Object-m_algorithm(4),RAlgorithmIdentifier::fromASN1Object-m_algorithm(4),"
       "ASN1ObjectIdentifier::fromASN1Object-m_ucPrimitiveTag(2),TagType(134) is not ASN1_TAG_OID",
       true},
      {"SEQUENCE as PRIVATE [16]", maker<RSubjectPublicKeyInfo>(), withOctet(spki, 0, 0xd0), 1,
       "RSubjectPublicKeyInfo::fromASN1Object-asnSeq(1),ASN1Sequence::fromASN1Object-m_ucPrimitiveTag(2),"
       "TagType(208)is not ASN1_TAG_SEQUENCE",
       true},
  };
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

}  // namespace
