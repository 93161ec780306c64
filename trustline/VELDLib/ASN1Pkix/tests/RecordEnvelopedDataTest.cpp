// The enveloped-data records: envelopes and an EncryptedData that the
// openssl command line made, read against pyasn1 (record_oracle.py
// --enveloped) and written back byte for byte, down to each key-transport
// recipient; the kari and kekri openssl writes IMPLICIT refused; the
// re-tagging of a decoded envelope's originator info and attributes; a
// key-agreement recipient built and read back.
// The key-derivation inputs and the Diffie-Hellman proof of possession: the
// OtherInfo examples of RFC 2631 (vectors/otherinfo-rfc2631.txt) written
// byte for byte, and the key-encryption keys that SHA-1 derives over them
// (the oracle's hashlib) equal to the ones the RFC prints; the
// ECC-CMS-SharedInfo of RFC 5753 read by pyasn1's module; optional members
// by position and tag; one table of malformed input with
// the codes and texts.
#include "ASN1OctetString.h"
#include "RContentInfo.h"
#include "RDHSigStatic.h"
#include "RECC_CMS_SharedInfo.h"
#include "REncryptedData.h"
#include "REnvelopedData.h"
#include "ROtherInfo.h"
#include "RRecipientInfo.h"
#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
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

// The two literals join into one OBJECT IDENTIFIER element. Its length octet counts both pieces,
// so the trailing "06" is the last content octet and not a new tag. The RC2 case below differs
// only in that octet.
const std::string kWrap3des = "060b2a864886f70d01091003" "06";  // id-alg-CMS3DESwrap
// A four-octet OCTET STRING holding 1, the counter of the first derivation block; the read-back
// checks in the RFC test expect exactly "00000001".
const std::string kCounter1 = "040400000001";
// KeySpecificInfo in the order RKeySpecificInfo reads it: the algorithm OID first, then the
// counter OCTET STRING. The malformed table refuses either member in the wrong type.
const std::string kKeyInfo = seq(kWrap3des + kCounter1);
// suppPubInfo under [2] EXPLICIT around a four-octet OCTET STRING. The pyasn1 run prints its
// contents as 000000c0, and the test comment gives that as 192 bits.
const std::string kSuppPub = "a206" "0404000000c0";

// SHA-1 over ZZ and each OtherInfo in turn, the blocks joined and cut to
// `octets`: the X9.42 derivation, by the oracle's hashlib.
std::string deriveKek(const std::string& zzHex, const std::string& otherInfosHex, size_t octets) {
  // The Python source is built by concatenation, so both hex arguments must hold only hex digits
  // and blanks. Each blank-separated OtherInfo is hashed with ZZ in front, giving 20 octets per
  // block. For a 24-octet KEK the caller passes two blocks, and the 40 octets are cut to 24.
  const auto run = rectest::python(
      "import hashlib\n"
      "zz = bytes.fromhex('" + zzHex + "')\n"
      "out = b''.join(hashlib.sha1(zz + bytes.fromhex(h)).digest() for h in '" + otherInfosHex + "'.split())\n"
      "print(out[:" + std::to_string(octets) + "].hex())\n");
  // A failing script leaves its traceback in the output, which this check prints.
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Only the first printed line is the KEK. If the output has no newline, find returns npos and
  // substr keeps the whole output.
  return run.output.substr(0, run.output.find('\n'));
}

// Builds one OtherInfo from its parts and returns its DER in hex. `counter` is the hex of the
// counter's octets, and an empty `partyA` means the optional member is left out.
std::string otherInfo(const char* wrap, const std::string& counter, const std::string& partyA,
                      const std::string& suppPub) {
  RKeySpecificInfo keyInfo;
  EXPECT_EQ(keyInfo.setAlgorithm(wrap), 0);
  EXPECT_EQ(keyInfo.setCounter(bs(counter)), 0);
  ROtherInfo info;
  EXPECT_EQ(info.setKeyInfo(keyInfo), 0);
  // With no partyAInfo the encoding carries no [0] member, which is how the 3DES example's
  // expected bytes have only keyInfo and suppPubInfo.
  if (!partyA.empty()) info.setPartyAInfo(bs(partyA));
  info.setSuppPubInfo(bs(suppPub));
  const std::string der = hex(info.toASN1Object());
  EXPECT_EQ(info.getError(), 0);
  return der;
}

