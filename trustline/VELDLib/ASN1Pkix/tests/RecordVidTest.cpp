// The identity-verification records. Their layouts follow no published
// module, so pyasn1 is given the same tables and encodes the same values:
// the records built through their setters must write those bytes, and
// decode them back to the same values. Malformed input gives each record's
// codes, labels and fixed texts; and the edges of the names, the option
// tests and the vidHashAlg that is optional only when writing.
#include "REncryptContent.h"
#include "REncryptedVID.h"
#include "RHashContent.h"
#include "RIdentifyData.h"
#include "RVID.h"

#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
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

// The values both sides encode.
const std::string kIdn = "8001011234567";
// Twenty bytes in hex, used as the randomNum BIT STRING content in both the hash and the encrypt
// records, so the placeholder that carries it appears twice in the script.
const std::string kRandom = "0102030405060708090a0b0c0d0e0f1011121314";
// Sixty-four hex digits, that is 32 bytes, which become the virtualID OCTET STRING.
const std::string kVirtualId = std::string(64, 'a');
// A DER AlgorithmIdentifier; the first test reads it back as the OID "2 16 840 1 101 3 4 2 1".
const std::string kSha256 = "300d06096086480165030402010500";
// A DER AlgorithmIdentifier for the encryption algorithm; the first test reads it back as "1 2 840
// 113549 1 1 1".
const std::string kRsa = "300d06092a864886f70d0101010500";
// seq() puts a SEQUENCE header around the hex, and the result is read as an
// RIssuerAndSerialNumber. Its untagged form is what the script retags under [3].
const std::string kCertId = seq("300c310a30080603550403130161" "02020101");
// Sixteen bytes that become the encryptedVID OCTET STRING.
const std::string kEncrypted = "00112233445566778899aabbccddeeff";
// These are raw UTF-8 bytes. The script receives them as hex and decodes them to text, while the
// record receives the form ucs2() makes.
const std::string kNameUtf8 = "\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99 \xe6\xb4\xaa";  // Hangul, a blank, a Hanja

