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
#include "RGeneralNames.h"
#include "RPolicyInformation.h"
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

// Both identifiers are whole DER elements, tag and length included, so the tests put them straight
// into seq() bodies without further wrapping.
const std::string kDataOid = "06092a864886f70d010701";    // id-data
const std::string kSignedOid = "06092a864886f70d010702";  // id-signedData
// kInt and kOctets are whole DER elements, an INTEGER and an OCTET STRING as the case names call
// them; the tables below use them as components of the right or the wrong type.
const std::string kInt = "020101";
const std::string kOctets = "040461626364";

// The trace without its "[file:line]" parts begins with `head`.
::testing::AssertionResult traceBegins(RObject& r, const std::string& head) {
  // chain() flattens the record's error message into one string. The compare on positions 0 to
  // head.size() succeeds only when got starts with head, and a shorter got fails. On failure the
  // whole trace is streamed into the result, so the test log shows what came instead.
  const std::string got = chain(r.getErrorMessage());
  if (got.compare(0, head.size(), head) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got;
}

// --- RContentInfo ---

TEST(RecordContentInfo, ContentOptionalAndPassedOver) {
  // code and refusal have defaults. A case given in five fields must decode, and a case given in
  // seven must be refused with exactly that code and trace.
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    std::string content;  // hex
    std::string written;  // hex; the input when empty
    int code = 0;         // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  // A SEQUENCE holding an INTEGER and an OCTET STRING, used as constructed content under the [0].
  const std::string inner = seq(kInt + kOctets);
  const Case cases[] = {
      {"type alone", seq(kSignedOid), 0, "", ""},
      {"with content", seq(kSignedOid + element("a0", inner)), RContentInfo::kContent, inner, ""},
      {"a primitive content", seq(kDataOid + element("a0", kOctets)), RContentInfo::kContent, kOctets, ""},
      // A component no member takes is refused, never passed over.
      {"a third component", seq(kDataOid + element("a0", kOctets) + kInt), 0, "", "", 11,
       "RContentInfo::fromASN1Object-asnSeq(11),Component No(2) is read by no member."},
  };
  // The ASSERT on the code returns from the whole test, not just this iteration, so a wrong code
  // in an early case hides the later cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RContentInfo info(bs(c.input));
    ASSERT_EQ(info.getError(), c.code) << chain(info.getErrorMessage());
    // For a refused input only the flattened trace is compared; the getters are not consulted.
    if (c.code != 0) {
      EXPECT_EQ(chain(info.getErrorMessage()), c.refusal);
      continue;
    }
    EXPECT_EQ(info.getBitMask(), c.bits);
    EXPECT_EQ(hex(info.getContent()), c.content);
    // The expected type text follows from which identifier the input holds. For "type alone" the
    // input contains kSignedOid, so the blank-separated arcs ending in 7 2 are expected. Refused
    // cases never reach this line.
    EXPECT_EQ(text(info.getContentType()), c.input.find(kSignedOid) != std::string::npos
                                                ? "1 2 840 113549 1 7 2"
                                                : "1 2 840 113549 1 7 1");
    // An empty written field means re-encoding must give back the decoded bytes exactly, so the
    // content comes out under the same [0] it came in.
    EXPECT_EQ(hex(info.toASN1Object()), c.written.empty() ? c.input : c.written);
    // Encoding leaves the record's code at 0, so a stale code from the decode would show here.
    EXPECT_EQ(info.getError(), 0);
  }
}

// A ContentInfo without content never hands out an earlier record's content.
TEST(RecordContentInfo, DecodingDropsTheContentHeldBefore) {
  // Decode a ContentInfo that carries content first, so that the next decode has something to
  // drop.
  RContentInfo info(bs(seq(kDataOid + element("a0", kOctets))));
  ASSERT_EQ(info.getBitMask(), RContentInfo::kContent);
  // Decoding again into the same object with a type-only input must clear the content bit and the
  // held octets, not keep them from before.
  ASSERT_EQ(info.fromASN1Object(bs(seq(kSignedOid))), 0);
  EXPECT_EQ(info.getBitMask(), 0);
  EXPECT_EQ(hex(info.getContent()), "");
  EXPECT_EQ(hex(info.toASN1Object()), seq(kSignedOid));
  // A failed decode leaves the record as it was, content included.
  info.setContent(bs(kOctets));
  // A content under [1] is refused with code 10, the same code as the "content tagged 1" row of
  // the malformed table.
  EXPECT_EQ(info.fromASN1Object(bs(seq(kSignedOid + element("a1", kOctets)))), 10);
  // The refused decode did not reset the mask or the content, so both still show what setContent
  // put in.
  EXPECT_EQ(info.getBitMask(), RContentInfo::kContent);
  EXPECT_EQ(hex(info.getContent()), kOctets);
}

TEST(RecordContentInfo, BuiltMemberByMember) {
  RContentInfo info;
  // setContentType takes the dotted form here; later code passes the blank-separated form, and
  // both are accepted.
  EXPECT_EQ(info.setContentType("1.2.840.113549.1.7.2"), 0);
  // A minimal SignedData body: version, an empty digest SET, an encapsulated type without content,
  // and an empty signer SET, the same shape as the "minimal" case further down.
  const std::string signedData = seq(kInt + "3100" + seq(kDataOid) + "3100");
  info.setContent(bs(signedData));
  // setContent stores the bare SignedData, and the encoder wraps it in an explicit [0] after the
  // type.
  const std::string expected = seq(kSignedOid + element("a0", signedData));
  EXPECT_EQ(hex(info.toASN1Object()), expected);
  // Reading the written bytes back hands out the content without the [0] wrapper, exactly the
  // octets that went in.
  RContentInfo back(bs(expected));
  EXPECT_EQ(hex(back.getContent()), signedData);
  // A refused identifier leaves the type as it was.
  EXPECT_EQ(info.setContentType("not an oid"), 1);
  // The setter puts its own label on the trace; only the prefix is checked because the rest comes
  // from the identifier parser.
  EXPECT_TRUE(traceBegins(info, "RContentInfo::setContentType-m_contentType(1),"));
  EXPECT_EQ(text(info.getContentType()), "1 2 840 113549 1 7 2");
}

