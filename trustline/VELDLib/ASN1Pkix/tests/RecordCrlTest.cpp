// The CRL records beyond plain decoding: the optional parts of the body,
// the entries read one at a time, a CRL built with the setters (read back
// by the openssl command line), and the kept body its signature is checked
// over.
#include "RCertificateList.h"
#include "RRevokedCertificate.h"
#include "RTBSCertList.h"
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rectest::bs;
using rectest::sample::kAlg;
using rectest::sample::kName;
using rectest::element;
using rectest::seq;
using rectest::chain;
using rectest::hex;

// A UTCTime (tag 17, 13 octets); the entry test below reads it back as 1577836800 seconds.
const std::string kThis = "170d3230303130313030303030305a";
// Tag 24 with 15 octets, so the body must keep the GeneralizedTime form rather than turn it into
// UTCTime.
const std::string kNext = "180f32303530303130313030303030305a";  // GeneralizedTime, 2050
const std::string kEntry1 = seq("020103" + kThis);
// The serial 0x80 carries a leading 00 sign octet, because without it the INTEGER would be
// negative; the getters below drop that octet.
const std::string kEntry2 = seq("02020080" + kThis + seq("300a0603551d1504030a0101"));  // reason 1
const std::string kEntries = seq(kEntry1 + kEntry2);
// Context-specific constructed [0] wrapping the extension list, which is the only wrapper the body
// accepts for crlExtensions.
const std::string kCrlExtensions = element("a0", seq("300a0603551d140403020101"));  // CRL number 1

// The expected masks imply version 0x01, nextUpdate 0x02, entries 0x04 and extensions 0x08. For
// example, "empty lists" gives 0x0D = 1 + 4 + 8, so an empty entry SEQUENCE still sets its bit.
TEST(RecordCrl, OptionalPartsOfTheBody) {
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    int version;
    int entries;
    std::string encoded;  // empty: the input
    // When the code is not 0, only the refusal chain is compared and the remaining fields are
    // ignored.
    int code = 0;         // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  const Case cases[] = {
      {"version 1", seq(kAlg + kName + kThis), 0x00, 0, 0, ""},
      {"entries, no nextUpdate", seq(kAlg + kName + kThis + kEntries), 0x04, 0, 2, ""},
      {"nextUpdate and extensions, no entries", seq("020101" + kAlg + kName + kThis + kNext + kCrlExtensions),
       0x0B, 1, 0, ""},
      {"everything", seq("020101" + kAlg + kName + kThis + kNext + kEntries + kCrlExtensions), 0x0F, 1, 2, ""},
      {"empty lists", seq("020101" + kAlg + kName + kThis + "3000" + element("a0", "3000")), 0x0D, 1, 0, ""},
      // Out of order or unknown components are taken by no member and refused.
      {"extensions before entries", seq(kAlg + kName + kThis + kCrlExtensions + kEntries), 0, 0, 0, "", 20,
       "RTBSCertList::fromASN1Object-asnSeq(20),Component No(4) is read by no member."},
      {"trailing", seq(kAlg + kName + kThis + kNext + "0500"), 0, 0, 0, "", 20,
       "RTBSCertList::fromASN1Object-asnSeq(20),crlExtensions component is not [0]."},
      {"extensions under PRIVATE [0]", seq(kAlg + kName + kThis + kNext + kEntries + "e0023000"), 0, 0, 0, "", 20,
       "RTBSCertList::fromASN1Object-asnSeq(20),crlExtensions component is not [0]."},
      {"extensions under universal tag 0", seq(kAlg + kName + kThis + kNext + kEntries + "20023000"), 0, 0, 0, "",
       20, "RTBSCertList::fromASN1Object-asnSeq(20),crlExtensions component is not [0]."},
  };
  // Every accepted case leaves encoded empty, so each must re-encode to exactly its input bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RTBSCertList body(bs(c.input));
    ASSERT_EQ(body.getError(), c.code) << chain(body.getErrorMessage());
    if (c.code != 0) {
      EXPECT_EQ(chain(body.getErrorMessage()), c.refusal);
      continue;
    }
    EXPECT_EQ(body.getBitMask(), c.bits);
    EXPECT_EQ(body.getVersion(), c.version);
    EXPECT_EQ(body.getRevokedCertificateCount(), c.entries);
    EXPECT_EQ(hex(body.toASN1Object()), c.encoded.empty() ? c.input : c.encoded);
  }
}