// pyasn1's encodings of the same values, by name.
const std::map<std::string, std::string>& pyasn1Encodings() {
  // A function-local static built by a lambda, so Python runs only once per process and every test
  // shares the parsed map. If the script fails, the EXPECT below fails in whichever test calls it
  // first, the map stays empty, and each lookup then returns its "missing" text.
  static const std::map<std::string, std::string> out = [] {
    // The uppercase K-names are placeholders, replaced textually below before the script runs.
    // Each print writes one "name hex" line, and the map parser relies on that shape.
    const std::string script = R"PY(
from pyasn1.type import univ, char, namedtype, tag
from pyasn1.codec.der import encoder
from pyasn1_modules import rfc5280, rfc5652
from pyasn1.codec.der import decoder
import sys

def ctx(n):
    return tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, n)

class VID(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('hashAlg', rfc5280.AlgorithmIdentifier()),
        namedtype.NamedType('virtualID', univ.OctetString().subtype(explicitTag=ctx(0))))

class HashContent(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('idn', char.PrintableString()),
        namedtype.NamedType('randomNum', univ.BitString()))

class EncryptContent(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('vid', VID()),
        namedtype.NamedType('randomNum', univ.BitString()))

class IdentifyData(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('realName', char.UTF8String()),
        namedtype.OptionalNamedType('userInfo', univ.SequenceOf(componentType=univ.Any())))

class EncryptedVID(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.OptionalNamedType('version', univ.Integer().subtype(explicitTag=ctx(0))),
        namedtype.OptionalNamedType('vidHashAlg', rfc5280.AlgorithmIdentifier().subtype(explicitTag=ctx(1))),
        namedtype.NamedType('vidEncAlg', rfc5280.AlgorithmIdentifier().subtype(explicitTag=ctx(2))),
        namedtype.NamedType('certID', rfc5652.IssuerAndSerialNumber().subtype(explicitTag=ctx(3))),
        namedtype.NamedType('encryptedVID', univ.OctetString().subtype(explicitTag=ctx(4))))

def decoded(der, asn1_type):
    value, _ = decoder.decode(bytes.fromhex(der), asn1Spec=asn1_type)
    return value

def retag(der, asn1_type, n):
    # The untagged value, copied into the type under its [n] EXPLICIT tag.
    value = decoded(der, asn1_type)
    tagged = asn1_type.subtype(explicitTag=ctx(n))
    for name in value:
        if value[name].isValue:
            tagged[name] = value[name]
    return tagged

sha256 = decoded("KSHA", rfc5280.AlgorithmIdentifier())
vid = VID()
vid['hashAlg'] = sha256
vid['virtualID'] = univ.OctetString(hexValue="KVID").subtype(explicitTag=ctx(0))
print("vid", encoder.encode(vid).hex())

hc = HashContent()
hc['idn'] = "KIDN"
hc['randomNum'] = univ.BitString(hexValue="KRANDOM")
print("hash", encoder.encode(hc).hex())

ec = EncryptContent()
ec['vid'] = vid
ec['randomNum'] = univ.BitString(hexValue="KRANDOM")
print("encrypt", encoder.encode(ec).hex())

atv = rfc5280.AttributeTypeAndValue()
atv['type'] = univ.ObjectIdentifier('1.2.410.200004.10.1.1.1')
atv['value'] = encoder.encode(vid)
ident = IdentifyData()
ident['realName'] = bytes.fromhex("KNAME").decode('utf-8')
ident['userInfo'].append(univ.Any(encoder.encode(atv)))
print("identify", encoder.encode(ident).hex())

ev = EncryptedVID()
ev['version'] = univ.Integer(0).subtype(explicitTag=ctx(0))
ev['vidHashAlg'] = retag("KSHA", rfc5280.AlgorithmIdentifier(), 1)
ev['vidEncAlg'] = retag("KRSA", rfc5280.AlgorithmIdentifier(), 2)
ev['certID'] = retag("KCERTID", rfc5652.IssuerAndSerialNumber(), 3)
ev['encryptedVID'] = univ.OctetString(hexValue="KENC").subtype(explicitTag=ctx(4))
print("encrypted", encoder.encode(ev).hex())
)PY";
    // This is a mutable copy, because the raw literal is const and the replacements change it in
    // place.
    std::string s = script;
    // No placeholder is a prefix of another, and the values are lowercase hex or digits. Because
    // of this, no replacement can create or cut another placeholder, so the order of this list
    // does not matter.
    const std::pair<std::string, std::string> values[] = {
        {"KSHA", kSha256},     {"KVID", kVirtualId}, {"KIDN", kIdn}, {"KRANDOM", kRandom},
        {"KNAME", hex(ByteString(kNameUtf8.data(), static_cast<int>(kNameUtf8.size())))},
        {"KRSA", kRsa},        {"KCERTID", kCertId}, {"KENC", kEncrypted}};
    // The search restarts at `at` rather than past the inserted value. That is correct only
    // because no value contains a placeholder. Every occurrence is replaced, for example both uses
    // of KRANDOM.
    for (const auto& v : values) {
      for (size_t at = s.find(v.first); at != std::string::npos; at = s.find(v.first, at)) s.replace(at, v.first.size(), v.second);
    }
    // The script's whole output is captured in run.output.
    const auto run = rectest::python(s);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::map<std::string, std::string> m;
    std::istringstream in(run.output);
    std::string name, der;
    while (in >> name >> der) m[name] = der;
    return m;
  }();
  return out;
}

// The "missing ..." text can never equal a hex encoding, so a failed script shows up as a readable
// mismatch that names the record.
std::string pyasn1(const std::string& name) {
  auto it = pyasn1Encodings().find(name);
  return it == pyasn1Encodings().end() ? "missing " + name : it->second;
}

// The UTF-8 text is converted through ASN1UTF8String into the form returned by getUnicode.
// setRealName takes that form and getRealName returns it, as the identify round trip compares.
ByteString ucs2(const std::string& utf8) {
  ByteString out;
  ASN1UTF8String s;
  s.setValue(ByteString(utf8.data(), static_cast<int>(utf8.size())));
  return ByteString(s.getUnicode());
}

