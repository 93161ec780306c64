// The key-derivation inputs and the Diffie-Hellman proof of possession: the
// OtherInfo examples of RFC 2631 written byte for byte, and the key-encryption
// keys that SHA-1 derives over them (the oracle's hashlib) equal to the ones
// the RFC prints; the ECC-CMS-SharedInfo of RFC 5753 read by pyasn1's module;
// optional members by position and tag; one table of malformed input with
// the codes and texts.
#include "RDHSigStatic.h"
#include "RECC_CMS_SharedInfo.h"
#include "ROtherInfo.h"
#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::MalformedCase;
using rectest::maker;
using rectest::seq;
using rectest::text;

const std::string kWrap3des = "060b2a864886f70d01091003" "06";  // id-alg-CMS3DESwrap
const std::string kCounter1 = "040400000001";
const std::string kKeyInfo = seq(kWrap3des + kCounter1);
const std::string kSuppPub = "a206" "0404000000c0";
const std::string kPartyA(std::string("0123456789abcdeffedcba9876543201") + "0123456789abcdeffedcba9876543201" +
                          "0123456789abcdeffedcba9876543201" + "0123456789abcdeffedcba9876543201");

// SHA-1 over ZZ (00 01 .. 13) and each OtherInfo in turn, the blocks joined
// and cut to `octets`: the X9.42 derivation, by the oracle's hashlib.
std::string deriveKek(const std::string& otherInfosHex, int octets) {
  const auto run = rectest::python(
      "import hashlib\n"
      "zz = bytes(range(20))\n"
      "out = b''.join(hashlib.sha1(zz + bytes.fromhex(h)).digest() for h in '" + otherInfosHex + "'.split())\n"
      "print(out[:" + std::to_string(octets) + "].hex())\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return run.output.substr(0, run.output.find('\n'));
}

std::string otherInfo(const char* wrap, const std::string& counter, const std::string& partyA,
                      const std::string& suppPub) {
  RKeySpecificInfo keyInfo;
  EXPECT_EQ(keyInfo.setAlgorithm(wrap), 0);
  EXPECT_EQ(keyInfo.setCounter(bs(counter)), 0);
  ROtherInfo info;
  EXPECT_EQ(info.setKeyInfo(keyInfo), 0);
  if (!partyA.empty()) info.setPartyAInfo(bs(partyA));
  info.setSuppPubInfo(bs(suppPub));
  const std::string der = hex(info.toASN1Object());
  EXPECT_EQ(info.getError(), 0);
  return der;
}

TEST(RecordOtherInfo, Rfc2631ExamplesByteForByte) {
  // 3DES wrap: two blocks of the derivation, counters 1 and 2, 192 bits.
  const std::string first = otherInfo("1 2 840 113549 1 9 16 3 6", "00000001", "", "000000c0");
  EXPECT_EQ(first, seq(kKeyInfo + kSuppPub));
  EXPECT_EQ(first, "301d3013060b2a864886f70d0109100306040400000001a2060404000000c0");
  const std::string second = otherInfo("1.2.840.113549.1.9.16.3.6", "00000002", "", "000000c0");
  EXPECT_EQ(deriveKek(first + " " + second, 24), "a09661392376f7044d9052a397883246b67f5f1ef63eb5fb");
  // RC2-128 wrap with partyAInfo: one block, 128 bits.
  const std::string rc2 = otherInfo("1 2 840 113549 1 9 16 3 7", "00000001", kPartyA, "00000080");
  EXPECT_EQ(rc2, seq(seq("060b2a864886f70d0109100307" + kCounter1) + element("a0", element("04", kPartyA)) +
                     "a206040400000080"));
  EXPECT_EQ(deriveKek(rc2, 16), "48950c46e0530075403cce72889604e0");
  // pyasn1's RFC 2631 module writes the same DER for what it reads.
  const auto run = rectest::python(
      "from pyasn1.codec.der import decoder, encoder\n"
      "from pyasn1_modules import rfc2631\n"
      "for h in ('" + first + "', '" + rc2 + "'):\n"
      "    info, rest = decoder.decode(bytes.fromhex(h), asn1Spec=rfc2631.OtherInfo())\n"
      "    print(len(rest), encoder.encode(info).hex() == h, bytes(info['suppPubInfo']).hex())\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "0 True 000000c0\n0 True 00000080\n");
  // Both read back to the same members and bytes.
  for (const std::string& der : {first, rc2}) {
    ROtherInfo back(bs(der));
    ASSERT_EQ(back.getError(), 0) << chain(back.getErrorMessage());
    EXPECT_EQ(hex(back.toASN1Object()), der);
    EXPECT_EQ(hex(back.getKeyInfo().getCounter()), "00000001");
  }
  ROtherInfo withPartyA(bs(rc2));
  EXPECT_EQ(withPartyA.getBitMask(), ROtherInfo::kPartyAInfo);
  EXPECT_EQ(hex(withPartyA.getPartyAInfo()), kPartyA);
  EXPECT_EQ(hex(withPartyA.getSuppPubInfo()), "00000080");
  EXPECT_EQ(text(withPartyA.getKeyInfo().getAlgorithm()), "1 2 840 113549 1 9 16 3 7");
}

TEST(RecordOtherInfo, OptionalMemberByPositionAndTag) {
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    std::string suppPub;
    std::string written;  // hex; the input when empty
  };
  const Case cases[] = {
      {"two components", seq(kKeyInfo + kSuppPub), 0, "000000c0", ""},
      {"[2] then [2]: the first is the suppPubInfo", seq(kKeyInfo + kSuppPub + "a2060404000000ff"), 0, "000000c0",
       seq(kKeyInfo + kSuppPub)},
      {"a counter of any length", seq(seq(kWrap3des + "0401ff") + kSuppPub), 0, "000000c0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ROtherInfo info(bs(c.input));
    ASSERT_EQ(info.getError(), 0) << chain(info.getErrorMessage());
    EXPECT_EQ(info.getBitMask(), c.bits);
    EXPECT_EQ(hex(info.getSuppPubInfo()), c.suppPub);
    EXPECT_EQ(hex(info.toASN1Object()), c.written.empty() ? c.input : c.written);
  }
}

// The ECC-CMS-SharedInfo of an ECDH recipient (AES-128 wrap, 128 bits, with
// user keying material), as pyasn1 reads it with the type of RFC 5753
// written out (pyasn1-modules has no module for it).
TEST(RecordEccCmsSharedInfo, AsPyasn1ReadsIt) {
  RAlgorithmIdentifier wrap(bs("300b0609608648016503040105"));  // id-aes128-wrap, no parameters
  ASSERT_EQ(wrap.getError(), 0);
  RECC_CMS_SharedInfo info;
  ASSERT_EQ(info.setKeyInfo(wrap), 0);
  info.setEntityUInfo(bs("aabbcc"));
  info.setSuppPubInfo(bs("00000080"));
  const std::string der = hex(info.toASN1Object());
  EXPECT_EQ(der, seq("300b0609608648016503040105" "a005" "0403aabbcc" "a206" "040400000080"));
  const auto run = rectest::python(
      "from pyasn1.codec.der import decoder, encoder\n"
      "from pyasn1.type import namedtype, tag, univ\n"
      "from pyasn1_modules import rfc5280\n"
      "def explicit(n):\n"
      "    return univ.OctetString().subtype(explicitTag=tag.Tag(tag.tagClassContext, tag.tagFormatSimple, n))\n"
      "class ECC_CMS_SharedInfo(univ.Sequence):\n"
      "    componentType = namedtype.NamedTypes(\n"
      "        namedtype.NamedType('keyInfo', rfc5280.AlgorithmIdentifier()),\n"
      "        namedtype.OptionalNamedType('entityUInfo', explicit(0)),\n"
      "        namedtype.NamedType('suppPubInfo', explicit(2)))\n"
      "der = bytes.fromhex('" + der + "')\n"
      "info, rest = decoder.decode(der, asn1Spec=ECC_CMS_SharedInfo())\n"
      "print(len(rest), info['keyInfo']['algorithm'], bytes(info['entityUInfo']).hex(),\n"
      "      bytes(info['suppPubInfo']).hex(), encoder.encode(info) == der)\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "0 2.16.840.1.101.3.4.1.5 aabbcc 00000080 True\n");
  RECC_CMS_SharedInfo back(bs(der));
  ASSERT_EQ(back.getError(), 0);
  EXPECT_EQ(back.getBitMask(), RECC_CMS_SharedInfo::kEntityUInfo);
  EXPECT_EQ(hex(back.getEntityUInfo()), "aabbcc");
  EXPECT_EQ(hex(back.toASN1Object()), der);
}

TEST(RecordDhSigStatic, IssuerAndSerialRequired) {
  const std::string issuer = seq(rectest::sample::kName + "020105");
  RIssuerAndSerialNumber id(bs(issuer));
  RDHSigStatic sig;
  ASSERT_EQ(sig.setIssuerAndSerial(id), 0);
  ASSERT_EQ(sig.setHashValue(bs("0102")), 0);
  const std::string der = seq(issuer + "04020102");
  EXPECT_EQ(hex(sig.toASN1Object()), der);
  RDHSigStatic back(bs(der));
  ASSERT_EQ(back.getError(), 0);
  EXPECT_EQ(hex(back.getHashValue()), "0102");
  EXPECT_EQ(back.getIssuerAndSerial().getSerialNumberInt(), 5);
}

TEST(RecordKeyDerivationMalformed, Table) {
  const MalformedCase cases[] = {
      {"other info of one", maker<ROtherInfo>(), seq(kKeyInfo), 2,
       "ROtherInfo::fromASN1Object-nCount(2),At least 2 component is required.", true},
      {"key info an OCTET STRING", maker<ROtherInfo>(), seq(kCounter1 + kSuppPub), 5,
       "ROtherInfo::fromASN1Object-asnSeq(5)", true},
      {"key info unreadable", maker<ROtherInfo>(), seq(seq(kCounter1) + kSuppPub), 4,
       "ROtherInfo::fromASN1Object-m_keyInfo(4),RKeySpecificInfo::fromASN1Object-asnSeq(2),The number of "
       "components is not 2.",
       true},
      {"last tagged 1", maker<ROtherInfo>(), seq(kKeyInfo + "a1060404000000c0"), 10,
       "ROtherInfo::fromASN1Object-asnSeq(10),suppPubInfo component's option number is not 2", true},
      {"partyAInfo not an OCTET STRING", maker<ROtherInfo>(), seq(kKeyInfo + "a003020101" + kSuppPub), 7,
       "ROtherInfo::fromASN1Object-m_partyAInfo(7),", false},
      {"key info counter a BIT STRING", maker<ROtherInfo>(), seq(seq(kWrap3des + "03020000") + kSuppPub), 4,
       "ROtherInfo::fromASN1Object-m_keyInfo(4),RKeySpecificInfo::fromASN1Object-asnSeq(8),counter component is "
       "not ASN1_TAG_OCTETSTRING.",
       true},
      {"key info algorithm an INTEGER", maker<ROtherInfo>(), seq(seq("020101" + kCounter1) + kSuppPub), 4,
       "ROtherInfo::fromASN1Object-m_keyInfo(4),RKeySpecificInfo::fromASN1Object-asnSeq(5),algorithm component "
       "is not ASN1_TAG_OID.",
       true},
      {"shared info last tagged 0", maker<RECC_CMS_SharedInfo>(), seq(rectest::sample::kAlg + "a0020400"), 10,
       "RECC_CMS_SharedInfo::fromASN1Object-asnSeq(10),suppPubInfo component's option number is not 2", true},
      {"dh sig static of the hash alone", maker<RDHSigStatic>(), seq("04020102"), 2,
       "RDHSigStatic::fromASN1Object-asnSeq(2),The number of components is not 2.", true},
      {"dh sig static issuer an INTEGER", maker<RDHSigStatic>(), seq("020101" "04020102"), 5,
       "RDHSigStatic::fromASN1Object-asnSeq(5),issuerAndSerial component is not ASN1_TAG_SEQUENCE.", true},
      {"dh sig static hash a BIT STRING", maker<RDHSigStatic>(), seq(seq(rectest::sample::kName + "020105") +
                                                                      "03020000"), 8,
       "RDHSigStatic::fromASN1Object-asnSeq(8),hashValue component is not ASN1_TAG_OCTETSTRING.", true},
  };
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

}  // namespace