TEST(RecordCrl, EntriesAreReadOneAtATime) {
  RTBSCertList body(bs(seq(kAlg + kName + kThis + kNext + kEntries)));
  ASSERT_EQ(body.getError(), 0);
  ASSERT_EQ(body.getRevokedCertificateCount(), 2);
  EXPECT_EQ(hex(body.getRevokedCertificate(1)), kEntry2);
  EXPECT_EQ(body.getError(), 0);
  // An index past the end returns an empty ByteString and sets error 1 on the body rather than
  // throwing.
  EXPECT_EQ(body.getRevokedCertificate(2).getLength(), 0);
  EXPECT_EQ(body.getError(), 1);
  EXPECT_EQ(chain(body.getErrorMessage()).rfind("RTBSCertList::getRevokedCertificate-m_revokedCertificates(1),", 0), 0u);
  // A negative index also returns an empty value; the error is not checked here.
  EXPECT_EQ(body.getRevokedCertificate(-1).getLength(), 0);

  // The entry bytes from the list decode as a standalone record with no reference to the body.
  RRevokedCertificate entry(body.getRevokedCertificate(1));
  ASSERT_EQ(entry.getError(), 0);
  // The mask is exactly the extensions bit, since entries have no other optional part.
  EXPECT_EQ(entry.getBitMask(), RRevokedCertificate::kCrlEntryExtensions);
  // The byte-string getter strips the sign octet, while the int getter gives the value 128.
  EXPECT_EQ(hex(entry.getUserCertificateByteString()), "80");
  EXPECT_EQ(entry.getUserCertificate(), 128);
  EXPECT_EQ(entry.getRevocationDate().getTime(), 1577836800);
  EXPECT_EQ(entry.getCrlEntryExtensions().getCount(), 1);
  EXPECT_EQ(hex(entry.toASN1Object()), kEntry2);

  // A third component that is no SEQUENCE is refused.
  RRevokedCertificate odd(bs(seq("020103" + kThis + "0500")));
  // The entry's third component is a NULL, but only a SEQUENCE of extensions may stand there.
  EXPECT_EQ(odd.getError(), 10);
  EXPECT_EQ(chain(odd.getErrorMessage()).rfind("RRevokedCertificate::fromASN1Object-asnSeq(10),", 0), 0u)
      << chain(odd.getErrorMessage());
  // A long serial number: its octets, and a clear error from the int getter.
  RRevokedCertificate wide(bs(seq("021400aabbccddeeff00112233445566778899aabbcc" + kThis)));
  ASSERT_EQ(wide.getError(), 0);
  EXPECT_EQ(hex(wide.getUserCertificateByteString()), "aabbccddeeff00112233445566778899aabbcc");
  // The value cannot fit in an int, so the int getter returns 0 and flags error 1.
  EXPECT_EQ(wide.getUserCertificate(), 0);
  EXPECT_EQ(wide.getError(), 1);
}