// Each vector record is a map from field name to hex or text, read by name with at(); a missing
// required field throws.
TEST(RecordOtherInfo, Rfc2631ExamplesByteForByte) {
  const auto examples = testing_support::ReadVectorFile(testing_support::VectorPath("otherinfo-rfc2631.txt"), 2);
  for (const auto& r : examples) {
    SCOPED_TRACE(r.at("Name"));
    // PARTYAINFO appears only in some records; an absent field becomes the empty string, which
    // otherInfo takes as no member.
    const std::string partyA = r.count("PARTYAINFO") ? r.at("PARTYAINFO") : "";
    // The first block names the algorithm in the blank-separated form, the
    // others in the dotted one; both set the same identifier.
    std::string blanks = r.at("WRAP");
    // Turns a dotted identifier such as "1.2.840" into "1 2 840". The first block is set from this
    // form and later blocks from the dotted one, so both forms are exercised against the same
    // expected bytes.
    std::replace(blanks.begin(), blanks.end(), '.', ' ');
    std::string blocks = otherInfo(blanks.c_str(), "00000001", partyA, r.at("SUPPPUBINFO"));
    EXPECT_EQ(blocks, r.at("OTHERINFO"));
    // Two hex digits per octet, so a 32-character KEK asks for 16 octets.
    const size_t octets = r.at("KEK").size() / 2;
    // One more block for every 20 octets the first block leaves uncovered. With 16 octets the loop
    // never runs (20 < 16 fails). With 24 octets, counter 2 passes (20 < 24) and counter 3 stops
    // it (40 < 24 fails), so two blocks are hashed.
    for (size_t counter = 2; 20 * (counter - 1) < octets; ++counter) {
      char number[9];
      // "%08zx" writes the counter as eight hex digits, that is four octets like "00000002". The
      // ninth char holds the terminator.
      std::snprintf(number, sizeof number, "%08zx", counter);
      // Blocks are blank-separated because deriveKek splits on whitespace and hashes each one
      // separately.
      blocks += " " + otherInfo(r.at("WRAP").c_str(), number, partyA, r.at("SUPPPUBINFO"));
    }
    // The blocks differ only in their counter, and the SHA-1 digests are joined in counter order
    // before being cut.
    EXPECT_EQ(deriveKek(r.at("ZZ"), blocks, octets), r.at("KEK"));
  }
  // VectorNamed picks a record by its Name field; the two names must exist in the vector file.
  const std::string first = testing_support::VectorNamed(examples, "3DES wrap").at("OTHERINFO");
  const auto& rc2Example = testing_support::VectorNamed(examples, "RC2-128 wrap with partyAInfo");
  const std::string rc2 = rc2Example.at("OTHERINFO"), partyA = rc2Example.at("PARTYAINFO");
  // The members where the module puts them: 3DES wrap, counter 1, 192 bits;
  // RC2-128 wrap with partyAInfo, 128 bits.
  EXPECT_EQ(first, seq(kKeyInfo + kSuppPub));
  // partyAInfo sits under [0] EXPLICIT around an OCTET STRING between keyInfo and suppPubInfo, and
  // the last element is suppPubInfo with contents 00000080.
  EXPECT_EQ(rc2, seq(seq("060b2a864886f70d0109100307" + kCounter1) + element("a0", element("04", partyA)) +
                     "a206040400000080"));
  // pyasn1's RFC 2631 module writes the same DER for what it reads.
  const auto run = rectest::python(
      "from pyasn1.codec.der import decoder, encoder\n"
      "from pyasn1_modules import rfc2631\n"
      "for h in ('" + first + "', '" + rc2 + "'):\n"
      "    info, rest = decoder.decode(bytes.fromhex(h), asn1Spec=rfc2631.OtherInfo())\n"
      "    print(len(rest), encoder.encode(info).hex() == h, bytes(info['suppPubInfo']).hex())\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // Per example, "0" means pyasn1 consumed every input octet and "True" that it re-encoded the
  // same bytes; the last field is the suppPubInfo it read.
  EXPECT_EQ(run.output, "0 True 000000c0\n0 True 00000080\n");
  // Both read back to the same members and bytes.
  for (const std::string& der : {first, rc2}) {
    ROtherInfo back(bs(der));
    ASSERT_EQ(back.getError(), 0) << chain(back.getErrorMessage());
    EXPECT_EQ(hex(back.toASN1Object()), der);
    // Both stored encodings are first blocks, so the counter read back is 1 for each.
    EXPECT_EQ(hex(back.getKeyInfo().getCounter()), "00000001");
  }
  ROtherInfo withPartyA(bs(rc2));
  // Only the partyAInfo flag is set; the bit mask records which optional members were present.
  EXPECT_EQ(withPartyA.getBitMask(), ROtherInfo::kPartyAInfo);
  EXPECT_EQ(hex(withPartyA.getPartyAInfo()), partyA);
  EXPECT_EQ(hex(withPartyA.getSuppPubInfo()), "00000080");
  // getAlgorithm reads back in the blank-separated form regardless of which form was set.
  EXPECT_EQ(text(withPartyA.getKeyInfo().getAlgorithm()), "1 2 840 113549 1 9 16 3 7");
}

TEST(RecordOtherInfo, OptionalMemberByPositionAndTag) {
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    std::string suppPub;
    // Compared with toASN1Object's output; empty means the input itself must come back unchanged.
    std::string written;  // hex; the input when empty
    // Decode refusals carry both the error code and the full error chain.
    int code = 0;         // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  // The second case shows suppPubInfo is taken by position: the first [2] fills it, and the extra
  // [2] is refused with code 11 rather than skipped.
  const Case cases[] = {
      {"two components", seq(kKeyInfo + kSuppPub), 0, "000000c0", ""},
      // The first [2] is the suppPubInfo; no member takes the second.
      {"[2] then [2]", seq(kKeyInfo + kSuppPub + "a2060404000000ff"), 0, "", "", 11,
       "ROtherInfo::fromASN1Object-asnSeq(11),Component No(2) is read by no member."},
      {"a counter of any length", seq(seq(kWrap3des + "0401ff") + kSuppPub), 0, "000000c0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ROtherInfo info(bs(c.input));
    ASSERT_EQ(info.getError(), c.code) << chain(info.getErrorMessage());
    // A refused input is checked only for its message; no member is read from it.
    if (c.code != 0) {
      EXPECT_EQ(chain(info.getErrorMessage()), c.refusal);
      continue;
    }
    // None of these cases has partyAInfo, so every expected mask is 0.
    EXPECT_EQ(info.getBitMask(), c.bits);
    EXPECT_EQ(hex(info.getSuppPubInfo()), c.suppPub);
    // The one-octet counter of the third case also comes back unchanged, so KeySpecificInfo keeps
    // the counter's length as given.
    EXPECT_EQ(hex(info.toASN1Object()), c.written.empty() ? c.input : c.written);
  }
}

// The ECC-CMS-SharedInfo of an ECDH recipient (AES-128 wrap, 128 bits, with
// user keying material), as pyasn1 reads it with the type of RFC 5753
// written out (pyasn1-modules has no module for it).
TEST(RecordEccCmsSharedInfo, AsPyasn1ReadsIt) {
  RAlgorithmIdentifier wrap(bs("300b0609608648016503040105"));  // id-aes128-wrap, no parameters
  ASSERT_EQ(wrap.getError(), 0);
  // entityUInfo is optional and goes under [0] EXPLICIT; suppPubInfo goes under [2] EXPLICIT. The
  // expected DER below has them in that order after keyInfo.
  RECC_CMS_SharedInfo info;
  ASSERT_EQ(info.setKeyInfo(wrap), 0);
  info.setEntityUInfo(bs("aabbcc"));
  info.setSuppPubInfo(bs("00000080"));
  const std::string der = hex(info.toASN1Object());
  EXPECT_EQ(der, seq("300b0609608648016503040105" "a005" "0403aabbcc" "a206" "040400000080"));
  // The type is declared inline with explicit tags on both OCTET STRINGs, so pyasn1 checks the
  // tagging and not just the bytes.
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
  // Fields in order: unconsumed octets, the wrap OID pyasn1 found, entityUInfo, suppPubInfo, and
  // whether re-encoding gives the same DER.
  EXPECT_EQ(run.output, "0 2.16.840.1.101.3.4.1.5 aabbcc 00000080 True\n");
  RECC_CMS_SharedInfo back(bs(der));
  ASSERT_EQ(back.getError(), 0);
  // Only the entityUInfo flag is set, since suppPubInfo is required and has no flag.
  EXPECT_EQ(back.getBitMask(), RECC_CMS_SharedInfo::kEntityUInfo);
  EXPECT_EQ(hex(back.getEntityUInfo()), "aabbcc");
  EXPECT_EQ(hex(back.toASN1Object()), der);
}

// A DHSigStatic with both members set is written as a SEQUENCE of the issuer-and-serial SEQUENCE
// followed by the hash as an OCTET STRING.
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
  // The serial INTEGER element in `issuer` reads back as the number 5.
  EXPECT_EQ(back.getIssuerAndSerial().getSerialNumberInt(), 5);
}

TEST(RecordKeyDerivationMalformed, Table) {
  // Each case names the type to decode through maker, the DER input, the expected error code and
  // the expected error chain. For example, an OtherInfo holding only keyInfo gives code 2 because
  // at least two components are needed. An OtherInfo whose last member is tagged [1] gives code 10
  // because suppPubInfo must be [2].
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
  // runMalformed decodes each input with a fresh object made by the case's maker and compares the
  // code and chain.
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

// --- Envelopes from the openssl command line ---

using rectest::blankOid;
using rectest::withoutLeadingZeros;
using EnvelopeItem = rectest::OracleItem;

// Each item carries the envelope DER, an optional DER form in `expected`, and the facts pyasn1
// printed for it.
std::vector<EnvelopeItem> envelopeFixtures() { return rectest::oracleItems("--enveloped", "enveloped"); }

// Compares one encrypted content info against the oracle's facts. blankOid puts dotted identifiers
// into the blank form text() returns. Every fixture carries its encrypted content, so the mask is
// just that flag.
void checkEncryptedContent(const EnvelopeItem& item, REncryptedContentInfo& eci) {
  EXPECT_EQ(text(eci.getContentType()), blankOid(item.fact("enccontenttype")));
  EXPECT_EQ(text(eci.getContentEncryptionAlgorithm().getAlgorithm()), blankOid(item.fact("encalg")));
  EXPECT_EQ(eci.getBitMask(), REncryptedContentInfo::kEncryptedContent);
  EXPECT_EQ(hex(eci.getEncryptedContent()), item.fact("enccontent"));
}

// `facts` is one blank-separated line per recipient: kind, version, identifier form, identifier,
// key-encryption algorithm and encrypted key, read in that order.
void checkKeyTrans(const std::string& facts, const ByteString& der) {
  // Only the first 40 characters are traced, enough to tell recipients apart.
  SCOPED_TRACE(facts.substr(0, 40));
  RRecipientInfo info(der);
  ASSERT_EQ(info.getError(), 0) << chain(info.getErrorMessage());
  EXPECT_EQ(info.getBitMask(), RRecipientInfo::kKeyTrans);
  // The RecipientInfo and the key-transport alternative write the same bytes, so this alternative
  // is written with no tag of its own around it.
  EXPECT_EQ(hex(info.toASN1Object()), hex(der));
  RKeyTransRecipientInfo ktri(info.getKeyTransRecipientInfo());
  ASSERT_EQ(ktri.getError(), 0) << chain(ktri.getErrorMessage());
  EXPECT_EQ(hex(ktri.toASN1Object()), hex(der));
  std::istringstream in(facts);
  std::string kind, version, how, who, alg, key;
  in >> kind >> version >> how >> who >> alg >> key;
  EXPECT_EQ(std::to_string(ktri.getVersion()), version);
  RRecipientIdentifier& rid = ktri.getRid();
  // With "ski" the identifier is the [0] primitive form, so its first octet is 80. The element is
  // then read as an OCTET STRING to get the key identifier octets the oracle printed.
  if (how == "ski") {
    EXPECT_EQ(rid.getBitMask(), RRecipientIdentifier::kSubjectKeyIdentifier);
    EXPECT_EQ(hex(rid.getSubjectKeyIdentifier()).substr(0, 2), "80");
    ASN1OctetString keyId(rid.getSubjectKeyIdentifier());
    EXPECT_EQ(hex(keyId.getValue()), who);
  } else {
    EXPECT_EQ(rid.getBitMask(), RRecipientIdentifier::kIssuerAndSerialNumber);
    RIssuerAndSerialNumber id(rid.getIssuerAndSerialNumber());
    // Leading zeros are stripped on both sides, because the DER INTEGER may carry a zero octet
    // before a high bit that the oracle's hex does not.
    EXPECT_EQ(withoutLeadingZeros(hex(id.getSerialNumber())), withoutLeadingZeros(who));
  }
  EXPECT_EQ(text(ktri.getKeyEncryptionAlgorithm().getAlgorithm()), blankOid(alg));
  EXPECT_EQ(hex(ktri.getEncryptedKey()), key);
}

TEST(RecordEnvelopedData, EnvelopesFromOpensslAgainstPyasn1) {
  const std::vector<EnvelopeItem> items = envelopeFixtures();
  // The count guards against the fixture script producing fewer or more envelopes than these
  // checks were written for.
  ASSERT_EQ(items.size(), 6u) << "the fixture script makes six envelopes the records read";
  for (const EnvelopeItem& item : items) {
    SCOPED_TRACE(item.name);
    RContentInfo info(bs(item.der));
    ASSERT_EQ(info.getError(), 0) << chain(info.getErrorMessage());
    // An empty `expected` means the fixture is already DER and must be written back unchanged.
    // Otherwise `expected` holds the DER the content must match.
    if (item.expected.empty()) {
      EXPECT_EQ(hex(info.toASN1Object()), item.der);
    }
    RContentInfo der(bs(item.expected.empty() ? item.der : item.expected));
    // The encrypted-data content type goes to REncryptedData; every other item is read as an
    // enveloped-data.
    if (text(info.getContentType()) == "1 2 840 113549 1 7 6") {
      REncryptedData data(info.getContent());
      ASSERT_EQ(data.getError(), 0) << chain(data.getErrorMessage());
      EXPECT_EQ(hex(data.toASN1Object()), hex(der.getContent()));
      EXPECT_EQ(std::to_string(data.getVersion()), item.fact("version"));
      // Mask 0 means no unprotected attributes were present.
      EXPECT_EQ(data.getBitMask(), 0);
      checkEncryptedContent(item, data.getEncryptedContentInfo());
      continue;
    }
    REnvelopedData data(info.getContent());
    ASSERT_EQ(data.getError(), 0) << chain(data.getErrorMessage());
    // Byte for byte; the streamed envelope's segments come out joined, as
    // openssl writes it in DER.
    EXPECT_EQ(hex(data.toASN1Object()), hex(der.getContent()));
    EXPECT_EQ(std::to_string(data.getVersion()), item.fact("version"));
    EXPECT_EQ(data.getBitMask(), 0);
    checkEncryptedContent(item, data.getEncryptedContentInfo());
    // Recipient facts come in the order the envelope lists them, so the counts are matched before
    // the i-th recipient is checked against the i-th line.
    const std::vector<std::string> recipients = item.all("recipient");
    RRecipientInfos& infos = data.getRecipientInfos();
    ASSERT_EQ(static_cast<size_t>(infos.getCount()), recipients.size());
    for (int i = 0; i < infos.getCount(); ++i) checkKeyTrans(recipients[static_cast<size_t>(i)], infos.getRecipientInfo(i));
  }
}

// openssl writes kari [1] and kekri [2] IMPLICIT, as the published module
// has them; the records read them only EXPLICIT.
TEST(RecordEnvelopedData, ImplicitKariAndKekriFromOpensslRefused) {
  struct Case {
    const char* file;
    int code;
    const char* trace;
  };
  const Case cases[] = {
      {"refused_kari.der", 3, "RRecipientInfo::fromASN1Object-keyAgreeRecipientInfo(3),RKeyAgreeRecipientInfo::"},
      {"refused_kekri.der", 4, "RRecipientInfo::fromASN1Object-kEKRecipientInfo(4),RKEKRecipientInfo::"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The refused fixtures are whole ContentInfo files read from the enveloped fixture directory.
    const testing_support::Bytes b = testing_support::ReadFile(rectest::fixtures() + "/enveloped/" + c.file);
    RContentInfo info(ByteString(b.data(), static_cast<int>(b.size())));
    ASSERT_EQ(info.getError(), 0);
    REnvelopedData data(info.getContent());
    ASSERT_EQ(data.getError(), 0) << "the recipient infos are read only when a caller takes one out";
    RRecipientInfo recipient;
    // Decoding is done by hand so the returned code can be checked; the code differs for kari (3)
    // and kekri (4).
    EXPECT_EQ(recipient.fromASN1Object(data.getRecipientInfos().getRecipientInfo(0)), c.code);
    const std::string trace = chain(recipient.getErrorMessage());
    // Only the start of the chain is compared, up to the inner type whose decode failed.
    EXPECT_EQ(trace.compare(0, std::string(c.trace).size(), c.trace), 0) << trace;
    // After a refusal no alternative is recorded as chosen.
    EXPECT_EQ(recipient.getBitMask(), 0);
  }
}

const std::string kSid = seq(rectest::sample::kName + "020109");
const std::string kRsaAlg = "300d06092a864886f70d0101010500";
const std::string kAesAlg = "301d060960864801650304010204100102030405060708090a0b0c0d0e0f10";
// Key-transport recipient: INTEGER version, issuer and serial, the algorithm, then a four-octet
// encrypted key.
const std::string kKtri = seq("020100" + kSid + kRsaAlg + "040401020304");
// Its [0] primitive content is the four octets deadbeef, which the segmented test expects after
// joining.
const std::string kEci = seq("06092a864886f70d010701" + kAesAlg + "8004deadbeef");
// One attribute: a type OID followed by a SET of one value.
const std::string kAttr = seq("06092a864886f70d010903" + element("31", "06092a864886f70d010701"));

// A decoded envelope with originator info and unprotected attributes is
// written with A0 and A1 where they belong, and reads its own output.
TEST(RecordEnvelopedData, DecodedOptionalMembersRetagged) {
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    unsigned char originatorBits;
    std::string written;
    int code = 0;  // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  // Recipient infos are a SET of one key-transport recipient.
  const std::string recipients = element("31", kKtri);
  // Empty [1] and [0] elements stand for the crls and certs inside originator info.
  const std::string crls = element("a1", "");
  const std::string certs = element("a0", "");
  const Case cases[] = {
      {"originator certs and crls, attributes",
       seq("020102" + element("a0", certs + crls) + recipients + kEci + element("a1", kAttr)),
       REnvelopedData::kOriginatorInfo | REnvelopedData::kUnprotectedAttrs,
       ROriginatorInfo::kCerts | ROriginatorInfo::kCrls, ""},
      {"originator with crls only", seq("020102" + element("a0", crls) + recipients + kEci),
       REnvelopedData::kOriginatorInfo, ROriginatorInfo::kCrls, ""},
      // A component no member takes is refused, never passed over.
      {"trailing component of another tag", seq("020100" + recipients + kEci + "a2020500"), 0, 0, "", 16,
       "REnvelopedData::fromASN1Object-asnSeq(16),unprotectedAttrs component is not [1]."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A decode refusal is reported through getError with the chain kept in getErrorMessage.
    REnvelopedData data(bs(c.input));
    ASSERT_EQ(data.getError(), c.code) << chain(data.getErrorMessage());
    if (c.code != 0) {
      EXPECT_EQ(chain(data.getErrorMessage()), c.refusal);
      continue;
    }
    EXPECT_EQ(data.getBitMask(), c.bits);
    // The originator's own mask shows which of certs and crls it found.
    EXPECT_EQ(data.getOriginatorInfo().getBitMask(), c.originatorBits);
    const std::string written = hex(data.toASN1Object());
    EXPECT_EQ(written, c.written.empty() ? c.input : c.written);
    // Reading the written bytes again must give the same bytes, so a decoded envelope reaches a
    // fixed point after one write.
    REnvelopedData again(bs(written));
    EXPECT_EQ(again.getError(), 0);
    EXPECT_EQ(hex(again.toASN1Object()), written);
  }
  REnvelopedData withAttrs(bs(cases[0].input));
  ASSERT_EQ(withAttrs.getUnprotectedAttrs().getCount(), 1);
  // The attribute comes back as the whole Attribute SEQUENCE.
  EXPECT_EQ(hex(withAttrs.getUnprotectedAttrs().get(0)), kAttr);
  // The same for an EncryptedData.
  const std::string encrypted = seq("020102" + kEci + element("a1", kAttr));
  REncryptedData data(bs(encrypted));
  ASSERT_EQ(data.getError(), 0) << chain(data.getErrorMessage());
  EXPECT_EQ(data.getBitMask(), REncryptedData::kUnprotectedAttrs);
  EXPECT_EQ(hex(data.toASN1Object()), encrypted);
}

TEST(RecordEnvelopedData, SegmentedContentJoinedAndSettersVersions) {
  // A constructed [0] of two segments: one primitive [0] value.
  const std::string segmented = seq("06092a864886f70d010701" + kAesAlg + "a080" "0402dead" "0402beef" "0000");
  REncryptedContentInfo eci(bs(segmented));
  ASSERT_EQ(eci.getError(), 0) << chain(eci.getErrorMessage());
  // The segments are joined into one value, and the write below puts it out as one primitive [0],
  // giving kEci.
  EXPECT_EQ(hex(eci.getEncryptedContent()), "deadbeef");
  EXPECT_EQ(hex(eci.toASN1Object()), kEci);
  // Without the optional content the mask is 0 and the content reads as empty.
  REncryptedContentInfo two(bs(seq("06092a864886f70d010701" + kAesAlg)));
  EXPECT_EQ(two.getBitMask(), 0);
  EXPECT_EQ(hex(two.getEncryptedContent()), "");
  // Recipient infos keep the order they were added in.
  RRecipientInfo first(bs(kKtri));
  // A second recipient with version 2 and a [0] subject key identifier, so the two are told apart
  // in the SET.
  RRecipientInfo second(bs(seq("020102" + std::string("80020a0b") + kRsaAlg + "040401020304")));
  ASSERT_EQ(second.getError(), 0) << chain(second.getErrorMessage());
  RRecipientInfos infos;
  ASSERT_EQ(infos.addRecipientInfo(second), 0);
  ASSERT_EQ(infos.addRecipientInfo(first), 0);
  // The SET comes out in add order: second before first.
  EXPECT_EQ(hex(infos.toASN1Object()), element("31", hex(second.toASN1Object()) + kKtri));
  REnvelopedData envelope;
  REncryptedData encrypted;
  RKeyTransRecipientInfo ktri;
  RKEKRecipientInfo kekri;
  RKeyAgreeRecipientInfo kari;
  // -1 and 5 are refused with code 1 by each of the five setters.
  for (int v : {-1, 5}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(envelope.setVersion(v), 1);
    EXPECT_EQ(chain(envelope.getErrorMessage()), "REnvelopedData::setVersion-version(1),Data version is incorrect.");
    EXPECT_EQ(encrypted.setVersion(v), 1);
    EXPECT_EQ(ktri.setVersion(v), 1);
    EXPECT_EQ(kekri.setVersion(v), 1);
    EXPECT_EQ(kari.setVersion(v), 1);
  }
  // The five calls with version 1 are checked together through their sum.
  EXPECT_EQ(envelope.setVersion(1) + encrypted.setVersion(1) + ktri.setVersion(1) + kekri.setVersion(1) +
                kari.setVersion(1),
            0);
}

// A key-agreement recipient built member by member: the originator under
// [0] EXPLICIT, the recipient info under [1] EXPLICIT, both read back.
TEST(RecordKeyAgreeRecipientInfo, BuiltWrittenExplicitAndReadBack) {
  RIssuerAndSerialNumber id(bs(kSid));
  ROriginatorIdentifierOrKey originator;
  ASSERT_EQ(originator.setIssuerAndSerialNumber(id), 0);
  RRecipientKeyIdentifier keyId;
  ASSERT_EQ(keyId.setSubjectKeyIdentifier(bs("0a0b")), 0);
  // The date is given as seconds since the epoch and read back below through getDate.
  ASSERT_EQ(keyId.setDate(static_cast<time_t>(1700000000)), 0);
  RKeyAgreeRecipientIdentifier rid;
  ASSERT_EQ(rid.setRecipientKeyIdentifier(keyId), 0);
  // The [0] tag here stands in place of the SEQUENCE tag of RecipientKeyIdentifier: the key
  // identifier and date sit directly inside it.
  const std::string ridDer = element("a0", "04020a0b" "180f32303233313131343232313332305a");
  EXPECT_EQ(hex(rid.toASN1Object()), ridDer);
  RRecipientEncryptedKey rek;
  ASSERT_EQ(rek.setRid(rid), 0);
  ASSERT_EQ(rek.setEncryptedKey(bs("cafe")), 0);
  RRecipientEncryptedKeys keys;
  ASSERT_EQ(keys.addRecipientEncryptedKey(rek), 0);
  RAlgorithmIdentifier wrap(bs("300b0609608648016503040105"));
  RKeyAgreeRecipientInfo kari;
  ASSERT_EQ(kari.setVersion(3), 0);
  ASSERT_EQ(kari.setOriginator(originator), 0);
  ASSERT_EQ(kari.setUserKeyingMaterial(bs("0102")), 0);
  ASSERT_EQ(kari.setKeyEncryptionAlgorithm(wrap), 0);
  ASSERT_EQ(kari.setRecipientEncryptedKeys(keys), 0);
  // The expected DER holds: version 3, the originator under [0] EXPLICIT, the ukm under [1]
  // EXPLICIT around an OCTET STRING, the wrap algorithm, then a SEQUENCE of one SEQUENCE of rid
  // and encrypted key.
  const std::string kariDer =
      seq("020103" + element("a0", kSid) + "a104" "04020102" + "300b0609608648016503040105" +
          seq(seq(ridDer + "0402cafe")));
  ASSERT_EQ(hex(kari.toASN1Object()), kariDer);
  RKeyAgreeRecipientInfo back(bs(kariDer));
  ASSERT_EQ(back.getError(), 0) << chain(back.getErrorMessage());
  // Only the user keying material is optional in this type, so its flag is the whole mask.
  EXPECT_EQ(back.getBitMask(), RKeyAgreeRecipientInfo::kUkm);
  EXPECT_EQ(back.getOriginator().getBitMask(), ROriginatorIdentifierOrKey::kIssuerAndSerialNumber);
  EXPECT_EQ(hex(back.getUserKeyingMaterial()), "0102");
  EXPECT_EQ(hex(back.toASN1Object()), kariDer);
  RRecipientEncryptedKey key(back.getRecipientEncryptedKeys().getRecipientEncryptedKey(0));
  ASSERT_EQ(key.getError(), 0);
  EXPECT_EQ(key.getRid().getBitMask(), RKeyAgreeRecipientIdentifier::kRecipientKeyIdentifier);
  // The rid's contents come back still under their [0] tag; putting 0x30 in the first octet makes
  // them a plain SEQUENCE that RRecipientKeyIdentifier can read.
  ByteString plain(key.getRid().getRecipientKeyIdentifier());
  plain.setAt(0, 0x30);
  RRecipientKeyIdentifier readId(plain);
  time_t when = 0;
  // getDate fills `when` and returns 0 on success; the date set earlier must come back unchanged.
  EXPECT_EQ(readId.getDate(&when), 0);
  EXPECT_EQ(static_cast<long long>(when), 1700000000LL);

  RRecipientInfo info;
  // As a RecipientInfo the kari goes under [1] EXPLICIT around its whole SEQUENCE.
  ASSERT_EQ(info.setKeyAgreeRecipientInfo(kari), 0);
  EXPECT_EQ(hex(info.toASN1Object()), element("a1", kariDer));
  RRecipientInfo readInfo(bs(element("a1", kariDer)));
  ASSERT_EQ(readInfo.getError(), 0) << chain(readInfo.getErrorMessage());
  EXPECT_EQ(readInfo.getBitMask(), RRecipientInfo::kKeyAgree);

  // The originator's key identifier: read in both forms, written EXPLICIT;
  // the originator key only EXPLICIT.
  ROriginatorIdentifierOrKey ski;
  ASSERT_EQ(ski.setSubjectKeyIdentifier(bs("0a0b")), 0);
  // The key identifier is written under [0] EXPLICIT: a0 04 around the OCTET STRING 04020a0b.
  EXPECT_EQ(hex(ski.toASN1Object()), "a00404020a0b");
  // The IMPLICIT form 80020a0b is also accepted and read as a subject key identifier.
  EXPECT_EQ(ROriginatorIdentifierOrKey(bs("80020a0b")).getBitMask(), ROriginatorIdentifierOrKey::kSubjectKeyIdentifier);
  const std::string algorithm = seq("06072a8648ce3d0201" "06082a8648ce3d030107");
  // An originator key is a SEQUENCE of its algorithm SEQUENCE and a BIT STRING.
  const std::string publicKey = seq(algorithm + "0303000102");
  ROriginatorIdentifierOrKey explicitKey(bs(element("a1", publicKey)));
  EXPECT_EQ(explicitKey.getError(), 0) << chain(explicitKey.getErrorMessage());
  EXPECT_EQ(explicitKey.getBitMask(), ROriginatorIdentifierOrKey::kOriginatorKey);
  // Putting the key's members directly under [1], without the SEQUENCE, is refused with code 4.
  ROriginatorIdentifierOrKey implicitKey(bs(element("a1", algorithm + "0303000102")));
  EXPECT_EQ(implicitKey.getError(), 4);
}

TEST(RecordEnvelopedDataMalformed, Table) {
  const std::string recipients = element("31", kKtri);
  // Each case gives the type, the DER input, the expected code and the chain. For example, an
  // envelope of version and recipients alone gives code 2 because at least three components are
  // needed. A recipient tagged [3] gives code 5 because no alternative takes that tag.
  const MalformedCase cases[] = {
      {"envelope of two", maker<REnvelopedData>(), seq("020100" + recipients), 2,
       "REnvelopedData::fromASN1Object-nCount(2),At least 3 components is required.", true},
      {"three with [0] second", maker<REnvelopedData>(), seq("020100" + element("a0", "") + kEci), 10,
       "REnvelopedData::fromASN1Object-asnSeq(10),recipientInfos component is not ASN1_TAG_SET.", true},
      {"envelope version", maker<REnvelopedData>(), seq("0400" + recipients + kEci), 5,
       "REnvelopedData::fromASN1Object-asnSeq(5),version component is not ASN1_TAG_INTEGER.", true},
      {"encrypted content info a SET", maker<REnvelopedData>(), seq("020100" + recipients + "3100"), 13,
       "REnvelopedData::fromASN1Object-asnSeq(13),encryptedContentInfo component is not ASN1_TAG_SEQUENCE.", true},
      {"eci of one", maker<REncryptedContentInfo>(), seq("06092a864886f70d010701"), 2,
       "REncryptedContentInfo::fromASN1Object-nCount(2),At least 2 component is required.", true},
      {"eci algorithm an OID", maker<REncryptedContentInfo>(), seq("06092a864886f70d010701" "0603550403"), 8,
       "REncryptedContentInfo::fromASN1Object-asnSeq(8),contentEncryptionAlgorithm component is not "
       "ASN1_TAG_SEQUENCE.",
       true},
      {"eci segment an INTEGER", maker<REncryptedContentInfo>(),
       seq("06092a864886f70d010701" + kAesAlg + "a003020101"), 10,
       "REncryptedContentInfo::fromASN1Object-octString(10),", false},
      {"encrypted data version", maker<REncryptedData>(), seq(kEci + kEci), 5,
       "REncryptedData::fromASN1Object-asnSeq(5),version is not ASN1_TAG_INTEGER.", true},
      {"encrypted data content info", maker<REncryptedData>(), seq("020100" "020100"), 8,
       "REncryptedData::fromASN1Object-asnSeq(8),encryptedContentInfo is not ASN1_TAG_SEQUENCE.", true},
      {"recipient tagged 3", maker<RRecipientInfo>(), element("a3", kKtri), 5,
       "RRecipientInfo::fromASN1Object-asnObj(5),Unknown component is chosen.", true},
      {"ktri of three", maker<RKeyTransRecipientInfo>(), seq("020100" + kSid + kRsaAlg), 2,
       "RKeyTransRecipientInfo::fromASN1Object-nCount(2),The number of components is not 4.", true},
      {"ktri algorithm an OID", maker<RKeyTransRecipientInfo>(), seq("020100" + kSid + "0603550403" + "0400"), 10,
       "RKeyTransRecipientInfo::fromASN1Object-asnSeq(10)", true},
      {"ktri key a BIT STRING", maker<RKeyTransRecipientInfo>(), seq("020100" + kSid + kRsaAlg + "03020000"), 13,
       "RKeyTransRecipientInfo::fromASN1Object-asnSeq(13),encryptedKey component is not ASN1_TAG_OCTETSTRING.", true},
      {"rid constructed [0]", maker<RRecipientIdentifier>(), "a0030401ff", 3,
       "RRecipientIdentifier::fromASN1Object-asnObj(3),Unknown component is chosen.", true},
      {"kekid an INTEGER", maker<RKEKRecipientInfo>(), seq("020104" "020100" + kRsaAlg + "0400"), 8,
       "RKEKRecipientInfo::fromASN1Object-asnSeq(8),kekid component is not ASN1_TAG_SEQUENCE.", true},
      {"kek identifier empty", maker<RKEKIdentifier>(), seq(""), 2,
       "RKEKIdentifier::fromASN1Object-nCount(2),At least 1 component is required.", true},
      {"kek identifier bad date", maker<RKEKIdentifier>(), seq("0401ff" "180f32303233313333343232313332305a"), 7,
       "RKEKIdentifier::fromASN1Object-m_date(7),", false},
      {"kari originator untagged", maker<RKeyAgreeRecipientInfo>(), seq("020103" + kSid + kRsaAlg + "3000"), 5,
       "RKeyAgreeRecipientInfo::fromASN1Object-asnSeq(5),originator component is not [0] Explicit.", true},
      {"kari of four with ukm", maker<RKeyAgreeRecipientInfo>(),
       seq("020103" + element("a0", kSid) + "a104" "04020102" + kRsaAlg), 12,
       "RKeyAgreeRecipientInfo::fromASN1Object-asnSeq(12)", true},
      {"originator tagged 2", maker<ROriginatorIdentifierOrKey>(), "a2020500", 5,
       "ROriginatorIdentifierOrKey::fromASN1Object-asnObj(5),Any component is not chosen. (or Unknown component is "
       "contained.)",
       true},
      {"key agree rid tagged 1", maker<RKeyAgreeRecipientIdentifier>(), "a1020400", 6,
       "RKeyAgreeRecipientIdentifier::fromASN1Object-asnObj(6),Any component does not chosen.", true},
      {"other key attribute id", maker<ROtherKeyAttribute>(), seq("020101"), 5,
       "ROtherKeyAttribute::fromASN1Object-asnSeq(5),keyAttrId component is not ASN1_TAG_OID.", true},
      {"public key of three", maker<ROriginatorPublicKey>(), seq(kRsaAlg + "03020000" + "0500"), 2,
       "ROriginatorPublicKey::fromASN1Object-nCount(2),The number of components is not 2.", true},
  };
  // Each case decodes on a fresh object from its maker, so no state carries over from one case to
  // the next.
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

}  // namespace
