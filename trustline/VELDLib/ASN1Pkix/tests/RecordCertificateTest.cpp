// The certificate records beyond plain decoding: building a certificate
// with the setters (read back by the openssl command line), the tag a
// certificate may come in, the kept bytes a signature is checked over, the
// leniencies of the body, and the parts (algorithm identifiers, times,
// extensions, issuer and serial number, certificate lists).
#include "RAttributeTypeAndValue.h"
#include "RCertificate.h"
#include "RCertificates.h"
#include "RExtension.h"
#include "RIssuerAndSerialNumber.h"
#include "RPCaPubs.h"
#include "RRDNSequence.h"
#include "RRelativeDistinguishedName.h"
#include "RX520name.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rectest::bs;
using rectest::sample::kSerial;
using rectest::sample::kAlg;
using rectest::sample::kName;
using rectest::sample::kValidity;
using rectest::sample::kSpki;
using rectest::sample::kBits;
using rectest::element;
using rectest::seq;
using rectest::chain;
using rectest::hex;
using rectest::text;


std::string fixture(const std::string& name) {
  const testing_support::Bytes b = testing_support::ReadFile(rectest::fixtures() + "/" + name);
  return testing_support::ToHex(b);
}

// A name of one attribute per RDN: (type, X520name encoding) pairs.
RRDNSequence makeName(std::initializer_list<std::pair<const char*, ByteString>> attributes) {
  RRDNSequence name;
  for (const auto& a : attributes) {
    RAttributeTypeAndValue atv;
    EXPECT_EQ(atv.setType(a.first), 0);
    atv.setValue(a.second);
    RRelativeDistinguishedName rdn;
    EXPECT_EQ(rdn.add(atv), 0);
    EXPECT_EQ(name.add(rdn), 0);
  }
  return name;
}

ByteString printable(const char* s) {
  RX520name v;
  EXPECT_EQ(v.setPrintableString(ByteString(s)), 0);
  return v.toASN1Object();
}

// "홍길동" as UCS-2 little-endian, the form the UTF8String setters take.
const ByteString kHongUcs2 = bs("4dd638aed9b3");