// Codes for ContentInfo rise with the step that fails: 1 not a SEQUENCE, 2 no component, 5 type
// not an identifier, 10 content not under [0], 8 the [0] not holding exactly one element. Across
// all the tables, the final flag is true where the trace ends in a fixed text and false where it
// stops at the label.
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
  // RAttributes::add with raw octets does not parse them, so any DER element is taken as an entry.
  RAttributes list;
  const std::string odd = "0401ff";  // not an Attribute at all
  EXPECT_EQ(list.add(bs(odd)), 0);
  EXPECT_EQ(list.getCount(), 1);
  // The list is written as a SET, tag 31, around the element exactly as added.
  EXPECT_EQ(hex(list.toASN1Object()), element("31", odd));
  // Indices are zero-based, so get(getCount()) is one past the end. It hands out empty octets,
  // sets code 1 on the list and adds a trace under the get label.
  EXPECT_EQ(hex(list.get(list.getCount())), "");
  EXPECT_EQ(list.getError(), 1);
  EXPECT_TRUE(traceBegins(list, "RAttributes::get-m_SET(1),"));
  // From DER: the set decoder's code alone, no trace.
  RAttributes bad(bs(seq(odd)));
  EXPECT_NE(bad.getError(), 0);
  EXPECT_EQ(text(bad.getErrorMessage()), "");
  EXPECT_EQ(bad.getCount(), 0);
  // An empty SET decodes to zero entries and is written back as the same two octets.
  RAttributes empty(bs("3100"));
  EXPECT_EQ(empty.getError(), 0);
  EXPECT_EQ(empty.getCount(), 0);
  EXPECT_EQ(hex(empty.toASN1Object()), "3100");
}

// --- Signed messages from the openssl command line ---

using rectest::blankOid;
using rectest::withoutLeadingZeros;
using SignedItem = rectest::OracleItem;

// A function-local static, built on the first call and shared by every later test, so the oracle
// items are collected once per process.
const std::vector<SignedItem>& signedFixtures() {
  static const std::vector<SignedItem> items = rectest::oracleItems("--signed", "signed");
  return items;
}

// Decodes an AlgorithmIdentifier and returns its identifier as text. A decode failure is recorded
// by EXPECT, but the text is still returned so the caller's comparison also fails visibly.
std::string oidOf(const ByteString& algorithmDer) {
  RAlgorithmIdentifier alg(algorithmDer);
  EXPECT_EQ(alg.getError(), 0);
  return text(alg.getAlgorithm());
}

// Decodes the hex into a record of class R, expects success and the same
// bytes written again.
template <class R>
void roundTrip(R& record, const std::string& der, const std::string& what) {
  // ASSERT inside a void helper returns only from roundTrip, so the caller goes on with a record
  // whose decode failed; the later EXPECTs in the caller then report the difference.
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
  // at() throws std::out_of_range when the oracle gives fewer signer lines than index + 1; the
  // caller asserts equal counts before calling, which keeps the index in range.
  std::istringstream facts(item.all("signer").at(static_cast<size_t>(index)));
  std::string version, kind, who, digest, signedCount, sigAlg, signature, unsignedCount;
  // The oracle's signer line has eight whitespace-separated fields in this order. A count of -1
  // marks an attribute set that is absent.
  facts >> version >> kind >> who >> digest >> signedCount >> sigAlg >> signature >> unsignedCount;
  EXPECT_EQ(std::to_string(signer.getVersion()), version);
  RSignerIdentifier& sid = signer.getSid();
  // A kind of "ski" names the signer by subject key identifier; anything else is taken as issuer
  // and serial number, and only the serial is compared.
  if (kind == "ski") {
    EXPECT_EQ(sid.getBitMask(), RSignerIdentifier::kSubjectKeyIdentifier);
    EXPECT_EQ(hex(sid.getSubjectKeyIdentifier()), who);
  } else {
    EXPECT_EQ(sid.getBitMask(), RSignerIdentifier::kIssuerAndSerialNumber);
    // Leading zeros are stripped on both sides, so a serial whose DER carries a 00 sign octet
    // still matches the oracle's hex of the same value.
    EXPECT_EQ(withoutLeadingZeros(hex(sid.getIssuerAndSerialNumber().getSerialNumber())), withoutLeadingZeros(who));
  }
  // blankOid brings the oracle's identifier into the form text() produces, so the two strings
  // compare directly.
  EXPECT_EQ(text(signer.getDigestAlgorithm().getAlgorithm()), blankOid(digest));
  EXPECT_EQ(text(signer.getSignatureAlgorithm().getAlgorithm()), blankOid(sigAlg));
  EXPECT_EQ(hex(signer.getSignature()), signature);
  // The mask bit must be set exactly when the oracle gives a count, and be clear for -1.
  EXPECT_EQ((signer.getBitMask() & RSignerInfo::kSignedAttrs) != 0, signedCount != "-1");
  EXPECT_EQ((signer.getBitMask() & RSignerInfo::kUnsignedAttrs) != 0, unsignedCount != "-1");
  if (signedCount == "-1") return;
  RAttributes& attrs = signer.getSignedAttrs();
  ASSERT_EQ(std::to_string(attrs.getCount()), signedCount);
  std::vector<std::string> types;
  // Each attr line starts with the signer index, a space, then the attribute type. The compare
  // over the first word selects this signer's lines; for index 1 a line starting "10 " compares
  // "10" with "1" and is left out.
  for (const std::string& a : item.all("attr")) {
    if (a.compare(0, a.find(' '), std::to_string(index)) == 0) types.push_back(a.substr(a.find(' ') + 1));
  }
  // The attribute types must match in count and in order, since the j-th decoded attribute is set
  // against the j-th oracle line.
  ASSERT_EQ(types.size(), static_cast<size_t>(attrs.getCount()));
  for (int j = 0; j < attrs.getCount(); ++j) {
    RAttribute attr;
    roundTrip(attr, hex(attrs.get(j)), "attribute");
    EXPECT_EQ(text(attr.getAttrType()), blankOid(types[static_cast<size_t>(j)]));
    // Only the signing certificate attribute, named in the next comment, is opened further; every
    // other attribute is checked by round trip and type alone.
    if (types[static_cast<size_t>(j)] != "1.2.840.113549.1.9.16.2.12") continue;
    // The time-stamp authority's ESS signing certificate.
    RSigningCertificate signing;
    roundTrip(signing, hex(attr.getAttrValue(0)), "SigningCertificate");
    // Mask 0 means the SigningCertificate holds no policies, only its list of certificate ids.
    EXPECT_EQ(signing.getBitMask(), 0);
    ASSERT_EQ(signing.getESSCertIDCount(), 1);
    RESSCertID id;
    roundTrip(id, hex(signing.getESSCertID(0)), "ESSCertID");
    // The certificate hash must equal the oracle's esscert fact byte for byte.
    EXPECT_EQ(hex(id.getCertHash()), item.fact("esscert"));
    // openssl names the certificate by its hash alone.
    EXPECT_EQ(id.getBitMask(), 0);
  }
  // The signed attributes go out under A0 again.
  const std::string written = hex(signer.toASN1Object());
  // The SET's own tag is two hex digits, which substr(2) drops; a0 takes their place, so length
  // and body stay the same. For an empty SET "3100" the search would be for "a000".
  EXPECT_NE(written.find("a0" + hex(attrs.toASN1Object()).substr(2)), std::string::npos);
}