// This helper returns a value, so it checks setHashAlg with EXPECT_EQ, because a fatal ASSERT can
// only be used in a void function.
RVID builtVid() {
  RVID vid;
  RAlgorithmIdentifier sha(bs(kSha256));
  EXPECT_EQ(vid.setHashAlg(sha), 0);
  vid.setVirtualID(bs(kVirtualId));
  return vid;
}

// Each record is built through its setters, compared byte for byte with pyasn1's encoding, decoded
// back from those bytes, and in places re-encoded as well.
TEST(RecordVid, SettersWriteWhatPyasn1WritesAndDecodersReadItBack) {
  RVID vid = builtVid();
  EXPECT_EQ(hex(vid.toASN1Object()), pyasn1("vid"));
  // The constructor decodes at once, and getError() then reports 0 or the failing code. chain()
  // turns the nested error messages into one line.
  RVID vidBack(bs(pyasn1("vid")));
  ASSERT_EQ(vidBack.getError(), 0) << chain(vidBack.getErrorMessage());
  EXPECT_EQ(hex(vidBack.getVirtualID()), kVirtualId);
  EXPECT_EQ(text(vidBack.getHashAlg().getAlgorithm()), "2 16 840 1 101 3 4 2 1");
  // Re-encoding the decoded value must reproduce pyasn1's bytes, not merely the builder's.
  EXPECT_EQ(hex(vidBack.toASN1Object()), pyasn1("vid"));

  RHashContent hash;
  // The idn is passed in its plain text form, and the record writes it as a PrintableString.
  ASSERT_EQ(hash.setIdn(ByteString(kIdn.c_str())), 0);
  ASSERT_EQ(hash.setRandomNum(bs(kRandom)), 0);
  EXPECT_EQ(hex(hash.toASN1Object()), pyasn1("hash"));
  RHashContent hashBack(bs(pyasn1("hash")));
  ASSERT_EQ(hashBack.getError(), 0);
  EXPECT_EQ(text(hashBack.getIdn()), kIdn);
  EXPECT_EQ(hex(hashBack.getRandomNum()), kRandom);

  REncryptContent content;
  ASSERT_EQ(content.setVid(vid), 0);
  ASSERT_EQ(content.setRandomNum(bs(kRandom)), 0);
  EXPECT_EQ(hex(content.toASN1Object()), pyasn1("encrypt"));
  REncryptContent contentBack(bs(pyasn1("encrypt")));
  ASSERT_EQ(contentBack.getError(), 0);
  EXPECT_EQ(hex(contentBack.getVid().getVirtualID()), kVirtualId);
  EXPECT_EQ(hex(contentBack.getRandomNum()), kRandom);

  RIdentifyData identity;
  // The name goes in in UCS-2 form and is written out as a UTF8String, so the bytes must match
  // pyasn1's UTF-8 encoding of the same text.
  ASSERT_EQ(identity.setRealName(ucs2(kNameUtf8)), 0);
  RAttributeTypeAndValue info;
  // The OID is given space-separated, and it is the same OID as the dotted one in the script.
  ASSERT_EQ(info.setType("1 2 410 200004 10 1 1 1"), 0);
  // The attribute value is the VID's full DER. The script places the same bytes into its ANY.
  ASSERT_EQ(info.setValue(vid.toASN1Object()), 0);
  ASSERT_EQ(identity.addUserInfo(info), 0);
  // userInfo is the only optional member, and adding one entry sets its bit.
  EXPECT_EQ(identity.getBitMask(), RIdentifyData::kUserInfo);
  EXPECT_EQ(hex(identity.toASN1Object()), pyasn1("identify"));
  RIdentifyData identityBack(bs(pyasn1("identify")));
  ASSERT_EQ(identityBack.getError(), 0);
  EXPECT_EQ(hex(identityBack.getRealName()), hex(ucs2(kNameUtf8))) << "Hangul and Hanja come back";
  ASSERT_EQ(identityBack.getUserInfoCount(), 1);
  RAttributeTypeAndValue infoBack(identityBack.getUserInfo(0));
  EXPECT_EQ(hex(infoBack.getValue()), pyasn1("vid"));

  REncryptedVID encrypted;
  // A version of 0 is still set explicitly and then written under [0], matching the script's
  // explicit version.
  ASSERT_EQ(encrypted.setVersion(0), 0);
  RAlgorithmIdentifier sha(bs(kSha256)), rsa(bs(kRsa));
  ASSERT_EQ(encrypted.setVidHashAlg(sha), 0);
  ASSERT_EQ(encrypted.setVidEncAlg(rsa), 0);
  RIssuerAndSerialNumber certId(bs(kCertId));
  ASSERT_EQ(encrypted.setCertID(certId), 0);
  encrypted.setEncryptedVID(bs(kEncrypted));
  // Both optional members are present, so both of their bits are set.
  EXPECT_EQ(encrypted.getBitMask(), REncryptedVID::kVersion | REncryptedVID::kVidHashAlg);
  EXPECT_EQ(hex(encrypted.toASN1Object()), pyasn1("encrypted"));
  REncryptedVID encryptedBack(bs(pyasn1("encrypted")));
  ASSERT_EQ(encryptedBack.getError(), 0) << chain(encryptedBack.getErrorMessage());
  // Reading sets the same two optional bits. The test expects them as the literal 0x03.
  EXPECT_EQ(encryptedBack.getBitMask(), 0x03);
  EXPECT_EQ(hex(encryptedBack.getEncryptedVID()), kEncrypted);
  EXPECT_EQ(text(encryptedBack.getVidEncAlg().getAlgorithm()), "1 2 840 113549 1 1 1");
  // The certID member re-encodes with the [3] EXPLICIT tag it was read under, so the result is
  // element("a3", kCertId) and not bare kCertId.
  EXPECT_EQ(hex(encryptedBack.getCertID().toASN1Object()), element("a3", kCertId)) << "members keep the tag they were read with";
  EXPECT_EQ(hex(encryptedBack.toASN1Object()), pyasn1("encrypted"));
}