TEST(RecordCertificate, BuiltWithSettersReadsBackInOpenssl) {
  RTBSCertificate body;
  ASSERT_EQ(body.setVersion(2), 0);
  ASSERT_EQ(body.setSerialNumber(bs("8123456789abcdef0011")), 0);  // gets a sign octet
  RAlgorithmIdentifier alg;
  ASSERT_EQ(alg.setAlgorithm("1.2.840.10045.4.3.2", true), 0);  // ecdsa-with-SHA256, no parameters
  ASSERT_EQ(body.setSignature(alg), 0);
  RRDNSequence issuer = makeName({{"2.5.4.6", printable("KR")}, {"2.5.4.3", printable("Test CA")}});
  ASSERT_EQ(body.setIssuer(issuer), 0);
  RValidity validity;
  ASSERT_EQ(validity.setNotBeforeUTCTime(ByteString("200102030405Z")), 0);
  ASSERT_EQ(validity.setNotAfterGeneralizedTime(ByteString("20550607080910Z")), 0);
  ASSERT_EQ(body.setValidity(validity), 0);
  RX520name korean;
  ASSERT_EQ(korean.setUTF8String(kHongUcs2), 0);
  RRDNSequence subject = makeName({{"2.5.4.3", korean.toASN1Object()}});
  ASSERT_EQ(body.setSubject(subject), 0);
  // The key of an openssl-made certificate.
  RCertificate source(bs(fixture("v3_ec.der")));
  ASSERT_EQ(source.getError(), 0);
  ASSERT_EQ(body.setSubjectPublicKeyInfo(source.getTBSCertificate().getSubjectPublicKeyInfo()), 0);
  ASSERT_EQ(body.setIssuerUniqueID(bs("0102")), 0);
  RExtensions extensions;
  RExtension basic, usage;
  ASSERT_EQ(basic.setExtensionID("2 5 29 19"), 0);
  basic.setCritical(true);
  basic.setExtnValue(bs("30030101ff"));
  ASSERT_EQ(usage.setExtensionID("2.5.29.15"), 0);
  usage.setExtnValue(bs("03020186"));
  ASSERT_EQ(extensions.add(basic), 0);
  ASSERT_EQ(extensions.add(usage), 0);
  ASSERT_EQ(body.setExtensions(extensions), 0);
  EXPECT_EQ(body.getBitMask(), RTBSCertificate::kVersion | RTBSCertificate::kIssuerUniqueID |
                                   RTBSCertificate::kExtensions);

  RCertificate cert;
  ASSERT_EQ(cert.setTBSCertificate(body), 0);
  ASSERT_EQ(cert.setSignatureAlgorithm(alg), 0);
  ASSERT_EQ(cert.setSignature(bs("3006020101020101")), 0);
  const ByteString der = cert.toASN1Object();
  ASSERT_EQ(cert.getError(), 0) << chain(cert.getErrorMessage());

  const auto run = rectest::opensslText("x509", der, "-nameopt utf8,sep_comma_plus -certopt no_sigdump");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string& t = run.output;
  EXPECT_NE(t.find("Version: 3 (0x2)"), std::string::npos) << t;
  EXPECT_NE(t.find("81:23:45:67:89:ab:cd:ef:00:11"), std::string::npos) << t;
  EXPECT_NE(t.find("Issuer: C=KR,CN=Test CA"), std::string::npos) << t;
  EXPECT_NE(t.find("Subject: CN=홍길동"), std::string::npos) << t;
  EXPECT_NE(t.find("Not Before: Jan  2 03:04:05 2020 GMT"), std::string::npos) << t;
  EXPECT_NE(t.find("Not After : Jun  7 08:09:10 2055 GMT"), std::string::npos) << t;
  EXPECT_NE(t.find("Issuer Unique ID"), std::string::npos) << t;
  EXPECT_NE(t.find("X509v3 Basic Constraints: critical"), std::string::npos) << t;
  EXPECT_NE(t.find("CA:TRUE"), std::string::npos) << t;
  EXPECT_NE(t.find("Digital Signature, Certificate Sign, CRL Sign"), std::string::npos) << t;
  EXPECT_NE(t.find("ecdsa-with-SHA256"), std::string::npos) << t;

  // And it comes back through the records unchanged.
  RCertificate back(der);
  ASSERT_EQ(back.getError(), 0) << chain(back.getErrorMessage());
  EXPECT_EQ(hex(back.toASN1Object()), hex(der));
  EXPECT_EQ(hex(back.getTBSCertificate().getSerialNumberByteString(false)), "8123456789abcdef0011");
  EXPECT_EQ(hex(back.getTBSCertificate().getIssuerUniqueID()), "0102");
  EXPECT_EQ(back.getTBSCertificate().getValidity().getNotAfter(), 2695968550LL);
}

TEST(RecordCertificate, ComesInsideAContextTagAndKeepsItsOwnBytes) {
  const std::string plain = seq(seq("a003020102" + kSerial + kAlg + kName + kValidity + kName + kSpki) +
                                kAlg + kBits);
  const std::string wrapped = element("a0", plain);
  RCertificate cert(bs(wrapped));
  ASSERT_EQ(cert.getError(), 0) << chain(cert.getErrorMessage());
  EXPECT_EQ(cert.getTaggedType(), 2);
  EXPECT_EQ(cert.getOptionTagNo(), 0);
  EXPECT_EQ(hex(cert.getEncodedCertificate()), plain);
  EXPECT_EQ(hex(cert.toASN1Object(false)), wrapped);
  EXPECT_EQ(hex(cert.toASN1Object(true)), plain);
  EXPECT_EQ(hex(cert.toASN1Object()), wrapped);

  // In a list, a certificate is one element as it came.
  RPCaPubs list;
  ASSERT_EQ(list.add(cert), 0);
  EXPECT_EQ(hex(list.get(0)), wrapped);
}