TEST(RecordCrl, BuiltWithSettersReadsBackInOpenssl) {
  RTBSCertList body;
  // Only versions the body accepts are set; a refused setVersion returns 1 and leaves the bit mask
  // untouched.
  EXPECT_EQ(body.setVersion(3), 1);
  EXPECT_EQ(chain(body.getErrorMessage()), "RTBSCertList::setVersion-data(1),Wrong version!");
  EXPECT_EQ(body.getBitMask(), 0);
  // Version 1 is stored, which openssl prints as "Version 2 (0x1)".
  ASSERT_EQ(body.setVersion(1), 0);
  RAlgorithmIdentifier alg(bs(kAlg));
  ASSERT_EQ(body.setSignature(alg), 0);
  RRDNSequence issuer(bs(kName));
  ASSERT_EQ(body.setIssuer(issuer), 0);
  RTime thisUpdate, nextUpdate;
  ASSERT_EQ(thisUpdate.setUTCTime(ByteString("200102030405Z")), 0);
  ASSERT_EQ(nextUpdate.setGeneralizedTime(ByteString("20550607080910Z")), 0);
  ASSERT_EQ(body.setThisUpdate(thisUpdate), 0);
  ASSERT_EQ(body.setNextUpdate(nextUpdate), 0);

  RRevokedCertificate entry;
  // 0x8a has its top bit set, so the setter prepends 00, and openssl still prints the serial as
  // the positive 8A0102.
  ASSERT_EQ(entry.setUserCertificate(bs("8a0102")), 0);  // gets a sign octet
  ASSERT_EQ(entry.setRevocationDate(thisUpdate), 0);
  RExtensions entryExtensions;
  ASSERT_EQ(entryExtensions.add(bs("300a0603551d1504030a0101")), 0);  // keyCompromise
  ASSERT_EQ(entry.setCrlEntryExtensions(entryExtensions), 0);
  ASSERT_EQ(body.addRevokedCertificate(entry), 0);
  RRevokedCertificate plain;
  // 4660 is 0x1234, the serial openssl prints below.
  ASSERT_EQ(plain.setUserCertificate(4660), 0);
  ASSERT_EQ(plain.setRevocationDate(nextUpdate), 0);
  ASSERT_EQ(body.addRevokedCertificate(plain), 0);
  // An entry that does not encode is refused, under the name callers know.
  RRevokedCertificate broken;
  // The refused entry is not appended; the count checked below stays 2.
  EXPECT_EQ(body.addRevokedCertificate(broken), 1);
  EXPECT_EQ(chain(body.getErrorMessage()).rfind("RTBSCertList::setNextUpdate-data(1),RRevokedCertificate::toASN1Object-m_revocationDate(2),", 0), 0u)
      << chain(body.getErrorMessage());
  RExtensions extensions;
  ASSERT_EQ(extensions.add(bs("300a0603551d140403020107")), 0);  // CRL number 7
  ASSERT_EQ(body.setCrlExtensions(extensions), 0);
  // All four optional parts are present: 0x0F = 1 + 2 + 4 + 8.
  EXPECT_EQ(body.getBitMask(), 0x0F);
  EXPECT_EQ(body.getRevokedCertificateCount(), 2);

  RCertificateList crl;
  ASSERT_EQ(crl.setTBSCertList(body), 0);
  ASSERT_EQ(crl.setSignatureAlgorithm(alg), 0);
  // These are arbitrary octets, not a real signature; the checks below only parse the CRL and do
  // not verify it.
  ASSERT_EQ(crl.setSignature(bs("00112233")), 0);
  const ByteString der = crl.toASN1Object();
  ASSERT_EQ(crl.getError(), 0) << chain(crl.getErrorMessage());

  // The test reads the openssl command line's text form of der and looks for each value set above.
  const auto run = rectest::opensslText("crl", der);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string& t = run.output;
  EXPECT_NE(t.find("Version 2 (0x1)"), std::string::npos) << t;
  EXPECT_NE(t.find("Issuer: CN = a"), std::string::npos) << t;
  EXPECT_NE(t.find("Last Update: Jan  2 03:04:05 2020 GMT"), std::string::npos) << t;
  EXPECT_NE(t.find("Next Update: Jun  7 08:09:10 2055 GMT"), std::string::npos) << t;
  EXPECT_NE(t.find("X509v3 CRL Number: \n                7"), std::string::npos) << t;
  EXPECT_NE(t.find("Serial Number: 8A0102"), std::string::npos) << t;
  EXPECT_NE(t.find("Key Compromise"), std::string::npos) << t;
  EXPECT_NE(t.find("Serial Number: 1234"), std::string::npos) << t;

  RCertificateList back(der);
  ASSERT_EQ(back.getError(), 0);
  EXPECT_EQ(hex(back.toASN1Object()), hex(der));
  EXPECT_EQ(hex(back.getSignature()), "00112233");
  // 2695968550 is 2055-06-07 08:09:10 UTC, the GeneralizedTime given to setGeneralizedTime.
  EXPECT_EQ(back.getTBSCertList().getNextUpdate().getTime(), 2695968550LL);
}

