// Identifiers in a class or with a number the record does not declare are
// refused, as the openssl command line refuses the same bytes: a record's
// own SEQUENCE under an APPLICATION, context or PRIVATE primitive tag, a
// context [0] written in another class, an RDN SET under an APPLICATION
// tag, a key's algorithm identifier under a tag in place of its OBJECT
// IDENTIFIER; and every first octet in place of an OPTIONAL member's tag
// (a certificate's extensions, a CRL's, the parts of a signed message),
// which is refused, not read as an absent member. Two parsers must not read
// the same bytes two ways.
#include "RAttribute.h"
#include "RCertificate.h"
#include "RCertificateChoices.h"
#include "RCertificateList.h"
#include "RContentInfo.h"
#include "RExtension.h"
#include "REncryptedPrivateKeyInfo.h"
#include "RPFX.h"
#include "RRDNSequence.h"
#include "RRevokedCertificate.h"
#include "RSignedData.h"
#include "RSignerInfo.h"
#include "RSubjectPublicKeyInfo.h"
#include "RTimeStampResp.h"
#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <memory>
#include <ostream>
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

// Which of the inputs the openssl command reads, the commands run a few at
// a time.
std::vector<bool> opensslReadsEach(const std::string& command, const std::vector<std::string>& inputs) {
  const std::string dir = testing_support::ScratchDir("record-tag-octets");
  testing_support::RunCommand("rm -f " + testing_support::ShellQuote(dir) + "/*.der");
  for (size_t i = 0; i < inputs.size(); ++i) {
    const testing_support::Bytes b = testing_support::FromHex(inputs[i]);
    testing_support::WriteFile(dir + "/" + std::to_string(i) + ".der", b.data(), b.size());
  }
  std::string line = command;
  line.replace(line.find("%s"), 2, "\"$0\"");
  const auto run = testing_support::RunCommand(
      "cd " + testing_support::ShellQuote(dir) + " && ls *.der | xargs -P 8 -n 1 sh -c " +
      testing_support::ShellQuote(line + " > /dev/null 2>&1 && echo \"$0\""));
  std::vector<bool> read(inputs.size(), false);
  std::istringstream names(run.output);
  for (std::string name; std::getline(names, name);) {
    const size_t i = std::stoul(name.substr(0, name.find('.')));
    if (i < read.size()) read[i] = true;
  }
  return read;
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

// The octet index of the identifier of a component, found by its path of
// component indexes from the outermost element down (each a constructed
// element of the well-formed fixture; a negative index counts from the
// last); false when there is no such component.
bool componentAt(const std::string& derHex, const std::vector<int>& path, size_t& at) {
  const testing_support::Bytes der = testing_support::FromHex(derHex);
  // The content start and end of the element whose identifier is at `at`.
  const auto content = [&der](size_t at, size_t& begin, size_t& end) {
    size_t i = at + 1;
    size_t length = der[i++];
    if ((length & 0x80) != 0) {
      const size_t n = length & 0x7F;
      length = 0;
      for (size_t k = 0; k < n; ++k) length = (length << 8) | der[i++];
    }
    begin = i;
    end = i + length;
  };
  at = 0;
  for (int index : path) {
    size_t begin = 0;
    size_t end = 0;
    content(at, begin, end);
    std::vector<size_t> children;
    for (size_t child = begin; child < end;) {
      children.push_back(child);
      size_t childBegin = 0;
      size_t childEnd = 0;
      content(child, childBegin, childEnd);
      child = childEnd;
    }
    const int n = static_cast<int>(children.size());
    const int k = index < 0 ? n + index : index;
    if (k < 0 || k >= n) return false;
    at = children[static_cast<size_t>(k)];
  }
  return true;
}

// Whether every extension of a list reads.
bool extensionsRead(RExtensions& list) {
  for (int i = 0; i < list.getCount(); ++i) {
    RExtension e;
    if (e.fromASN1Object(list.get(i)) != 0) return false;
  }
  return true;
}

// Whether the records read a certificate whole: the certificate and each of
// its extensions.
bool certificateRead(const std::string& derHex) {
  RCertificate cert;
  return cert.fromASN1Object(bs(derHex)) == 0 && extensionsRead(cert.getTBSCertificate().getExtensions());
}

// The same for a CRL: the list, its extensions and its entries.
bool crlRead(const std::string& derHex) {
  RCertificateList crl;
  if (crl.fromASN1Object(bs(derHex)) != 0) return false;
  RTBSCertList& tbs = crl.getTBSCertList();
  if (!extensionsRead(tbs.getCrlExtensions())) return false;
  for (int i = 0; i < tbs.getRevokedCertificateCount(); ++i) {
    RRevokedCertificate entry;
    if (entry.fromASN1Object(tbs.getRevokedCertificate(i)) != 0) return false;
  }
  return true;
}

// The same for a signed message: the ContentInfo, its SignedData, the
// content, every certificate, every signer and every signed attribute.
bool signedMessageRead(const std::string& derHex) {
  RContentInfo info;
  RSignedData data;
  if (info.fromASN1Object(bs(derHex)) != 0 || data.fromASN1Object(info.getContent()) != 0) return false;
  data.getEncapContentInfo().getContent();
  if (data.getEncapContentInfo().getError() != 0) return false;
  RCertificateSet& certificates = data.getCertificates();
  for (int i = 0; i < certificates.getCount(); ++i) {
    RCertificateChoices choice;
    if (choice.fromASN1Object(certificates.getCertificateChoices(i)) != 0) return false;
    if (choice.getBitMask() == RCertificateChoices::kCertificate && !certificateRead(hex(choice.getCertificate()))) {
      return false;
    }
  }
  RCertificateRevocationLists& crls = data.getCrls();
  for (int i = 0; i < crls.getCount(); ++i) {
    if (!crlRead(hex(crls.getCertificateRevocationList(i)))) return false;
  }
  RSignerInfos& signers = data.getSignerInfos();
  for (int i = 0; i < signers.getCount(); ++i) {
    RSignerInfo signer;
    if (signer.fromASN1Object(signers.getSignerInfo(i)) != 0) return false;
    RAttributes& attributes = signer.getSignedAttrs();
    for (int j = 0; j < attributes.getCount(); ++j) {
      RAttribute attribute;
      if (attribute.fromASN1Object(attributes.get(j)) != 0) return false;
    }
  }
  return true;
}

// Every first octet at one place of a file, against the openssl command
// line: what openssl refuses the records refuse, save where a reading the
// records define takes it (each such place names its octets and why). The
// octets read by both, and those read by openssl only, are counted.
struct OctetPlace {
  const char* name;  // the test's name
  const char* file;
  std::vector<int> path;  // see componentAt
  bool (*read)(const std::string&);
  const char* openssl;
  // The octets read here and refused by openssl, and why that is right.
  bool (*departs)(unsigned octet);
  const char* why;
};

void PrintTo(const OctetPlace& place, std::ostream* os) { *os << place.name; }

bool noOctet(unsigned) { return false; }
bool primitiveZero(unsigned octet) { return octet == 0x80; }
// Every one-octet identifier the codec reads as an element, but the OCTET
// STRING's own (04, 24).
bool anyElementButOctets(unsigned octet) {
  const unsigned number = octet & 0x1F;
  const bool reservedUniversal = octet < 0x40 && (number == 13 || number == 14 || number == 15 || number == 29);
  return number != 0x1F && !reservedUniversal && (octet & 0xDF) != 0x04;
}

#define CMS_READS "openssl cms -cmsout -inform DER -in %s -outform DER"
const OctetPlace kOctetPlaces[] = {
    {"CertificateExtensions", "v3_ec_many.der", {0, -1}, &certificateRead, "openssl x509 -inform DER -in %s -noout",
     &noOctet, ""},
    {"CrlExtensions", "crl_v2_entries_ext.der", {0, -1}, &crlRead, "openssl crl -inform DER -in %s -noout", &noOctet,
     ""},
    {"ContentInfoContent", "signed/cms_attrs.der", {1}, &signedMessageRead, CMS_READS, &primitiveZero,
     "the content is read by turning its [0] into a SEQUENCE's 0x30, a primitive [0] too"},
    {"SignedDataCertificates", "signed/cms_attrs.der", {1, 0, 3}, &signedMessageRead, CMS_READS, &noOctet, ""},
    {"SignedAttributes", "signed/cms_attrs.der", {1, 0, -1, 0, 3}, &signedMessageRead, CMS_READS, &noOctet, ""},
    {"EContent", "signed/cms_attrs.der", {1, 0, 2, 1}, &signedMessageRead, CMS_READS, &primitiveZero,
     "the eContent is [0] EXPLICIT around an OCTET STRING, or a primitive [0] holding the octets"},
    {"EContentOctetString", "signed/cms_attrs.der", {1, 0, 2, 1, 0}, &signedMessageRead, CMS_READS,
     &anyElementButOctets,
     "a content of another type than OCTET STRING makes the third component a PKCS#7 ContentInfo, whose [0] "
     "EXPLICIT content is any element"},
};
#undef CMS_READS

class EveryFirstOctet : public ::testing::TestWithParam<OctetPlace> {};

TEST_P(EveryFirstOctet, RefusedWhereOpensslRefusesIt) {
  const OctetPlace& c = GetParam();
  const std::string der = fixtureHex(c.file);
  size_t at = 0;
  ASSERT_TRUE(componentAt(der, c.path, at));
  const unsigned original = static_cast<unsigned>(testing_support::FromHex(der.substr(2 * at, 2))[0]);
  ASSERT_TRUE(c.read(der));
  std::vector<std::string> inputs;
  for (unsigned octet = 0; octet < 256; ++octet) inputs.push_back(withOctet(der, at, octet));
  const std::vector<bool> openssl = opensslReadsEach(c.openssl, inputs);
  ASSERT_TRUE(openssl[original]) << "openssl must read the file as it came";
  int both = 0;
  int opensslOnly = 0;
  int here = 0;
  for (unsigned octet = 0; octet < 256; ++octet) {
    if (octet == original) continue;
    SCOPED_TRACE(octet);
    const bool ours = c.read(inputs[octet]);
    const bool theirs = openssl[octet];
    EXPECT_EQ(ours && !theirs, c.departs(octet))
        << (ours ? "read here" : "refused here") << ", " << (theirs ? "read" : "refused") << " by openssl; " << c.why;
    both += ours && theirs ? 1 : 0;
    opensslOnly += !ours && theirs ? 1 : 0;
    here += ours && !theirs ? 1 : 0;
  }
  std::printf("%s: of 255 octets %d read by both, %d by openssl only, %d here only\n", c.name, both, opensslOnly,
              here);
}

INSTANTIATE_TEST_SUITE_P(RecordTags, EveryFirstOctet, ::testing::ValuesIn(kOctetPlaces),
                         [](const ::testing::TestParamInfo<OctetPlace>& info) { return std::string(info.param.name); });

}  // namespace
