// asn1rt: the ASN.1 run time under the time-stamp splice library. BER comes
// in, a tree of elements that remember the bytes they were read from comes
// out, and the encoder rewrites only what the caller changed.
//
// - Decode() takes exactly one BER element (definite or indefinite lengths,
//   constructed strings, any tag) and builds the whole tree. Nesting deeper
//   than kMaxDepth, lengths past the input and trailing bytes are refused.
//   The tree points into the input, which must outlive it.
// - Encode() copies an element that is not marked changed byte for byte. A
//   changed element keeps its identifier octets, and its indefinite form if
//   it had one; otherwise it gets a new minimal definite length. Whoever
//   changes an element marks it and every element above it.
// - IsDer() tells whether bytes are exactly one element in DER as far as that
//   shows without the type: definite minimal lengths, primitive strings, and
//   canonical universal BOOLEAN, INTEGER and NULL contents.
// - SignedDataTree checks that a tree has the shape of a CMS SignedData (RFC
//   5652; PKCS #7 content of any type allowed), bare or in its ContentInfo,
//   and replaces the unsigned attributes of one signer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace asn1rt {

struct ByteView {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

bool operator==(ByteView a, ByteView b);
inline ByteView View(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

enum TagClass : uint8_t { kUniversal = 0, kApplication = 1, kContextSpecific = 2, kPrivate = 3 };

// Universal tag numbers the run time itself looks at.
enum UniversalTag : uint32_t {
  kTagBoolean = 1,
  kTagInteger = 2,
  kTagBitString = 3,
  kTagOctetString = 4,
  kTagNull = 5,
  kTagObjectIdentifier = 6,
  kTagSequence = 16,
  kTagSet = 17,
};

struct Element {
  TagClass tagClass = kUniversal;
  bool constructed = false;
  bool indefinite = false;
  bool changed = false;
  uint32_t tagNumber = 0;
  uint8_t identifierSize = 0;  // octets of the tag
  uint8_t headerSize = 0;      // octets of the tag and the length
  ByteView whole;              // as read, end-of-contents octets included
  std::vector<Element> children;

  bool Is(TagClass cls, uint32_t number) const { return tagClass == cls && tagNumber == number; }
  // The contents octets; for an indefinite length without the end-of-contents.
  ByteView Contents() const;
};

// Deep enough for certificates and tokens nested inside a SignedData.
constexpr unsigned kMaxDepth = 64;

enum class DecodeStatus {
  kOk,
  kTruncated,      // a tag, length or contents runs past the bytes given
  kBadIdentifier,  // tag number overflowing 32 bits, not minimal, or the reserved tag 0
  kBadLength,      // the reserved length octet 0xFF, or a length overflowing size_t
  kBadForm,        // indefinite primitive, or a universal type in the wrong form
  kTooDeep,
  kTrailingData,   // bytes left after the one element
};

DecodeStatus Decode(ByteView input, Element& out);
size_t EncodedSize(const Element& element);
std::vector<uint8_t> Encode(const Element& element);
bool IsDer(ByteView input);

// Appends an identifier octet and a minimal definite length.
void AppendHeader(std::vector<uint8_t>& out, uint8_t identifier, size_t length);

// Whether `a` comes before `b` among the members of a DER SET OF.
bool DerSetOrderBefore(ByteView a, ByteView b);

// Whether `element` is an OBJECT IDENTIFIER with these contents octets.
bool OidIs(const Element& element, ByteView contents);

enum class CmsStatus {
  kOk,
  kNotBer,
  kNotContentInfo,
  kNotSignedDataContent,  // a ContentInfo, but not of id-signedData or without content
  kNotSignedData,
};

class SignedDataTree {
 public:
  // A bare SignedData, or with `wrapped` a ContentInfo carrying one.
  CmsStatus Decode(ByteView input, bool wrapped);

  size_t SignerCount() const;
  // The Attribute elements of the signer's unsignedAttrs; empty when absent.
  const std::vector<Element>& UnsignedAttributes(size_t signer) const;
  // An empty list drops the field; the elements above are marked changed.
  void SetUnsignedAttributes(size_t signer, std::vector<Element> attributes);

  size_t EncodedSize() const { return asn1rt::EncodedSize(root_); }
  std::vector<uint8_t> Encode() const { return asn1rt::Encode(root_); }

 private:
  Element& SignedData();
  const Element& SignedData() const;
  Element& SignerInfo(size_t signer);
  const Element& SignerInfo(size_t signer) const;

  Element root_;
  bool wrapped_ = false;
};

}  // namespace asn1rt
