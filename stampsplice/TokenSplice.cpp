// The time-stamp token as an unsigned attribute of the first signer. The
// signature is decoded into a tree, only the first signer's unsigned
// attributes are replaced, and only the elements above them are rebuilt:
// signed attributes, certificates and content keep their bytes, so a
// signature over BER input still verifies afterwards.
#include "TokenSplice.h"

#include <algorithm>
#include <climits>

#include "Stampsplice.h"

namespace stampsplice {

namespace {

using asn1rt::ByteView;
using asn1rt::Element;

// id-aa-timeStampToken, 1.2.840.113549.1.9.16.2.14, contents octets.
constexpr uint8_t kIdAaTimeStampToken[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01,
                                           0x09, 0x10, 0x02, 0x0E};
constexpr uint8_t kOidIdentifier = 0x06;
constexpr uint8_t kSequenceIdentifier = 0x30;
constexpr uint8_t kSetIdentifier = 0x31;

std::vector<Element>::iterator FindTimeStampAttr(std::vector<Element>& attributes) {
  return std::find_if(attributes.begin(), attributes.end(), [](const Element& attribute) {
    return asn1rt::OidIs(attribute.children[0], {kIdAaTimeStampToken, sizeof kIdAaTimeStampToken});
  });
}

// Attribute ::= SEQUENCE { attrType, attrValues SET OF } with the token as
// its one value, bytes as given.
std::vector<uint8_t> TimeStampAttributeBytes(ByteView token) {
  std::vector<uint8_t> oid;
  asn1rt::AppendHeader(oid, kOidIdentifier, sizeof kIdAaTimeStampToken);
  oid.insert(oid.end(), kIdAaTimeStampToken, kIdAaTimeStampToken + sizeof kIdAaTimeStampToken);
  std::vector<uint8_t> values;
  asn1rt::AppendHeader(values, kSetIdentifier, token.size);
  std::vector<uint8_t> attribute;
  asn1rt::AppendHeader(attribute, kSequenceIdentifier, oid.size() + values.size() + token.size);
  attribute.insert(attribute.end(), oid.begin(), oid.end());
  attribute.insert(attribute.end(), values.begin(), values.end());
  attribute.insert(attribute.end(), token.data, token.data + token.size);
  return attribute;
}

// In front of the first attribute that sorts after it: DER order when the
// others were in it, and whatever order they had is kept, so taking the
// attribute out again restores the others exactly.
void InsertInDerOrder(std::vector<Element>& attributes, Element attribute, ByteView encoding) {
  const auto position = std::find_if(attributes.begin(), attributes.end(), [&](const Element& other) {
    return asn1rt::DerSetOrderBefore(encoding, other.whole);
  });
  attributes.insert(position, std::move(attribute));
}

int DecodeSignedData(bool wrapped, ByteView input, asn1rt::SignedDataTree& tree) {
  if (tree.Decode(input, wrapped) != asn1rt::CmsStatus::kOk) return VXT_ERR_DECODE;
  // Without a signer there is nothing a token could belong to.
  if (tree.SignerCount() == 0) return VXT_ERR_DECODE;
  return VXT_OK;
}

int EncodeSignedData(const asn1rt::SignedDataTree& tree, std::vector<uint8_t>& out) {
  // The caller receives the length as an int.
  if (tree.EncodedSize() > static_cast<size_t>(INT_MAX)) return VXT_ERR_ENCODE;
  out = tree.Encode();
  return VXT_OK;
}

}  // namespace

int InsertToken(bool wrapped, ByteView signedData, ByteView token, std::vector<uint8_t>& out) {
  asn1rt::SignedDataTree tree;
  if (int code = DecodeSignedData(wrapped, signedData, tree)) return code;
  std::vector<Element> attributes = tree.UnsignedAttributes(0);
  if (FindTimeStampAttr(attributes) != attributes.end()) return VXT_ERR_TOKEN_ATTRIBUTE;
  if (!asn1rt::IsDer(token)) return VXT_ERR_TOKEN_ATTRIBUTE;

  const std::vector<uint8_t> attributeBytes = TimeStampAttributeBytes(token);
  Element attribute;
  if (asn1rt::Decode(asn1rt::View(attributeBytes), attribute) != asn1rt::DecodeStatus::kOk)
    return VXT_ERR_TOKEN_ATTRIBUTE;
  InsertInDerOrder(attributes, std::move(attribute), asn1rt::View(attributeBytes));
  tree.SetUnsignedAttributes(0, std::move(attributes));
  return EncodeSignedData(tree, out);
}

int TakeToken(bool wrapped, ByteView signedData, std::vector<uint8_t>& outSignedData,
              std::vector<uint8_t>& outToken) {
  asn1rt::SignedDataTree tree;
  if (int code = DecodeSignedData(wrapped, signedData, tree)) return code;
  std::vector<Element> attributes = tree.UnsignedAttributes(0);
  const auto found = FindTimeStampAttr(attributes);
  if (found == attributes.end()) return VXT_ERR_NO_TOKEN;
  Element& values = found->children[1];
  if (values.children.empty()) return VXT_ERR_NO_TOKEN;
  const ByteView token = values.children.front().whole;

  std::vector<uint8_t> tokenCopy(token.data, token.data + token.size);
  Element shortened = std::move(*found);
  attributes.erase(found);
  if (shortened.children[1].children.size() > 1) {
    // Tokens of several TSAs in one attribute: the first goes to the caller,
    // the others stay in the signature rather than being lost with it. The
    // shorter attribute takes its place in DER order again.
    Element& rest = shortened.children[1];
    rest.children.erase(rest.children.begin());
    rest.changed = true;
    shortened.changed = true;
    const std::vector<uint8_t> encoding = asn1rt::Encode(shortened);
    InsertInDerOrder(attributes, std::move(shortened), asn1rt::View(encoding));
  }
  tree.SetUnsignedAttributes(0, std::move(attributes));
  if (int code = EncodeSignedData(tree, outSignedData)) return code;
  outToken = std::move(tokenCopy);
  return VXT_OK;
}

}  // namespace stampsplice