// A body that is valid BER but not DER (a long-form length where the short
// form would do, and an indefinite length) keeps verifying: the record hands
// the signature check the bytes as they came, not its DER re-encoding.
TEST(RecordCertificate, KeptBodyVerifiesWhereTheReEncodingDoesNot) {
  const std::string der = fixture("v3_rsa_many.der");
  RCertificate original(bs(der));
  ASSERT_EQ(original.getError(), 0);
  const std::string body = hex(original.getEncodedTBSCertificate());
  // The body's SEQUENCE header (30 82 len) rewritten with an indefinite
  // length, and its serial number's length in the long form.
  RTBSCertificate parsed(bs(body));
  ASSERT_EQ(parsed.getError(), 0);
  const std::string serial = element("02", hex(parsed.getSerialNumberByteString(true)));
  const std::string content = body.substr(8);  // after 30 82 and two length octets
  const size_t serialAt = content.find(serial);
  ASSERT_NE(serialAt, std::string::npos);
  const std::string berContent = content.substr(0, serialAt) + "0281" + serial.substr(2) +
                                 content.substr(serialAt + serial.size());
  const std::string berBody = "3080" + berContent + "0000";

  const std::string signature = rectest::caSign(berBody);
  ASSERT_FALSE(signature.empty());
  const std::string cert = seq(berBody + kAlg + element("03", "00" + signature));

  RCertificate record(bs(cert));
  ASSERT_EQ(record.getError(), 0) << chain(record.getErrorMessage());
  EXPECT_EQ(hex(record.getEncodedTBSCertificate()), berBody);
  EXPECT_EQ(hex(record.getSignature()), signature);
  EXPECT_TRUE(rectest::caVerifies(record.getEncodedTBSCertificate(), signature));
  // The re-encoding is DER, and so other bytes than were signed.
  const ByteString reencoded = record.getTBSCertificate().toASN1Object();
  EXPECT_EQ(hex(reencoded), body);
  EXPECT_FALSE(rectest::caVerifies(reencoded, signature));
}