// A CRL that is valid BER but not DER still verifies: the record hands the
// signature check the body as it came.
TEST(RecordCrl, KeptBodyVerifiesWhereTheReEncodingDoesNot) {
  const testing_support::Bytes file =
      testing_support::ReadFile(rectest::fixtures() + "/crl_v2_entries_ext.der");
  RCertificateList original(ByteString(file.data(), static_cast<int>(file.size())));
  ASSERT_EQ(original.getError(), 0);
  const std::string body = hex(original.getEncodedTBSCertList());
  // The "3082" prefix means a two-octet long-form length, so the header is 8 hex digits and
  // substr(8) leaves exactly the content.
  ASSERT_EQ(body.substr(0, 4), "3082");
  // The body's header rewritten with an indefinite length, and its issuer
  // name's length in a needless long form.
  const std::string issuer = hex(original.getTBSCertList().getIssuer().toASN1Object());
  ASSERT_EQ(issuer.substr(0, 2), "30");
  const std::string content = body.substr(8);
  const size_t issuerAt = content.find(issuer);
  ASSERT_NE(issuerAt, std::string::npos);
  // Tag 30 is replaced by 30 81 ahead of the issuer's own length octet. This assumes the issuer's
  // length is in short form, that is, under 128.
  const std::string longIssuer = "3081" + issuer.substr(2);
  // 3080 opens an indefinite length, and 0000 is the end-of-contents marker that closes it.
  const std::string berBody =
      "3080" + content.substr(0, issuerAt) + longIssuer + content.substr(issuerAt + issuer.size()) + "0000";

  // The signature is made over the BER bytes themselves, so it holds only for the body as it came.
  const std::string signature = rectest::caSign(berBody);
  ASSERT_FALSE(signature.empty());
  // The BIT STRING content begins with 00, the count of unused bits.
  const std::string crl = seq(berBody + hex(original.getSignatureAlgorithm().toASN1Object()) +
                              element("03", "00" + signature));

  RCertificateList record(bs(crl));
  ASSERT_EQ(record.getError(), 0) << chain(record.getErrorMessage());
  // The record keeps the body octets exactly as received, not a DER re-encoding of them.
  EXPECT_EQ(hex(record.getEncodedTBSCertList()), berBody);
  EXPECT_EQ(hex(record.getEncodedCertificateList()), crl);
  EXPECT_TRUE(rectest::caVerifies(record.getEncodedTBSCertList(), signature));
  const ByteString reencoded = record.getTBSCertList().toASN1Object();
  // Re-encoding the body normalises it back to the DER body of the fixture.
  EXPECT_EQ(hex(reencoded), body);
  // The DER bytes differ from the signed BER bytes, so verification over them fails.
  EXPECT_FALSE(rectest::caVerifies(reencoded, signature));

  // Nothing kept before a successful decode.
  RCertificateList fresh;
  // A record that was never decoded has no kept body; asking for it returns empty and sets error
  // 1.
  EXPECT_EQ(fresh.getEncodedTBSCertList().getLength(), 0);
  EXPECT_EQ(fresh.getError(), 1);
}

}  // namespace