TEST(RecordSignedData, MessagesFromOpensslAgainstPyasn1) {
  const std::vector<SignedItem>& items = signedFixtures();
  // A guard on the fixture count, so a fixture script that makes fewer messages fails here and not
  // as a silent pass over a short loop.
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
      // The round trip of the whole ContentInfo is checked only when no separate expected DER is
      // given, that is, for messages that are not streamed.
      EXPECT_EQ(hex(info.toASN1Object()), item.der);
    }
    // The SignedData is decoded from the ContentInfo's content octets, which come without the [0]
    // wrapper.
    RSignedData data(info.getContent());
    ASSERT_EQ(data.getError(), 0) << chain(data.getErrorMessage());
    // The reference SignedData comes from the expected DER when there is one, otherwise from the
    // input itself, and is read through a second ContentInfo.
    RContentInfo der(bs(item.expected.empty() ? item.der : item.expected));
    EXPECT_EQ(hex(data.toASN1Object()), hex(der.getContent()));
    EXPECT_EQ(std::to_string(data.getVersion()), item.fact("version"));
    // 0 means the third component was read as an EncapsulatedContentInfo and not in the PKCS#7
    // ContentInfo form.
    EXPECT_EQ(data.isContentInfo(), 0);
    std::string digests;
    // The identifiers are joined with single spaces, the first without a leading one, to match the
    // oracle's digestalgs line after blankOid.
    for (int i = 0; i < data.getDigestAlgorithms().getCount(); ++i) {
      digests += (i ? " " : "") + oidOf(data.getDigestAlgorithms().getDigestAlgorithmIdentifier(i));
    }
    EXPECT_EQ(digests, blankOid(item.fact("digestalgs")));
    REncapsulatedContentInfo& encap = data.getEncapContentInfo();
    EXPECT_EQ(text(encap.getContentType()), blankOid(item.fact("econtenttype")));
    const std::string content = item.fact("econtent");
    // An econtent fact of "-" means no encapsulated content, so the mask must be 0; otherwise the
    // content bit is set and the octets are compared.
    EXPECT_EQ(encap.getBitMask(), content == "-" ? 0 : REncapsulatedContentInfo::kEContent);
    if (content != "-") {
      EXPECT_EQ(hex(encap.getContent()), content);
    }
    const std::string certs = item.fact("certs");
    // A certs fact of -1 means the optional certificates field is absent from the message.
    EXPECT_EQ((data.getBitMask() & RSignedData::kCertificates) != 0, certs != "-1");
    if (certs != "-1") {
      RCertificateSet& set = data.getCertificates();
      ASSERT_EQ(std::to_string(set.getCount()), certs);
      for (int i = 0; i < set.getCount(); ++i) {
        RCertificateChoices choice;
        // Each certificate choice must round-trip and be a plain certificate, which must
        // round-trip in turn.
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
      // Only the first CRL is decoded and round-tripped, after the count has been checked.
      RCertificateList crl;
      roundTrip(crl, hex(list.getCertificateRevocationList(0)), "CRL");
    }
    RSignerInfos& signers = data.getSignerInfos();
    // The counts are asserted first, because checkSigner indexes the oracle's signer lines with
    // at().
    ASSERT_EQ(static_cast<size_t>(signers.getCount()), item.all("signer").size());
    for (int i = 0; i < signers.getCount(); ++i) checkSigner(item, i, hex(signers.getSignerInfo(i)));
  }
}

// --- Small SignedData values ---

const std::string kEncap = seq(kDataOid);
const std::string kSid = seq(rectest::sample::kName + "020107");  // issuer and serial number 7
const std::string kAlg = rectest::sample::kAlg;
// A minimal SignerInfo of exactly five components: version, issuer and serial, kAlg as both the
// digest and the signature algorithm, and the signature octets.
const std::string kSignerInfo = seq(kInt + kSid + kAlg + kAlg + kOctets);