TEST(RecordCertificate, BodyLeniencies) {
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    int version;
    std::string encoded;  // empty: the input
    int code = 0;         // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  const std::string six = kSerial + kAlg + kName + kValidity + kName + kSpki;
  const Case cases[] = {
      {"version 1, six components", seq(six), 0x00, 0, ""},
      {"explicit version 1 is kept", seq("a003020100" + six), 0x01, 0, ""},
      {"any version", seq("a003020107" + six), 0x01, 7, ""},
      {"empty extensions", seq("a003020102" + six + "a3023000"), 0x09, 2, ""},
      // A component no member takes is refused, never passed over.
      {"after the extensions", seq("a003020102" + six + "a3023000" + kSerial), 0, 0, "", 29,
       "RTBSCertificate::fromASN1Object-asnSeq(29),Component No(8) is read by no member."},
      {"[3] then [2]", seq(six + "a3023000" + "820100"), 0, 0, "", 29,
       "RTBSCertificate::fromASN1Object-asnSeq(29),Component No(7) is read by no member."},
      {"extensions under APPLICATION [3]", seq(six + element("63", "3000")), 0, 0, "", 29,
       "RTBSCertificate::fromASN1Object-asnSeq(29),extensions component is not [3]."},
      {"unique ids", seq("a003020101" + six + "8102000a" + "82020005"), 0x07, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RTBSCertificate body(bs(c.input));
    ASSERT_EQ(body.getError(), c.code) << chain(body.getErrorMessage());
    if (c.code != 0) {
      EXPECT_EQ(chain(body.getErrorMessage()), c.refusal);
      continue;
    }
    EXPECT_EQ(body.getBitMask(), c.bits);
    EXPECT_EQ(body.getVersion(), c.version);
    EXPECT_EQ(hex(body.toASN1Object()), c.encoded.empty() ? c.input : c.encoded);
  }
  // An absent version reads as 0 under its [0] tag, and setVersion(0) then
  // writes it out.
  RTBSCertificate body(bs(seq(six)));
  ASSERT_EQ(body.setVersion(0), 0);
  EXPECT_EQ(hex(body.toASN1Object()), seq("a003020100" + six));
}

TEST(RecordCertificate, RecordTagsAndFailedSetters) {
  const std::string plain = seq(kSerial + kAlg + kName + kValidity + kName + kSpki);
  RTBSCertificate body(bs(plain));
  ASSERT_EQ(body.getError(), 0);
  body.setImplicit(2, 0x80);
  EXPECT_EQ(hex(body.toASN1Object()).substr(0, 2), "a2");
  body.setExplicit(3, 0x80);
  EXPECT_EQ(hex(body.toASN1Object()), element("a3", plain));
  body.clearTag();

  // An argument that does not encode leaves the member as it was.
  RRDNSequence broken;
  broken.setImplicit(-1, 0x80);
  EXPECT_EQ(body.setIssuer(broken), 1);
  EXPECT_EQ(chain(body.getErrorMessage()).rfind("RTBSCertificate::setIssuer-data(1),RRDNSequence::toASN1Object-m_SEQ(1),", 0), 0u)
      << chain(body.getErrorMessage());
  EXPECT_EQ(hex(body.getIssuer().toASN1Object()), kName);
  // An argument that encodes to what the member cannot read: a name under a
  // tag, which the member would read as an EXPLICIT wrapper around a SET.
  RRDNSequence tagged(bs("300c310a30080603550403130162"));
  tagged.setImplicit(1, 0x80);
  EXPECT_EQ(body.setIssuer(tagged), 2);
  EXPECT_EQ(chain(body.getErrorMessage()).rfind("RTBSCertificate::setIssuer-m_issuer(2),RRDNSequence::fromASN1Object-m_SEQ(1),", 0), 0u)
      << chain(body.getErrorMessage());
  EXPECT_EQ(hex(body.getIssuer().toASN1Object()), kName);

  // Integers an int cannot hold are refused by the int getters.
  RTBSCertificate wide(bs(seq("02090100000000000000ff" + kAlg + kName + kValidity + kName + kSpki)));
  ASSERT_EQ(wide.getError(), 0);
  EXPECT_EQ(wide.getSerialNumber(), 0);
  EXPECT_EQ(wide.getError(), 1);
  EXPECT_EQ(chain(wide.getErrorMessage()), "RTBSCertificate::getSerialNumber-m_serialNumber(1),The value does not fit in an int.");
  EXPECT_EQ(hex(wide.getSerialNumberByteString(false)), "0100000000000000ff");
  EXPECT_EQ(wide.getError(), 0);
  RTBSCertificate negative(bs(seq("0202ff7f" + kAlg + kName + kValidity + kName + kSpki)));
  EXPECT_EQ(negative.getSerialNumber(), -129);
  EXPECT_EQ(hex(negative.getSerialNumberByteString(true)), "ff7f");
  EXPECT_EQ(hex(negative.getSerialNumberByteString(false)), "7f");
}

TEST(RecordCertificate, AlgorithmIdentifierParameters) {
  RAlgorithmIdentifier withNull(bs("300d06092a864886f70d0101050500"));
  ASSERT_EQ(withNull.getError(), 0);
  EXPECT_EQ(text(withNull.getAlgorithm()), "1 2 840 113549 1 1 5");
  EXPECT_EQ(withNull.getBitMask(), 0x01);
  EXPECT_EQ(hex(withNull.getParameters()), "0500");

  RAlgorithmIdentifier without(bs("300b06092a864886f70d010105"));
  ASSERT_EQ(without.getError(), 0);
  EXPECT_EQ(without.getBitMask(), 0x00);
  EXPECT_EQ(hex(without.toASN1Object()), "300b06092a864886f70d010105");

  // Dropping the parameters clears the bit; the held bytes stay readable.
  ASSERT_EQ(withNull.setAlgorithm("1.2.840.113549.1.1.11", true), 0);
  EXPECT_EQ(withNull.getBitMask(), 0x00);
  EXPECT_EQ(hex(withNull.getParameters()), "0500");
  EXPECT_EQ(hex(withNull.toASN1Object()), "300b06092a864886f70d01010b");
  // Keeping them, and a text that is no identifier.
  ASSERT_EQ(withNull.setParameters(bs("0500")), 0);
  EXPECT_EQ(withNull.setAlgorithm("1", false), 1);
  EXPECT_EQ(chain(withNull.getErrorMessage()).rfind("RAlgorithmIdentifier::setAlgorithm-m_algorithm(1),ASN1ObjectIdentifier::setOID", 0), 0u)
      << chain(withNull.getErrorMessage());
  EXPECT_EQ(hex(withNull.toASN1Object()), "300d06092a864886f70d01010b0500");
  // Parameters of any type are read as they are; a component after them is
  // refused.
  RAlgorithmIdentifier anyParams(bs("300a" "06032b6570" "3003020101"));
  ASSERT_EQ(anyParams.getError(), 0);
  EXPECT_EQ(hex(anyParams.getParameters()), "3003020101");
  EXPECT_EQ(hex(anyParams.toASN1Object()), "300a06032b65703003020101");
  RAlgorithmIdentifier after(bs("300f" "06032b6570" "3003020101" "0101ff" "0500"));
  EXPECT_EQ(after.getError(), 6);
  EXPECT_EQ(chain(after.getErrorMessage()), "RAlgorithmIdentifier::fromASN1Object-asnSeq(6),Component No(2) is read by no member.");
}

TEST(RecordCertificate, Extension) {
  // An explicit FALSE is read and left out when written; a BER TRUE other
  // than FF reads as critical.
  RExtension explicitFalse(bs("300c0603551d13010100040230" "00"));
  ASSERT_EQ(explicitFalse.getError(), 0);
  EXPECT_FALSE(explicitFalse.getCritical());
  EXPECT_EQ(hex(explicitFalse.toASN1Object()), "30090603551d1304023000");
  RExtension berTrue(bs("300c0603551d13010101040230" "00"));
  ASSERT_EQ(berTrue.getError(), 0);
  EXPECT_TRUE(berTrue.getCritical());
  EXPECT_EQ(text(berTrue.getExtensionID()), "2 5 29 19");
  EXPECT_EQ(hex(berTrue.getExtnValue()), "3000");
  EXPECT_EQ(hex(berTrue.toASN1Object()), "300c0603551d13010101040230" "00");
  // A decode that finds no flag puts it back to FALSE.
  ASSERT_EQ(berTrue.fromASN1Object(bs("30090603551d1304023000")), 0);
  EXPECT_FALSE(berTrue.getCritical());
  // The list takes encodings as they are.
  RExtensions list;
  EXPECT_EQ(list.add(bs("0500")), 0);
  EXPECT_EQ(hex(list.toASN1Object()), "30020500");
  EXPECT_EQ(list.getCount(), 1);
}

TEST(RecordCertificate, TimesAndValidity) {
  struct Case {
    const char* name;
    std::string input;  // a Validity
    long long notBefore;
    long long notAfter;
    std::string encoded;  // empty: the input
  };
  const Case cases[] = {
      {"2037 as GeneralizedTime", seq("170d3230303130313030303030305a" "180f32303337303130313030303030305a"),
       1577836800, 2114380800, ""},
      // Past 2038 and past 2050: instants are 64 bits.
      {"2050 as GeneralizedTime", seq("170d3230303130313030303030305a" "180f32303530303130313030303030305a"),
       1577836800, 2524608000LL, ""},
      {"9999", seq("170d3230303130313030303030305a" "180f39393939313233313233353935395a"), 1577836800,
       253402300799LL, ""},
      {"before 1970", seq("170d3635303630313030303030305a" "170d3635303730313030303030305a"), -144720000,
       -142128000, ""},
      // Without seconds: read, and written back with seconds.
      {"no seconds", seq("170b303830373033313230305a" "170b303830373033313230305a"), 1215086400, 1215086400,
       seq("170d3038303730333132303030305a" "170d3038303730333132303030305a")},
      // With an offset: the instant in UTC, written in UTC.
      {"offset", seq("170f303830373033313230302b30393030" "170d3038303730333132303030305a"), 1215054000,
       1215086400, seq("170d3038303730333033303030305a" "170d3038303730333132303030305a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RValidity v(bs(c.input));
    ASSERT_EQ(v.getError(), 0) << chain(v.getErrorMessage());
    EXPECT_EQ(v.getNotBefore(), c.notBefore);
    EXPECT_EQ(v.getNotAfter(), c.notAfter);
    EXPECT_EQ(hex(v.toASN1Object()), c.encoded.empty() ? c.input : c.encoded);
  }

  RTime t;
  EXPECT_EQ(t.toASN1Object().getLength(), 0);
  EXPECT_EQ(t.getError(), 3);
  EXPECT_EQ(chain(t.getErrorMessage()), "RTime::toASN1Object-m_ucBitMask(3),Any component is not chosen.");
  // The choice of form is the caller's; UTCTime cannot show 2050.
  ASSERT_EQ(t.setUTCTime(int64_t{2524608000LL}), 0);
  EXPECT_EQ(t.toASN1Object().getLength(), 0);
  EXPECT_EQ(t.getError(), 1);
  EXPECT_EQ(chain(t.getErrorMessage()).rfind("RTime::toASN1Object-asnUtcTime(1),ASN1UTCTime::setGMTTime", 0), 0u);
  EXPECT_EQ(text(t.getGeneralizedTime()), "20500101000000Z");
  ASSERT_EQ(t.setGeneralizedTime(int64_t{2524608000LL}), 0);
  EXPECT_EQ(hex(t.toASN1Object()), "180f32303530303130313030303030305a");
  // Refused texts change nothing.
  EXPECT_EQ(t.setUTCTime(ByteString("0802300000Z")), 1);
  EXPECT_EQ(t.getBitMask(), RTime::kGeneralizedTime);
  EXPECT_EQ(t.getTime(), 2524608000LL);
  RValidity v;
  EXPECT_EQ(v.setNotAfterUTCTime(ByteString("0804310000Z")), 1);
  EXPECT_EQ(chain(v.getErrorMessage()).rfind("RValidity::setNotAfterUTCTime-m_notAfter(1),RTime::setUTCTime-asnUtcTime(1),", 0), 0u)
      << chain(v.getErrorMessage());
  ASSERT_EQ(v.setNotAfterGeneralizedTime(int64_t{2524608000LL}), 0);
  EXPECT_EQ(text(v.getNotAfterGeneralizedTime()), "20500101000000Z");
  EXPECT_EQ(v.getNotAfterUTCTime().getLength(), 0);
  EXPECT_EQ(v.getError(), 1);
}

TEST(RecordCertificate, IssuerAndSerialNumber) {
  RIssuerAndSerialNumber absent(bs("300505000201" "05"));
  ASSERT_EQ(absent.getError(), 0);
  EXPECT_EQ(absent.getBitMask(), 0);
  EXPECT_EQ(absent.getSerialNumberInt(), 5);
  EXPECT_EQ(hex(absent.toASN1Object()), "30050500020105");

  RIssuerAndSerialNumber full(bs(seq(kName + "02020080")));
  ASSERT_EQ(full.getError(), 0);
  EXPECT_EQ(full.getBitMask(), RIssuerAndSerialNumber::kIssuer);
  EXPECT_EQ(hex(full.getSerialNumber()), "80");
  EXPECT_EQ(full.getError(), 0);
  EXPECT_EQ(hex(full.getSerialNumberValue()), "0080");
  EXPECT_EQ(hex(full.toASN1Object()), seq(kName + "02020080"));

  // A negative serial number: its octets, and error 1.
  RIssuerAndSerialNumber negative(bs(seq(kName + "020180")));
  EXPECT_EQ(hex(negative.getSerialNumber()), "80");
  EXPECT_EQ(negative.getError(), 1);

  RIssuerAndSerialNumber built;
  ASSERT_EQ(built.setIssuer(bs(kName)), 0);
  ASSERT_EQ(built.setSerialNumber(bs("ff")), 0);
  EXPECT_EQ(hex(built.toASN1Object()), seq(kName + "020200ff"));
  EXPECT_EQ(built.setIssuer(bs("0500")), 1);
}

TEST(RecordCertificate, CertificatesAndTheirPath) {
  RCertificate a(bs(fixture("v1_ec.der")));
  RCertificate b(bs(fixture("v3_ec.der")));
  ASSERT_EQ(a.getError(), 0);
  ASSERT_EQ(b.getError(), 0);
  RPCaPubs path;
  ASSERT_EQ(path.add(a), 0);
  ASSERT_EQ(path.add(b), 0);
  RCertificates certs;
  ASSERT_EQ(certs.setUserCertificate(b), 0);
  ASSERT_EQ(certs.setCertificationPath(path), 0);
  const std::string der = hex(certs.toASN1Object());
  EXPECT_EQ(der, seq(fixture("v3_ec.der") + seq(fixture("v1_ec.der") + fixture("v3_ec.der"))));

  RCertificates back(bs(der));
  ASSERT_EQ(back.getError(), 0);
  EXPECT_EQ(back.getCertificationPath().getCount(), 2);
  EXPECT_EQ(hex(back.getCertificationPath().get(0)), fixture("v1_ec.der"));
  EXPECT_EQ(hex(back.getUserCertificate().getEncodedCertificate()), fixture("v3_ec.der"));

  // clearTag takes the tag off both the record and its sequence.
  RPCaPubs tagged(bs(element("a1", seq(fixture("v1_ec.der")))));
  ASSERT_EQ(tagged.getError(), 0);
  EXPECT_EQ(hex(tagged.toASN1Object()).substr(0, 2), "a1");
  tagged.clearTag();
  EXPECT_EQ(hex(tagged.toASN1Object()), seq(fixture("v1_ec.der")));
  RPCaPubs empty(bs("3000"));
  EXPECT_EQ(empty.getError(), 0);
  EXPECT_EQ(empty.getCount(), 0);
}

}  // namespace
