// The CMS shapes the run time accepts, and the rewrite of one signer's
// unsigned attributes, on small hand-built SignedData values.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Asn1rt.h"
#include "TestSupport.h"

namespace {

using asn1rt::CmsStatus;
using asn1rt::Element;
using asn1rt::SignedDataTree;
using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::ToHex;

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Joins the parts before writing the header, so that AppendHeader gets the length of the whole
// contents. For example, Tlv(0x30, {kOidSha256}) gives a header for 11 content bytes, followed by
// those 11 bytes.
Bytes Tlv(uint8_t identifier, std::initializer_list<Bytes> parts) {
  const Bytes contents = Join(parts);
  Bytes out;
  asn1rt::AppendHeader(out, identifier, contents.size());
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

// Builds the BER indefinite-length form: the identifier, the length octet 0x80, the joined parts,
// and then the two zero end-of-contents octets. No length is counted, so the parts may themselves
// be definite or indefinite.
Bytes Indefinite(uint8_t identifier, std::initializer_list<Bytes> parts) {
  return Join({Bytes{identifier, 0x80}, Join(parts), Bytes{0, 0}});
}

// Each constant is a whole encoded element with its header, so it can be passed as a part to Tlv,
// Signer or SignedData unchanged.
const Bytes kOidSha256 = FromHex("06 09 60 86 48 01 65 03 04 02 01");
const Bytes kOidRsa = FromHex("06 09 2A 86 48 86 F7 0D 01 01 01");
const Bytes kOidData = FromHex("06 09 2A 86 48 86 F7 0D 01 07 01");
const Bytes kOidSignedData = FromHex("06 09 2A 86 48 86 F7 0D 01 07 02");
const Bytes kVersion = FromHex("02 01 01");
// The signer identifier in its primitive [0] form. The "issuer and serial number" case replaces it
// with a SEQUENCE.
const Bytes kSki = FromHex("80 02 AB CD");
const Bytes kSignature = FromHex("04 03 01 02 03");
const Bytes kSha256 = Tlv(0x30, {kOidSha256});
const Bytes kRsa = Tlv(0x30, {kOidRsa});
// An attribute is a SEQUENCE of an OID and a SET of values. kOtherAttribute's SET is empty and is
// still accepted, while an attribute with no SET at all is refused in the refusal test.
const Bytes kAttribute = Tlv(0x30, {FromHex("06 03 2A 03 04"), Tlv(0x31, {FromHex("04 01 5A")})});
const Bytes kOtherAttribute = Tlv(0x30, {FromHex("06 03 2A 03 05"), Tlv(0x31, {})});

// Builds a signer with version, identifier, digest algorithm, signature algorithm and signature.
// The tail is appended inside the same SEQUENCE, which is how the tests add a [1] attribute field
// or a field the decoder must reject.
Bytes Signer(std::initializer_list<Bytes> tail = {}) {
  return Tlv(0x30, {kVersion, kSki, kSha256, kRsa, kSignature, Join(tail)});
}

// Builds version, a digestAlgorithms SET, the encapsulated content, then `middle` and the
// signerInfos SET. An empty `middle` leaves out the certificate and CRL fields. The default encap
// holds only a content type and no content.
Bytes SignedData(std::initializer_list<Bytes> signers, const Bytes& encap = Tlv(0x30, {kOidData}),
                 const Bytes& middle = {}) {
  return Tlv(0x30, {kVersion, Tlv(0x31, {kSha256}), encap, middle, Tlv(0x31, signers)});
}

// Puts the content under an explicit [0] after the type. Passing another type builds a ContentInfo
// that is not for SignedData.
Bytes ContentInfo(const Bytes& content, const Bytes& type = kOidSignedData) {
  return Tlv(0x30, {type, Tlv(0xA0, {content})});
}

// The view points into b's storage, so b must outlive every use of the view.
asn1rt::ByteView ViewOf(const Bytes& b) { return {b.data(), b.size()}; }

// Uses a fresh tree for each call, so no earlier decode can affect the status.
CmsStatus DecodeStatus(const Bytes& input, bool wrapped) {
  SignedDataTree tree;
  return tree.Decode(ViewOf(input), wrapped);
}

// For each accepted shape, checks the signer count and that Encode, with nothing changed, gives
// the input back byte for byte, indefinite lengths included.
TEST(Asn1rtSignedData, AcceptsTheShapesOfSignedData) {
  struct Case {
    const char* name;
    Bytes input;
    bool wrapped;
    size_t signers;
  };
  // Holds an empty issuer SEQUENCE and a one-byte INTEGER serial.
  const Bytes issuerSerial = Tlv(0x30, {Tlv(0x30, {}), FromHex("02 01 07")});
  const Case cases[] = {
      {"bare", SignedData({Signer()}), false, 1},
      {"in its ContentInfo", ContentInfo(SignedData({Signer()})), true, 1},
      {"two signers", SignedData({Signer(), Signer()}), false, 2},
      {"no signer", SignedData({}), false, 0},
      {"certificates and CRLs",
       SignedData({Signer()}, Tlv(0x30, {kOidData}),
                  Join({Tlv(0xA0, {Tlv(0x30, {}), Tlv(0xA1, {})}), Tlv(0xA1, {Tlv(0x30, {})})})),
       false, 1},
      {"encapsulated OCTET STRING", SignedData({Signer()}, Tlv(0x30, {kOidData, Tlv(0xA0, {FromHex("04 01 41")})})),
       false, 1},
      {"PKCS #7 content of another type",
       SignedData({Signer()}, Tlv(0x30, {kOidData, Tlv(0xA0, {Tlv(0x30, {})})})), false, 1},
      {"issuer and serial number",
       SignedData({Tlv(0x30, {kVersion, issuerSerial, kSha256, kRsa, kSignature})}), false, 1},
      {"signed and unsigned attributes",
       SignedData({Tlv(0x30, {kVersion, kSki, kSha256, Tlv(0xA0, {kAttribute}), kRsa, kSignature,
                              Tlv(0xA1, {kAttribute, kOtherAttribute})})}),
       false, 1},
      {"BER throughout",
       Indefinite(0x30, {kOidSignedData,
                         Indefinite(0xA0, {Indefinite(0x30, {kVersion, Tlv(0x31, {kSha256}),
                                                             Indefinite(0x30, {kOidData, Indefinite(0xA0, {Indefinite(0x24, {FromHex("04 01 41")})})}),
                                                             Indefinite(0x31, {Signer()})})})}),
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignedDataTree tree;
    // ASSERT returns from the whole test, so cases after a failed decode are not run.
    ASSERT_EQ(tree.Decode(ViewOf(c.input), c.wrapped), CmsStatus::kOk);
    EXPECT_EQ(tree.SignerCount(), c.signers);
    // Compares as hex, so a failure message shows which bytes differ.
    EXPECT_EQ(ToHex(tree.Encode()), ToHex(c.input));
  }
}

TEST(Asn1rtSignedData, RefusesWhatIsNotSignedData) {
  struct Case {
    const char* name;
    Bytes input;
    bool wrapped;
    CmsStatus status;
  };
  // The same SignedData is read once in the wrong wrapping each way, to tell kNotContentInfo apart
  // from kNotSignedData.
  const Bytes sd = SignedData({Signer()});
  // The first case announces five content bytes but supplies two, so it fails before any CMS
  // check. Faults in the outer ContentInfo give kNotContentInfo or kNotSignedDataContent, and any
  // fault inside the SignedData gives kNotSignedData.
  const Case cases[] = {
      {"not BER", FromHex("30 05 02 01"), false, CmsStatus::kNotBer},
      {"ContentInfo of id-data", ContentInfo(Tlv(0x04, {}), kOidData), true, CmsStatus::kNotSignedDataContent},
      {"ContentInfo without content", Tlv(0x30, {kOidSignedData}), true, CmsStatus::kNotSignedDataContent},
      {"ContentInfo with implicit content", Tlv(0x30, {kOidSignedData, Tlv(0x80, {})}), true,
       CmsStatus::kNotContentInfo},
      {"ContentInfo with a third member", Tlv(0x30, {kOidSignedData, Tlv(0xA0, {sd}), kVersion}), true,
       CmsStatus::kNotContentInfo},
      {"bare SignedData read as ContentInfo", sd, true, CmsStatus::kNotContentInfo},
      {"ContentInfo read as bare SignedData", ContentInfo(sd), false, CmsStatus::kNotSignedData},
      {"signerInfos missing", Tlv(0x30, {kVersion, Tlv(0x31, {kSha256}), Tlv(0x30, {kOidData})}), false,
       CmsStatus::kNotSignedData},
      {"member after signerInfos", Tlv(0x30, {kVersion, Tlv(0x31, {kSha256}), Tlv(0x30, {kOidData}), Tlv(0x31, {}), kVersion}),
       false, CmsStatus::kNotSignedData},
      {"digest algorithm without OID", Tlv(0x30, {kVersion, Tlv(0x31, {Tlv(0x30, {kVersion})}), Tlv(0x30, {kOidData}), Tlv(0x31, {})}),
       false, CmsStatus::kNotSignedData},
      {"certificate that is an INTEGER", SignedData({Signer()}, Tlv(0x30, {kOidData}), Tlv(0xA0, {kVersion})), false,
       CmsStatus::kNotSignedData},
      {"content in [1]", SignedData({Signer()}, Tlv(0x30, {kOidData, Tlv(0xA1, {FromHex("04 00")})})), false,
       CmsStatus::kNotSignedData},
      {"signer without signature", SignedData({Tlv(0x30, {kVersion, kSki, kSha256, kRsa})}), false,
       CmsStatus::kNotSignedData},
      {"signer with a [2] field", SignedData({Signer({Tlv(0xA2, {})})}), false, CmsStatus::kNotSignedData},
      {"unsigned attribute not a SEQUENCE", SignedData({Signer({Tlv(0xA1, {kVersion})})}), false,
       CmsStatus::kNotSignedData},
      {"attribute without values", SignedData({Signer({Tlv(0xA1, {Tlv(0x30, {FromHex("06 01 2A")})})})}), false,
       CmsStatus::kNotSignedData},
      {"OID ending in a continued arc", SignedData({Signer({Tlv(0xA1, {Tlv(0x30, {FromHex("06 01 81"), Tlv(0x31, {})})})})}),
       false, CmsStatus::kNotSignedData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeStatus(c.input, c.wrapped), c.status);
  }
}

TEST(Asn1rtSignedData, RewritesTheUnsignedAttributesOfOneSigner) {
  // Signer 0 has no unsigned attributes and signer 1 has one, so one call can both add a field and
  // copy from the other signer.
  const Bytes before = ContentInfo(SignedData({Signer(), Signer({Tlv(0xA1, {kAttribute})})}));
  SignedDataTree tree;
  ASSERT_EQ(tree.Decode(ViewOf(before), true), CmsStatus::kOk);
  EXPECT_TRUE(tree.UnsignedAttributes(0).empty());
  ASSERT_EQ(tree.UnsignedAttributes(1).size(), 1u);

  // Added where there were none; the other signer keeps its attribute.
  tree.SetUnsignedAttributes(0, tree.UnsignedAttributes(1));
  const Bytes added = ContentInfo(SignedData({Signer({Tlv(0xA1, {kAttribute})}), Signer({Tlv(0xA1, {kAttribute})})}));
  EXPECT_EQ(ToHex(tree.Encode()), ToHex(added));
  // EncodedSize must agree with the length Encode actually produced after the change.
  EXPECT_EQ(tree.EncodedSize(), added.size());

  // Replaced in a field that is there.
  SignedDataTree second;
  ASSERT_EQ(second.Decode(ViewOf(added), true), CmsStatus::kOk);
  // The copy is changed and then set back. The decoded tree's own attributes are not touched until
  // SetUnsignedAttributes.
  std::vector<Element> two = second.UnsignedAttributes(1);
  Element other;
  ASSERT_EQ(asn1rt::Decode(ViewOf(kOtherAttribute), other), asn1rt::DecodeStatus::kOk);
  two.push_back(other);
  second.SetUnsignedAttributes(1, two);
  EXPECT_EQ(ToHex(second.Encode()),
            ToHex(ContentInfo(SignedData({Signer({Tlv(0xA1, {kAttribute})}), Signer({Tlv(0xA1, {kAttribute, kOtherAttribute})})}))));

  // Emptied: the field goes, and the bytes are those before.
  tree.SetUnsignedAttributes(0, {});
  // Signer 1 was never changed in `tree`, so removing signer 0's field must give exactly the
  // original bytes.
  EXPECT_EQ(ToHex(tree.Encode()), ToHex(before));
}

TEST(Asn1rtSignedData, KeepsIndefiniteLengthsAboveTheChange) {
  // Both the signer and its signature are indefinite, the signature being a constructed OCTET
  // STRING (0x24) around kSignature.
  const Bytes signer = Indefinite(0x30, {kVersion, kSki, kSha256, kRsa, Indefinite(0x24, {kSignature})});
  const Bytes before = Indefinite(
      0x30, {kOidSignedData,
             Indefinite(0xA0, {Indefinite(0x30, {kVersion, Tlv(0x31, {kSha256}), Tlv(0x30, {kOidData}),
                                                 Indefinite(0x31, {signer})})})});
  SignedDataTree tree;
  ASSERT_EQ(tree.Decode(ViewOf(before), true), CmsStatus::kOk);
  Element attribute;
  ASSERT_EQ(asn1rt::Decode(ViewOf(kAttribute), attribute), asn1rt::DecodeStatus::kOk);
  // Every ancestor of signer 0 must keep its indefinite length. The new [1] field is definite and
  // is placed after the signature.
  tree.SetUnsignedAttributes(0, {attribute});
  const Bytes after = Indefinite(
      0x30, {kOidSignedData,
             Indefinite(0xA0, {Indefinite(0x30, {kVersion, Tlv(0x31, {kSha256}), Tlv(0x30, {kOidData}),
                                                 Indefinite(0x31, {Indefinite(0x30, {kVersion, kSki, kSha256, kRsa,
                                                                                     Indefinite(0x24, {kSignature}),
                                                                                     Tlv(0xA1, {kAttribute})})})})})});
  EXPECT_EQ(ToHex(tree.Encode()), ToHex(after));
  // Removing the only attribute drops the [1] field, so the bytes return to `before`.
  tree.SetUnsignedAttributes(0, {});
  EXPECT_EQ(ToHex(tree.Encode()), ToHex(before));
}

}  // namespace