TEST(RecordSignedData, FormsOptionalSetsAndRetagging) {
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    unsigned char form;
    std::string written;  // hex; the input when empty
    int code = 0;         // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  // A signer SET holding the one minimal SignerInfo.
  const std::string signers = element("31", kSignerInfo);
  // Version 1 and an empty digest SET, the first two components of every case.
  const std::string head = kInt + "3100";
  // form 1 is expected only where the [0] holds something other than an OCTET STRING; then the
  // third component is read as a ContentInfo. The [0] and [1] components are the optional
  // certificates and crls.
  const Case cases[] = {
      {"minimal", seq(head + kEncap + "3100"), 0, 0, ""},
      {"certificates and crls, tags written again", seq(head + kEncap + "a000" + "a100" + signers),
       RSignedData::kCertificates | RSignedData::kCrls, 0, ""},
      {"crls at the certificates' place", seq(head + kEncap + "a100" + signers), RSignedData::kCrls, 0, ""},
      {"content an OCTET STRING inside [0]", seq(head + seq(kDataOid + element("a0", kOctets)) + signers), 0, 0, ""},
      {"primitive [0] content kept primitive", seq(head + seq(kDataOid + "8003616263") + signers), 0, 0, ""},
      {"PKCS#7 content of another type", seq(head + seq(kDataOid + element("a0", seq(kInt))) + signers), 0, 1, ""},
      {"a component after the signer infos", seq(head + kEncap + signers + kInt), 0, 0, "", 19,
       "RSignedData::fromASN1Object-asnSeq(19),Component No(4) is read by no member."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSignedData data(bs(c.input));
    ASSERT_EQ(data.getError(), c.code) << chain(data.getErrorMessage());
    if (c.code != 0) {
      EXPECT_EQ(chain(data.getErrorMessage()), c.refusal);
      continue;
    }
    EXPECT_EQ(data.getBitMask(), c.bits);
    EXPECT_EQ(data.isContentInfo(), c.form);
    EXPECT_EQ(hex(data.toASN1Object()), c.written.empty() ? c.input : c.written);
    // getEncodedSignedData hands out the octets that were decoded, which for every case here equal
    // the input.
    EXPECT_EQ(hex(data.getEncodedSignedData()), c.input);
  }
  // Indices 5 and 4 tie these checks to the case order, so reordering the table would change what
  // is tested.
  RSignedData pkcs7(bs(cases[5].input));
  // In the PKCS#7 form the content is read from the ContentInfo getter, without the [0] wrapper.
  EXPECT_EQ(hex(pkcs7.getContentInfo().getContent()), seq(kInt));
  RSignedData primitive(bs(cases[4].input));
  // A primitive [0] content is handed out as its bare content octets, without tag and length.
  EXPECT_EQ(hex(primitive.getEncapContentInfo().getContent()), "616263");
}

// The PKCS#7 form is taken only for a [0] content that is not an OCTET
// STRING; any other failure of the EncapsulatedContentInfo fails the decode.
TEST(RecordSignedData, ContentFormFallsBackOnlyForOtherContent) {
  // All three refusals give code 10 at the SignedData level; only the label tells whether the
  // encapsulated form or the ContentInfo form failed.
  const std::string head = kInt + "3100";
  // The third case has a [0] holding two elements, a SEQUENCE and an INTEGER; that is not an OCTET
  // STRING, so the ContentInfo form is tried and fails on the element count.
  const MalformedCase cases[] = {
      {"encap without its type", maker<RSignedData>(), seq(head + seq(kInt + element("a0", kOctets)) + "3100"), 10,
       "RSignedData::fromASN1Object-m_encapContentInfo(10),REncapsulatedContentInfo::fromASN1Object-asnSeq(5),"
       "eContentType component is not ASN1_TAG_OID.",
       true},
      {"encap content tagged 1", maker<RSignedData>(), seq(head + seq(kDataOid + element("a1", kOctets)) + "3100"),
       10,
       "RSignedData::fromASN1Object-m_encapContentInfo(10),REncapsulatedContentInfo::fromASN1Object-asnSeq(8),"
       "eContent option number is not 0.",
       true},
      {"other content, unreadable as ContentInfo", maker<RSignedData>(),
       seq(head + seq(kDataOid + element("a0", seq(kInt) + kInt)) + "3100"), 10,
       "RSignedData::fromASN1Object-m_contentInfo(10),RContentInfo::fromASN1Object-asnSeqContent(8),"
       "asnSeqContent does not have 1 component.",
       true},
  };
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

TEST(RecordSignedDataMalformed, SignedDataAndEncapsulatedContent) {
  const std::string head = kInt + "3100";
  // The SignedData codes rise with each step: 2 fewer than four components, 5 version, 8 digests,
  // 11 third component, 13 certificates, 18 signer infos. A [2] fourth component is neither
  // certificates nor crls, so it is checked as the signer SET and refused there.
  const MalformedCase cases[] = {
      {"three components", maker<RSignedData>(), seq(head + kEncap), 2,
       "RSignedData::fromASN1Object-nCount(2),At least 4 components are required.", true},
      {"version", maker<RSignedData>(), seq(kOctets + "3100" + kEncap + "3100"), 5,
       "RSignedData::fromASN1Object-asnSeq(5),version component is not ASN1_TAG_INTEGER.", true},
      {"digest algorithms a SEQUENCE", maker<RSignedData>(), seq(kInt + "3000" + kEncap + "3100"), 8,
       "RSignedData::fromASN1Object-asnSeq(8),digestAlgorithms component is not ASN1_TAG_SET.", true},
      {"third an INTEGER", maker<RSignedData>(), seq(head + kInt + "3100"), 11,
       "RSignedData::fromASN1Object-asnSeq(11),encapContentInfo(or contentInfo) component is not "
       "ASN1_TAG_SEQUENCE.",
       true},
      {"fourth tagged 2", maker<RSignedData>(), seq(head + kEncap + "a2023100"), 18,
       "RSignedData::fromASN1Object-asnSeq(18),signerInfos component is not ASN1_TAG_SET.", true},
      {"certificates unreadable", maker<RSignedData>(), seq(head + kEncap + "a003020501" + "3100"), 13,
       "RSignedData::fromASN1Object-m_certificates(13),RCertificateSet::fromASN1Object-m_SET(1),", false},
      {"encap empty", maker<REncapsulatedContentInfo>(), seq(""), 2,
       "REncapsulatedContentInfo::fromASN1Object-nCount(2),At least 1 component is required.", true},
      {"encap type", maker<REncapsulatedContentInfo>(), seq(kInt), 5,
       "REncapsulatedContentInfo::fromASN1Object-asnSeq(5),eContentType component is not ASN1_TAG_OID.", true},
      {"encap content untagged", maker<REncapsulatedContentInfo>(), seq(kDataOid + kOctets), 8,
       "REncapsulatedContentInfo::fromASN1Object-asnSeq(8),eContent option number is not 0.", true},
      {"encap [0] holding an INTEGER", maker<REncapsulatedContentInfo>(), seq(kDataOid + element("a0", kInt)), 7,
       "REncapsulatedContentInfo::fromASN1Object-m_eContent(7),", false},
      {"digest algorithms not a SET", maker<RDigestAlgorithmIdentifiers>(), seq(""), 1,
       "RDigestAlgorithmIdentifiers::fromASN1Object-m_SET(1),", false},
      {"crls not a SET", maker<RCertificateRevocationLists>(), kInt, 1,
       "RCertificateRevocationLists::fromASN1Object-m_SET(1),", false},
  };
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

TEST(RecordSignedData, VersionRangeAndSettersKeepTheirCodes) {
  RSignedData data;
  // -1 and 5 are refused and 0 and 4 are accepted; only these four edge values are checked.
  for (int v : {-1, 5}) {
    SCOPED_TRACE(v);
    // Both refused values give the same code and the same fixed text.
    EXPECT_EQ(data.setVersion(v), 1);
    EXPECT_EQ(chain(data.getErrorMessage()), "RSignedData::setVersion-version(1),Data version is incorrect.");
  }
  EXPECT_EQ(data.setVersion(0), 0);
  EXPECT_EQ(data.setVersion(4), 0);
  EXPECT_EQ(data.getVersion(), 4);
  // The third component takes the form of the last setter.
  RContentInfo pkcs7(bs(seq(kDataOid + element("a0", seq(kInt)))));
  // Setting a ContentInfo switches the third component to the PKCS#7 form, as isContentInfo then
  // shows.
  ASSERT_EQ(data.setContentInfo(pkcs7), 0);
  EXPECT_EQ(data.isContentInfo(), 1);
  RDigestAlgorithmIdentifiers digests;
  RSignerInfos signers;
  ASSERT_EQ(data.setDigestAlgorithms(digests), 0);
  ASSERT_EQ(data.setSignerInfos(signers), 0);
  // Version 4, the empty digest SET, the ContentInfo with its [0] content, and the empty signer
  // SET; no certificates or crls were set, so none are written.
  EXPECT_EQ(hex(data.toASN1Object()), seq("020104" "3100" + seq(kDataOid + element("a0", seq(kInt))) + "3100"));
  REncapsulatedContentInfo encap(bs(kEncap));
  // Setting an EncapsulatedContentInfo switches the form back, and the next write carries it in
  // the third place.
  ASSERT_EQ(data.setEncapContentInfo(encap), 0);
  EXPECT_EQ(data.isContentInfo(), 0);
  EXPECT_EQ(hex(data.toASN1Object()), seq("020104" "3100" + kEncap + "3100"));
  RCertificateChoices none;
  RCertificateSet set;
  // A choice with no alternative set cannot be encoded, so the set refuses it with code 1 and
  // stays empty.
  EXPECT_EQ(set.addCertificateChoices(none), 1);
  EXPECT_EQ(set.getCount(), 0);
  // The trace is left on the choice, under its toASN1Object label, and not on the set.
  EXPECT_EQ(chain(none.getErrorMessage()), "RCertificateChoices::toASN1Object-m_ucBitMask(1),Any certificate does not setting.");
  // Index 0 of an empty set hands out empty octets and leaves code 1 on the set.
  EXPECT_EQ(hex(set.getCertificateChoices(0)), "");
  EXPECT_EQ(set.getError(), 1);
  RCertificateSet empty(bs("3100"));
  EXPECT_EQ(empty.getCount(), 0);
  EXPECT_EQ(hex(empty.toASN1Object()), "3100");
}

// A SignedData built member by member as the CMS layer does, read back by
// pyasn1 with the published module and written by it in DER to the same bytes.
TEST(RecordSignedData, BuiltMemberByMemberAsPyasn1ReadsIt) {
  RIssuerAndSerialNumber issuer(bs(kSid));
  ASSERT_EQ(issuer.getError(), 0);
  RSignerIdentifier sid;
  ASSERT_EQ(sid.setIssuerAndSerialNumber(issuer), 0);
  // The DER of an AlgorithmIdentifier, used as the digest algorithm of the signer and of the
  // SignedData.
  RAlgorithmIdentifier sha256(bs("300d06096086480165030402010500"));
  RAlgorithmIdentifier rsa(bs(kAlg));
  RAttribute contentType;
  // The attribute type is given in the blank-separated form, and its one value is kDataOid.
  contentType.setAttrType("1 2 840 113549 1 9 3");
  contentType.addAttrValue(bs(kDataOid));
  RAttributes signedAttrs;
  ASSERT_EQ(signedAttrs.add(contentType), 0);
  RSignerInfo signer;
  ASSERT_EQ(signer.setVersion(1), 0);
  ASSERT_EQ(signer.setSid(sid), 0);
  ASSERT_EQ(signer.setDigestAlgorithm(sha256), 0);
  // setSignedAttres is the setter's name as declared; the signed attributes are written under [0]
  // between the digest and signature algorithms.
  ASSERT_EQ(signer.setSignedAttres(signedAttrs), 0);
  ASSERT_EQ(signer.setSignatureAlgorithm(rsa), 0);
  ASSERT_EQ(signer.setSignature(bs("0102030405")), 0);
  RSignerInfos signers;
  ASSERT_EQ(signers.addSignerInfo(signer), 0);
  RDigestAlgorithmIdentifiers digests;
  ASSERT_EQ(digests.addDigestAlgorithmIdentifier(sha256), 0);
  REncapsulatedContentInfo encap;
  ASSERT_EQ(encap.setContentType("1.2.840.113549.1.7.1"), 0);
  encap.setContent(bs("68656c6c6f"));
  const testing_support::Bytes certDer = testing_support::ReadFile(rectest::fixtures() + "/v3_ec.der");
  // ByteString is built from a pointer and an int length, hence the narrowing cast of the vector
  // size.
  RCertificate cert(ByteString(certDer.data(), static_cast<int>(certDer.size())));
  ASSERT_EQ(cert.getError(), 0);
  RCertificateChoices choice;
  ASSERT_EQ(choice.setCertificate(cert), 0);
  RCertificateSet certs;
  ASSERT_EQ(certs.addCertificateChoices(choice), 0);
  RSignedData data;
  ASSERT_EQ(data.setVersion(1), 0);
  ASSERT_EQ(data.setDigestAlgorithms(digests), 0);
  ASSERT_EQ(data.setEncapContentInfo(encap), 0);
  ASSERT_EQ(data.setCertificates(certs), 0);
  ASSERT_EQ(data.setSignerInfos(signers), 0);
  RContentInfo info;
  ASSERT_EQ(info.setContentType("1 2 840 113549 1 7 2"), 0);
  // The SignedData is encoded into the ContentInfo's content. The code is checked afterwards so
  // that a failed encode is caught before the bytes reach pyasn1.
  info.setContent(data.toASN1Object());
  ASSERT_EQ(data.getError(), 0);
  const std::string written = hex(info.toASN1Object());
  // pyasn1 decodes the bytes with the published module, prints the leftover length and the fields
  // read, and compares its own DER encoding with the input.
  const auto run = rectest::python(
      "from pyasn1.codec.der import decoder, encoder\n"
      "from pyasn1_modules import rfc5652\n"
      "der = bytes.fromhex('" + written + "')\n"
      "info, rest = decoder.decode(der, asn1Spec=rfc5652.ContentInfo())\n"
      "sd, _ = decoder.decode(bytes(info['content']), asn1Spec=rfc5652.SignedData())\n"
      "si = sd['signerInfos'][0]\n"
      "print(len(rest), int(sd['version']), len(sd['certificates']), bytes(sd['encapContentInfo']['eContent']).hex(),\n"
      "      int(si['sid']['issuerAndSerialNumber']['serialNumber']), si['signedAttrs'][0]['attrType'],\n"
      "      bytes(si['signature']).hex(), encoder.encode(info).hex() == der.hex())\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  // 0 leftover octets, version 1, one certificate, the eContent, serial 7, the content type
  // attribute, the signature, and True for byte-equal DER.
  EXPECT_EQ(run.output, "0 1 1 68656c6c6f 7 1.2.840.113549.1.9.3 0102030405 True\n");
}

TEST(RecordCertificateChoices, AlternativesAndTheUntaggedCopies) {
  const testing_support::Bytes certDer = testing_support::ReadFile(rectest::fixtures() + "/v3_ec.der");
  const std::string cert = testing_support::ToHex(certDer);
  RCertificate certificate(bs(cert));
  ASSERT_EQ(certificate.getError(), 0);
  // An empty SET of attributes, as the extended certificate info requires.
  RAttributes attrs(bs("3100"));
  RExtendedCertificateInfo extInfo;
  ASSERT_EQ(extInfo.setVersion(0), 0);
  ASSERT_EQ(extInfo.setCertificate(certificate), 0);
  ASSERT_EQ(extInfo.setattributes(attrs), 0);
  RExtendedCertificate extended;
  ASSERT_EQ(extended.setExtendedCertificateInfo(extInfo), 0);
  RAlgorithmIdentifier alg(bs(kAlg));
  ASSERT_EQ(extended.setSignatureAlgorithm(alg), 0);
  ASSERT_EQ(extended.setSignature(bs("0a0b")), 0);
  // The BIT STRING's first content octet 00 counts the unused bits, so the signature octets 0a0b
  // follow unchanged.
  const std::string extendedDer = seq(seq("020100" + cert + "3100") + kAlg + "0303000a0b");
  ASSERT_EQ(hex(extended.toASN1Object()), extendedDer);

  RCertificateChoices choice;
  ASSERT_EQ(choice.setExtendedCertificate(extended), 0);
  EXPECT_EQ(choice.getBitMask(), RCertificateChoices::kExtendedCertificate);
  // The choice writes the extended certificate with its SEQUENCE tag replaced by a0 and the length
  // and body kept.
  const std::string tagged = "a0" + extendedDer.substr(2);
  EXPECT_EQ(hex(choice.toASN1Object()), tagged);
  // The getter hands out a plain SEQUENCE and leaves the held tag alone.
  EXPECT_EQ(hex(choice.getExtendedCertificate()), extendedDer);
  EXPECT_EQ(hex(choice.toASN1Object()), tagged);
  // The plain SEQUENCE from the getter decodes directly as an RExtendedCertificate.
  RExtendedCertificate back(choice.getExtendedCertificate());
  ASSERT_EQ(back.getError(), 0) << chain(back.getErrorMessage());
  EXPECT_EQ(hex(back.getSignature()), "0a0b");
  EXPECT_EQ(hex(back.getExtendedCertificateInfo().getCertificate().toASN1Object()), cert);

  // Decoding: untagged (of any type), [0], [1]; [2] refused with the choice kept.
  struct Case {
    const char* name;
    std::string input;
    int code;
    unsigned char choice;
  };
  // decoded is reused across the cases, so the "tagged 2" row expects kCertificates only because
  // the row before it left that choice in place.
  const Case cases[] = {
      {"certificate", cert, 0, RCertificateChoices::kCertificate},
      {"untagged of another type", kInt, 0, RCertificateChoices::kCertificate},
      {"extended certificate", tagged, 0, RCertificateChoices::kExtendedCertificate},
      {"certificates", "a1" + seq(cert + "3000").substr(2), 0, RCertificateChoices::kCertificates},
      {"tagged 2", "a2" + seq(cert).substr(2), 2, RCertificateChoices::kCertificates},
  };
  RCertificateChoices decoded;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decoded.fromASN1Object(bs(c.input)), c.code);
    EXPECT_EQ(decoded.getBitMask(), c.choice);
    if (c.code == 0) {
      EXPECT_EQ(hex(decoded.toASN1Object()), c.input);
    } else {
      EXPECT_EQ(chain(decoded.getErrorMessage()), "RCertificateChoices::fromASN1Object-asnObj(2),Unknown component type.");
    }
  }
  // After the refused [2], getCertificates still hands out the [1] content of the earlier decode,
  // and it reads as an RCertificates.
  RCertificates path(decoded.getCertificates());
  EXPECT_EQ(path.getError(), 0) << chain(path.getErrorMessage());

  // A certificate that does not encode leaves the choice and octets as they were.
  RCertificate empty;
  // A default RCertificate does not encode, so the setter returns 1 and keeps the earlier choice.
  EXPECT_EQ(choice.setCertificate(empty), 1);
  EXPECT_TRUE(traceBegins(choice, "RCertificateChoices::setCertificate-data(1),"));
  EXPECT_EQ(choice.getBitMask(), RCertificateChoices::kExtendedCertificate);
  // getCertificate hands out the held octets, here still the tagged extended certificate.
  EXPECT_EQ(hex(choice.getCertificate()), tagged);
}

TEST(RecordSignedDataMalformed, ExtendedCertificate) {
  const testing_support::Bytes certDer = testing_support::ReadFile(rectest::fixtures() + "/v3_ec.der");
  const std::string cert = testing_support::ToHex(certDer);
  const std::string info = seq("020100" + cert + "3100");
  // Codes follow the checks in order: 2 for a count other than 3, then 5, 8 and 11 for the first,
  // second and third components. The info record repeats the same scheme. A lone "30" is not a
  // complete element and fails with 1 before any check.
  const MalformedCase cases[] = {
      {"four components", maker<RExtendedCertificate>(), seq(kAlg + kAlg + "03020000" + kInt), 2,
       "RExtendedCertificate::fromASN1Object-asnSeq(2),The number of components is not 3.", true},
      {"info an INTEGER", maker<RExtendedCertificate>(), seq(kInt + kAlg + "03020000"), 5,
       "RExtendedCertificate::fromASN1Object-asnSeq(5),extendedCertificateInfo component is not ASN1_TAG_SEQUENCE.",
       true},
      {"algorithm an INTEGER", maker<RExtendedCertificate>(), seq(info + kInt + "03020000"), 8,
       "RExtendedCertificate::fromASN1Object-asnSeq(8),signatureAlgorithm component is not ASN1_TAG_SEQUENCE.", true},
      {"signature octets", maker<RExtendedCertificate>(), seq(info + kAlg + kOctets), 11,
       "RExtendedCertificate::fromASN1Object-asnSeq(11),signature component is not ASN1_TAG_BITSTRING.", true},
      {"info two components", maker<RExtendedCertificateInfo>(), seq(kInt + kAlg), 2,
       "RExtendedCertificateInfo::fromASN1Object-asnSeq(2),The number of components is not 3.", true},
      {"info version", maker<RExtendedCertificateInfo>(), seq(kAlg + kAlg + "3100"), 5,
       "RExtendedCertificateInfo::fromASN1Object-asnSeq(5),version component is not ASN1_TAG_INTEGER.", true},
      {"info certificate", maker<RExtendedCertificateInfo>(), seq(kInt + kInt + "3100"), 8,
       "RExtendedCertificateInfo::fromASN1Object-asnSeq(8),certificate component is not ASN1_TAG_SEQUENCE.", true},
      {"info attributes", maker<RExtendedCertificateInfo>(), seq(kInt + cert + "3000"), 11,
       "RExtendedCertificateInfo::fromASN1Object-asnSeq(11),attributes component is not ASN1_TAG_SET.", true},
      {"choice not an element", maker<RCertificateChoices>(), "30", 1, "RCertificateChoices::fromASN1Object-asnObj(1),",
       false},
  };
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

// --- Signer records ---

TEST(RecordSignerInfo, OptionalAttributeSetsAndTheirTags) {
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    std::string written;  // hex; the input when empty
    int code = 0;         // not 0: the decode refuses the input so
    std::string refusal = "";
  };
  // One Attribute: an identifier followed by a SET holding kDataOid as its single value.
  const std::string attr = seq("06092a864886f70d010903" + element("31", kDataOid));
  // head is version, identifier and digest algorithm; tail is the signature algorithm and the
  // signature.
  const std::string head = kInt + kSid + kAlg;
  const std::string tail = kAlg + kOctets;
  // Anything after the signature is taken as unsignedAttrs, so an INTEGER there is refused with
  // code 21. A primitive [0] in the identifier place is taken as a key identifier.
  const Case cases[] = {
      {"no attribute sets", seq(head + tail), 0, ""},
      {"both sets, written A0 and A1 again", seq(head + element("a0", attr) + tail + element("a1", attr)),
       RSignerInfo::kSignedAttrs | RSignerInfo::kUnsignedAttrs, ""},
      {"only unsigned", seq(head + tail + element("a1", attr)), RSignerInfo::kUnsignedAttrs, ""},
      {"another component after the signature", seq(head + tail + kInt), 0, "", 21,
       "RSignerInfo::fromASN1Object-asnSeq(21),unsignedAttrs component is not [1]."},
      {"primitive [0] key identifier kept primitive", seq(kInt + "800401020304" + kAlg + tail), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSignerInfo info(bs(c.input));
    ASSERT_EQ(info.getError(), c.code) << chain(info.getErrorMessage());
    if (c.code != 0) {
      EXPECT_EQ(chain(info.getErrorMessage()), c.refusal);
      continue;
    }
    EXPECT_EQ(info.getBitMask(), c.bits);
    EXPECT_EQ(hex(info.toASN1Object()), c.written.empty() ? c.input : c.written);
  }
  RSignerInfo primitive(bs(cases[4].input));
  EXPECT_EQ(primitive.getSid().getBitMask(), RSignerIdentifier::kSubjectKeyIdentifier);
  // The primitive key identifier is handed out as its bare octets.
  EXPECT_EQ(hex(primitive.getSid().getSubjectKeyIdentifier()), "01020304");
  // A counter-signature added to a decoded SignerInfo goes out under A1.
  RSignerInfo signer(bs(cases[0].input));
  RAttributes unsignedAttrs;
  ASSERT_EQ(unsignedAttrs.add(bs(attr)), 0);
  ASSERT_EQ(signer.setUnsignedAttrs(unsignedAttrs), 0);
  EXPECT_EQ(hex(signer.toASN1Object()), seq(head + tail + element("a1", attr)));
}

TEST(RecordSignerIdentifier, BothAlternativesAndTheLastSetWins) {
  RIssuerAndSerialNumber issuer(bs(kSid));
  RSignerIdentifier sid;
  // With no alternative chosen, encoding gives empty octets and code 3.
  EXPECT_EQ(hex(sid.toASN1Object()), "");
  EXPECT_EQ(sid.getError(), 3);
  EXPECT_EQ(chain(sid.getErrorMessage()), "RSignerIdentifier::toASN1Object-m_ucBitMask(3),Any component is not chosen.");
  ASSERT_EQ(sid.setIssuerAndSerialNumber(issuer), 0);
  EXPECT_EQ(hex(sid.toASN1Object()), kSid);
  // Setting the key identifier replaces the issuer and serial; the mask shows only the last
  // alternative set.
  ASSERT_EQ(sid.setSubjectKeyIdentifier(bs("0a0b0c")), 0);
  EXPECT_EQ(sid.getBitMask(), RSignerIdentifier::kSubjectKeyIdentifier);
  // Written inside a constructed [0]; read back in that form and the other.
  EXPECT_EQ(hex(sid.toASN1Object()), "a0050403" "0a0b0c");
  // a0 05 wraps an OCTET STRING of three octets in a constructed [0]; 80 03 is the primitive form.
  // Each form decodes to the same identifier and is written back in the form it was read in.
  for (const std::string& form : {std::string("a00504030a0b0c"), std::string("80030a0b0c")}) {
    SCOPED_TRACE(form);
    RSignerIdentifier back(bs(form));
    ASSERT_EQ(back.getError(), 0) << chain(back.getErrorMessage());
    EXPECT_EQ(back.getBitMask(), RSignerIdentifier::kSubjectKeyIdentifier);
    EXPECT_EQ(hex(back.getSubjectKeyIdentifier()), "0a0b0c");
    EXPECT_EQ(hex(back.toASN1Object()), form);
  }
}

TEST(RecordSigningCertificate, ListsHashesAndSerials) {
  // An ESSCertID with an IssuerSerial holding an issuer UID.
  RGeneralNames names(bs(seq("820568656c6c6f")));  // dNSName "hello"
  ASSERT_EQ(names.getError(), 0);
  RIssuerSerial serial;
  ASSERT_EQ(serial.setIssuer(names), 0);
  // The serial is written as 0203008001: a 00 octet goes before 80, whose top bit is set, and the
  // getter hands the value out without it.
  ASSERT_EQ(serial.setSerialNumber(bs("8001")), 0);
  // The issuer UID is written as a BIT STRING with a leading 00 unused-bits octet.
  ASSERT_EQ(serial.setIssuerUID(bs("ff")), 0);
  const std::string serialDer = seq(seq("820568656c6c6f") + "0203008001" + "030200ff");
  EXPECT_EQ(hex(serial.toASN1Object()), serialDer);
  EXPECT_EQ(hex(serial.getSerialNumber()), "8001");
  EXPECT_EQ(serial.getError(), 0);
  // A negative serial decodes, but the getter hands out the octets after ff, sets code 1 and
  // leaves the trace.
  RIssuerSerial negative(bs(seq(seq("820568656c6c6f") + "0202ff01")));
  ASSERT_EQ(negative.getError(), 0);
  // Mask 0 means no issuer UID was read.
  EXPECT_EQ(negative.getBitMask(), 0);
  EXPECT_EQ(hex(negative.getSerialNumber()), "01");  // without its sign octet
  EXPECT_EQ(negative.getError(), 1);
  EXPECT_EQ(chain(negative.getErrorMessage()), "RIssuerSerial::getSerialNumber-m_serialNumber(1),SerialNumber is negative.");
  RIssuerSerial withUid(bs(serialDer));
  EXPECT_EQ(withUid.getBitMask(), RIssuerSerial::kIssuerUID);
  EXPECT_EQ(hex(withUid.getIssuerUID()), "ff");

  RESSCertID id;
  ASSERT_EQ(id.setCertHash(bs("00112233")), 0);
  ASSERT_EQ(id.setIssuerSerial(serial), 0);
  const std::string idDer = seq("040400112233" + serialDer);
  EXPECT_EQ(hex(id.toASN1Object()), idDer);
  RSigningCertificate signing;
  ASSERT_EQ(signing.addCerts(id), 0);
  EXPECT_EQ(signing.getBitMask(), 0);
  // The certificate ids are written as a SEQUENCE OF inside the outer SEQUENCE, hence two seq()
  // around the one id.
  EXPECT_EQ(hex(signing.toASN1Object()), seq(seq(idDer)));
  EXPECT_EQ(hex(signing.getCerts()), seq(idDer));
  RPolicyInformation policy(bs(seq("06032a0304")));
  // Adding a policy sets kPolicies and appends a SEQUENCE OF PolicyInformation after the
  // certificate ids.
  ASSERT_EQ(signing.addPolicy(policy), 0);
  EXPECT_EQ(signing.getBitMask(), RSigningCertificate::kPolicies);
  EXPECT_EQ(hex(signing.getPolicyInformation(0)), seq("06032a0304"));
  EXPECT_EQ(hex(signing.toASN1Object()), seq(seq(idDer) + seq(seq("06032a0304"))));
  // Out of range: empty octets, and the record says so as well as the list.
  EXPECT_EQ(hex(signing.getESSCertID(1)), "");
  EXPECT_EQ(signing.getError(), 1);
  EXPECT_TRUE(traceBegins(signing, "RSigningCertificate::getESSCertID-m_essCertID(1),"));
  // A negative index is out of range as well and gives the same empty result and code.
  EXPECT_EQ(hex(signing.getPolicyInformation(-1)), "");
  EXPECT_EQ(signing.getError(), 1);
  // A successful get resets the record's code to 0, so the code only reflects the last call.
  EXPECT_EQ(hex(signing.getESSCertID(0)), idDer);
  EXPECT_EQ(signing.getError(), 0);

  // Decoding: a second component that is not a SEQUENCE is refused.
  struct Case {
    const char* name;
    std::string input;
    unsigned char bits;
    int code = 0;
    std::string refusal = "";
  };
  // A second component that is a SEQUENCE is read as policies; an OCTET STRING there gives code 8.
  const Case cases[] = {
      {"certs alone", seq(seq(idDer)), 0},
      {"an OCTET STRING after the certs", seq(seq(idDer) + kOctets), 0, 8,
       "RSigningCertificate::fromASN1Object-asnSeq(8),policies component is not ASN1_TAG_SEQUENCE."},
      {"policies", seq(seq(idDer) + seq(seq("06032a0304"))), RSigningCertificate::kPolicies},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RSigningCertificate back(bs(c.input));
    ASSERT_EQ(back.getError(), c.code) << chain(back.getErrorMessage());
    if (c.code != 0) {
      EXPECT_EQ(chain(back.getErrorMessage()), c.refusal);
      continue;
    }
    EXPECT_EQ(back.getBitMask(), c.bits);
    EXPECT_EQ(back.getESSCertIDCount(), 1);
  }
  // An ESSCertID with only its hash decodes with mask 0, so no IssuerSerial is held.
  RESSCertID hashOnly(bs(seq("040400112233")));
  EXPECT_EQ(hashOnly.getError(), 0);
  EXPECT_EQ(hashOnly.getBitMask(), 0);
}

TEST(RecordSignedDataMalformed, SignerRecords) {
  const std::string head = kInt + kSid + kAlg;
  const std::string names = seq("820568656c6c6f");
  // SignerInfo codes rise with each step: 2 fewer than five components, 5 version, 7 identifier
  // (code 4 inside), 10 digest, 15 signature algorithm, 18 signature. An INTEGER in fourth place
  // is not a [0] attribute set, so it is checked as the signature algorithm. The identifier
  // refuses an INTEGER or a [1] with code 4, and an incomplete element with 1.
  const MalformedCase cases[] = {
      {"signer info of four", maker<RSignerInfo>(), seq(kInt + kSid + kAlg + kAlg), 2,
       "RSignerInfo::fromASN1Object-asnSeq(2),At least 5 components are required.", true},
      {"signer version", maker<RSignerInfo>(), seq(kOctets + kSid + kAlg + kAlg + kOctets), 5,
       "RSignerInfo::fromASN1Object-asnSeq(5),version component is not ASN1_TAG_INTEGER.", true},
      {"signer identifier an INTEGER", maker<RSignerInfo>(), seq(kInt + kInt + kAlg + kAlg + kOctets), 7,
       "RSignerInfo::fromASN1Object-m_sid(7),RSignerIdentifier::fromASN1Object-asnObj(4),Unknown component is "
       "chosen.",
       true},
      {"digest algorithm", maker<RSignerInfo>(), seq(kInt + kSid + kInt + kAlg + kOctets), 10,
       "RSignerInfo::fromASN1Object-asnSeq(10),digestAlgorithm component is not ASN1_TAG_SEQUENCE.", true},
      {"fourth an INTEGER", maker<RSignerInfo>(), seq(head + kInt + kOctets), 15,
       "RSignerInfo::fromASN1Object-asnSeq(15),signatureAlgorithm component is not ASN1_TAG_SEQUENCE.", true},
      {"signature a BIT STRING", maker<RSignerInfo>(), seq(head + kAlg + "03020000"), 18,
       "RSignerInfo::fromASN1Object-asnSeq(18),signature component is not ASN1_TAG_OCTETSTRING.", true},
      {"identifier an INTEGER", maker<RSignerIdentifier>(), kInt, 4,
       "RSignerIdentifier::fromASN1Object-asnObj(4),Unknown component is chosen.", true},
      {"identifier tagged 1", maker<RSignerIdentifier>(), "81020102", 4,
       "RSignerIdentifier::fromASN1Object-asnObj(4),Unknown component is chosen.", true},
      {"identifier not an element", maker<RSignerIdentifier>(), "3005", 1,
       "RSignerIdentifier::fromASN1Object-asnObj(1),", false},
      {"signer infos not a SET", maker<RSignerInfos>(), seq(""), 1, "RSignerInfos::fromASN1Object-m_SET(1),", false},
      {"signing certificate empty", maker<RSigningCertificate>(), seq(""), 2,
       "RSigningCertificate::fromASN1Object-asnSeq(2),At least 1 components are required.", true},
      {"certs an OCTET STRING", maker<RSigningCertificate>(), seq(kOctets), 5,
       "RSigningCertificate::fromASN1Object-asnSeq(5),certs component is not ASN1_TAG_SEQUENCE.", true},
      {"cert id empty", maker<RESSCertID>(), seq(""), 2,
       "RESSCertID::fromASN1Object-nCount(2),At least 1 component is required.", true},
      {"cert hash a BIT STRING", maker<RESSCertID>(), seq("03020000"), 5,
       "RESSCertID::fromASN1Object-asnSeq(5),certHash component is not ASN1_TAG_OCTETSTRING.", true},
      {"issuer serial of one", maker<RIssuerSerial>(), seq(names), 2,
       "RIssuerSerial::fromASN1Object-nCount(2),At least 2 component is required.", true},
      {"issuer an INTEGER", maker<RIssuerSerial>(), seq(kInt + kInt), 5,
       "RIssuerSerial::fromASN1Object-asnSeq(5),issuer is not ASN1_TAG_SEQUENCE.", true},
      {"serial an OCTET STRING", maker<RIssuerSerial>(), seq(names + kOctets), 8,
       "RIssuerSerial::fromASN1Object-asnSeq(8),serialNumber is not ASN1_TAG_INTEGER.", true},
  };
  // The SigningCertificate, ESSCertID and IssuerSerial rows use the same scheme: 2 for too few
  // components, then 5 and 8 for the first and second component.
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

}  // namespace