// Each case expects a code and a trace prefix. The codes belong to the member that fails, not to
// its position. For example, "encrypted no hash" and "encrypted version no hash" both give 8 for
// vidHashAlg, whether or not a version comes first.
TEST(RecordVid, MalformedInputGivesCodesAndTexts) {
  // These are fillers of the wrong type, dropped into slots that expect something else.
  const std::string octets = "0400";
  const std::string bits = "030100";
  // The EncryptedVID members under their explicit context tags [0] to [4], in the order the script
  // declares them.
  const std::string v1 = element("a1", kSha256), v2 = element("a2", kRsa), v3 = element("a3", kCertId),
                    v4 = element("a4", "0400"), v0 = element("a0", "020100");
  // In the out-of-order case, vidEncAlg passes at [2] but [4] stands where certID belongs, which
  // gives 14. In the "enc alg" case, [3] stands in the vidEncAlg place, which gives 11. An
  // untagged virtualID is refused with the same code 8 as one under [1].
  const MalformedCase cases[] = {
      {"identify empty", maker<RIdentifyData>(), "3000", 2,
       "RIdentifyData::fromASN1Object-nCount(2),At least 1 component is required.", true},
      {"identify printable", maker<RIdentifyData>(), seq("130161"), 5,
       "RIdentifyData::fromASN1Object-asnSeq(5),realName component is not ASN1_TAG_UTF8STRING.", true},
      {"vid three", maker<RVID>(), seq(kSha256 + element("a0", octets) + octets), 2,
       "RVID::fromASN1Object-nCount(2),The number of components is not 2.", true},
      {"vid hash", maker<RVID>(), seq(octets + element("a0", octets)), 5,
       "RVID::fromASN1Object-asnSeq(5),hashAlg component is not ASN1_TAG_SEQUENCE.", true},
      {"vid [1]", maker<RVID>(), seq(kSha256 + element("a1", octets)), 8,
       "RVID::fromASN1Object-asnSeq(8),virtualID component's option number is not 0.", true},
      {"vid untagged", maker<RVID>(), seq(kSha256 + octets), 8,
       "RVID::fromASN1Object-asnSeq(8),virtualID component's option number is not 0.", true},
      {"hash idn a UTF8String", maker<RHashContent>(), seq("0c0131" + bits), 5,
       "RHashContent::fromASN1Object-asnSeq(5),idn component is not ASN1_TAG_PRINTABLESTRING.", true},
      {"hash random octets", maker<RHashContent>(), seq("130131" + octets), 8,
       "RHashContent::fromASN1Object-randomInfo(8),randomNum component is not ASN1_TAG_BITSTRING.", true},
      {"encrypt random octets", maker<REncryptContent>(), seq(seq(kSha256 + element("a0", octets)) + octets), 8,
       "REncryptContent::fromASN1Object-randomInfo(8),randomNum component is not ASN1_TAG_BITSTRING.", true},
      {"encrypt vid", maker<REncryptContent>(), seq(octets + bits), 5,
       "REncryptContent::fromASN1Object-asnSeq(5),vid component is not ASN1_TAG_SEQUENCE.", true},
      {"encrypted two", maker<REncryptedVID>(), seq(v2 + v3), 2,
       "REncryptedVID::fromASN1Object-nCount(2),At least 3 components are required.", true},
      {"encrypted no hash", maker<REncryptedVID>(), seq(v2 + v3 + v4), 8,
       "REncryptedVID::fromASN1Object-asnSeq(8),vidHashAlg component's OptionNo is not 1.", true},
      {"encrypted version no hash", maker<REncryptedVID>(), seq(v0 + v2 + v3 + v4), 8,
       "REncryptedVID::fromASN1Object-asnSeq(8),vidHashAlg component's OptionNo is not 1.", true},
      {"encrypted out of order", maker<REncryptedVID>(), seq(v1 + v2 + v4 + v3), 14,
       "REncryptedVID::fromASN1Object-asnSeq(14),certID component's OptionNo is not 3.", true},
      {"encrypted enc alg", maker<REncryptedVID>(), seq(v1 + v3 + v3 + v4), 11,
       "REncryptedVID::fromASN1Object-asnSeq(11),vidEncAlg component's OptionNo is not 2.", true},
      {"encrypted version unreadable", maker<REncryptedVID>(), seq(element("a0", octets) + v1 + v2 + v3 + v4), 4,
       "REncryptedVID::fromASN1Object-m_version(4),", false},
      {"encrypted hash unreadable", maker<REncryptedVID>(), seq(element("a1", octets) + v2 + v3 + v4), 7,
       "REncryptedVID::fromASN1Object-m_vidHashAlg(7),", false},
  };
  // runMalformed decodes each case into a fresh record made by its maker and checks the code and
  // trace.
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

TEST(RecordVid, ShapesAndTheSetterEdges) {
  // A name on its own decodes with no optional bit set.
  RIdentifyData nameOnly(bs(seq("0c0161")));
  ASSERT_EQ(nameOnly.getError(), 0);
  EXPECT_EQ(nameOnly.getBitMask(), 0);
  RIdentifyData withInfo(bs(seq("0c0161" "3000")));
  ASSERT_EQ(withInfo.getError(), 0);
  EXPECT_EQ(withInfo.getBitMask(), RIdentifyData::kUserInfo);
  // An empty userInfo SEQUENCE still counts as present and is written back unchanged.
  EXPECT_EQ(hex(withInfo.toASN1Object()), seq("0c0161" "3000"));
  // A component no member takes is refused, never passed over.
  RIdentifyData after(bs(seq("0c0161" "3000" "020101")));
  // Component numbers count from 0, so the INTEGER after the name and userInfo is component 2.
  EXPECT_EQ(after.getError(), 8);
  EXPECT_EQ(chain(after.getErrorMessage()), "RIdentifyData::fromASN1Object-asnSeq(8),Component No(2) is read by no member.");
  // A non-SEQUENCE in the userInfo place fails with code 8 and leaves the userInfo bit clear.
  RIdentifyData notASequence(bs(seq("0c0161" "020101")));
  EXPECT_EQ(notASequence.getError(), 8);
  EXPECT_EQ(chain(notASequence.getErrorMessage()),
            "RIdentifyData::fromASN1Object-asnSeq(8),userInfo component is not ASN1_TAG_SEQUENCE.");
  EXPECT_EQ(notASequence.getBitMask(), 0);
  // A refused name returns 1, records a trace naming m_realName(1), and getError() reports 1
  // afterwards.
  EXPECT_EQ(nameOnly.setRealName(bs("5cd500")), 1);
  EXPECT_EQ(text(nameOnly.getErrorMessage()).find("m_realName(1)") != std::string::npos, true);
  EXPECT_EQ(hex(nameOnly.getRealName()), "6100") << "a refused name leaves the old one";
  // With no userInfo present, index 0 yields empty bytes.
  EXPECT_EQ(hex(nameOnly.getUserInfo(0)), "");
  EXPECT_EQ(nameOnly.getError(), 1);

  RVID vid;
  // The virtualID is set before the hash algorithm, yet the encoding still writes hashAlg first.
  // The 20 bytes give the OCTET STRING a length of 0x14 and the [0] wrapper a length of 0x16, that
  // is 22.
  vid.setVirtualID(bs(std::string(40, '5')));
  RAlgorithmIdentifier sha(bs(kSha256));
  ASSERT_EQ(vid.setHashAlg(sha), 0);
  EXPECT_EQ(hex(vid.toASN1Object()), seq(kSha256 + "a0160414" + std::string(40, '5')));

  // The identification number never enters a trace.
  RHashContent hash;
  // The '*' makes this idn unacceptable as a PrintableString, so setIdn returns 1.
  EXPECT_EQ(hash.setIdn(ByteString("800101-123456*")), 1);
  const std::string trace = chain(hash.getErrorMessage());
  // The trace must start with the setter and member code. It must not carry the idn, either as
  // text or as the hex of '*'.
  EXPECT_EQ(trace.rfind("RHashContent::setIdn-m_idn(1),", 0), 0u) << trace;
  EXPECT_EQ(trace.find("800101"), std::string::npos);
  EXPECT_EQ(trace.find("2a"), std::string::npos);
  // randomNum was never set, so it reads back empty.
  EXPECT_EQ(hex(hash.getRandomNum()), "");
  EXPECT_EQ(hash.getError(), 1) << "an empty BIT STRING";

  // vidHashAlg optional only when writing.
  const std::string v1 = element("a1", kSha256), v2 = element("a2", kRsa), v3 = element("a3", kCertId),
                    v4 = element("a4", "0400"), v0 = element("a0", "020100");
  // Without a version the mask is 0x02, and with a version it is 0x03. In both shapes getVersion()
  // gives 0, and the bytes are written back exactly, so an absent version is not added.
  const struct {
    const char* name;
    std::string input;
    unsigned char bits;
  } shapes[] = {{"four", seq(v1 + v2 + v3 + v4), 0x02}, {"five", seq(v0 + v1 + v2 + v3 + v4), 0x03}};
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.name);
    REncryptedVID e(bs(s.input));
    ASSERT_EQ(e.getError(), 0) << chain(e.getErrorMessage());
    EXPECT_EQ(e.getBitMask(), s.bits);
    EXPECT_EQ(e.getVersion(), 0);
    EXPECT_EQ(hex(e.toASN1Object()), s.input);
  }
  // The writer accepts a record without vidHashAlg and writes only three members.
  REncryptedVID withoutHash;
  RAlgorithmIdentifier rsa(bs(kRsa));
  RIssuerAndSerialNumber certId(bs(kCertId));
  ASSERT_EQ(withoutHash.setVidEncAlg(rsa), 0);
  ASSERT_EQ(withoutHash.setCertID(certId), 0);
  // One byte of content, which element("a4", "040100") wraps below.
  withoutHash.setEncryptedVID(bs("00"));
  const std::string written = hex(withoutHash.toASN1Object());
  EXPECT_EQ(written, seq(v2 + v3 + element("a4", "040100")));
  REncryptedVID refused;
  // The reader requires vidHashAlg, so the record's own output is refused with code 8, the same
  // code the malformed table gives for a missing hash.
  EXPECT_EQ(refused.fromASN1Object(bs(written)), 8);
}

}  // namespace
