// The CMS types the splice library decodes: ContentInfo and SignedData with
// its SignerInfos and attributes. Members the library never looks into
// (certificates, CRLs, content) are checked only for their outer tags.
#include "Asn1rt.h"

namespace asn1rt {

namespace {

// 1.2.840.113549.1.7.2
constexpr uint8_t kIdSignedData[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};

// The identifier of an unsignedAttrs field that was not there before.
constexpr uint8_t kUnsignedAttrsHeader[] = {0xA1, 0x00};

// Matches on class and number alone, so the element may be primitive or constructed.
bool IsUniversal(const Element& e, uint32_t tag) { return e.Is(kUniversal, tag); }

// The form is checked too. A primitive [0] or [1] is therefore never taken for signedAttrs,
// unsignedAttrs, certificates or crls.
bool IsContext(const Element& e, uint32_t tag, bool constructed) {
  return e.Is(kContextSpecific, tag) && e.constructed == constructed;
}

// Only the end of the contents is checked: there must be at least one octet, and the last must
// close a subidentifier with its high bit clear. For example, contents 2A 86 fail because 0x86
// still has its high bit set. Earlier octets and the form are not looked at.
bool IsOid(const Element& e) {
  if (!IsUniversal(e, kTagObjectIdentifier)) return false;
  const ByteView c = e.Contents();
  return c.size > 0 && !(c.data[c.size - 1] & 0x80);
}

// Any non-empty contents pass. Minimal encoding and the value are not checked.
bool IsInteger(const Element& e) { return IsUniversal(e, kTagInteger) && e.Contents().size > 0; }

// [0] EXPLICIT around exactly one element.
bool IsExplicitContent(const Element& e) { return IsContext(e, 0, true) && e.children.size() == 1; }

// An OID followed by at most one parameters element of any type, such as SEQUENCE { OID, NULL }.
bool IsAlgorithmIdentifier(const Element& e) {
  return IsUniversal(e, kTagSequence) && (e.children.size() == 1 || e.children.size() == 2) &&
         IsOid(e.children[0]);
}

// attrType and attrValues. The SET may be empty, and its values are not looked into.
bool IsAttribute(const Element& e) {
  return IsUniversal(e, kTagSequence) && e.children.size() == 2 && IsOid(e.children[0]) &&
         IsUniversal(e.children[1], kTagSet);
}

// An element with no children passes, so an empty [0] or [1] attribute field is accepted.
bool AllAttributes(const Element& e) {
  for (const Element& child : e.children) {
    if (!IsAttribute(child)) return false;
  }
  return true;
}

// Reads the members of a SEQUENCE in order, optional ones by their tag.
class Members {
 public:
  // Holds a reference to the children, so the Element must outlive this reader.
  explicit Members(const Element& sequence) : children_(sequence.children) {}
  // Returns null once every member has been read; each caller checks for it.
  const Element* Next() { return index_ < children_.size() ? &children_[index_++] : nullptr; }
  // Takes the next member only when it is a constructed context tag with this number. Otherwise
  // the index stays put for the following Next().
  const Element* NextIfContext(uint32_t tag) {
    if (index_ < children_.size() && IsContext(children_[index_], tag, true)) return &children_[index_++];
    return nullptr;
  }
  // Used last, to refuse members beyond the ones the type allows.
  bool AtEnd() const { return index_ == children_.size(); }

 private:
  const std::vector<Element>& children_;
  size_t index_ = 0;
};

bool IsSignerIdentifier(const Element& e) {
  // issuerAndSerialNumber, or [0] IMPLICIT SubjectKeyIdentifier (an OCTET
  // STRING, so BER lets it be constructed).
  if (IsUniversal(e, kTagSequence))
    return e.children.size() == 2 && IsUniversal(e.children[0], kTagSequence) && IsInteger(e.children[1]);
  return e.Is(kContextSpecific, 0);
}

// Walks the SignerInfo members in their fixed order: version, sid, digestAlgorithm, optional [0]
// signedAttrs, signatureAlgorithm, signature, optional [1] unsignedAttrs.
bool IsSignerInfo(const Element& e) {
  if (!IsUniversal(e, kTagSequence)) return false;
  Members m(e);
  const Element* version = m.Next();
  if (!version || !IsInteger(*version)) return false;
  const Element* sid = m.Next();
  if (!sid || !IsSignerIdentifier(*sid)) return false;
  const Element* digestAlgorithm = m.Next();
  if (!digestAlgorithm || !IsAlgorithmIdentifier(*digestAlgorithm)) return false;
  if (const Element* signedAttrs = m.NextIfContext(0)) {
    if (!AllAttributes(*signedAttrs)) return false;
  }
  const Element* signatureAlgorithm = m.Next();
  if (!signatureAlgorithm || !IsAlgorithmIdentifier(*signatureAlgorithm)) return false;
  const Element* signature = m.Next();
  if (!signature || !IsUniversal(*signature, kTagOctetString)) return false;
  // unsignedAttrs can only be the last member, which is what lets HasUnsignedAttrs look at
  // children.back() alone.
  if (const Element* unsignedAttrs = m.NextIfContext(1)) {
    if (!AllAttributes(*unsignedAttrs)) return false;
  }
  return m.AtEnd();
}

// eContentType, then optionally eContent as [0] EXPLICIT with one child. The content type itself
// is not checked.
bool IsEncapsulatedContentInfo(const Element& e) {
  if (!IsUniversal(e, kTagSequence) || e.children.empty() || e.children.size() > 2) return false;
  if (!IsOid(e.children[0])) return false;
  return e.children.size() == 1 || IsExplicitContent(e.children[1]);
}

bool IsCertificateChoice(const Element& e) {
  // certificate, or the [0]..[3] alternatives (old extended and attribute
  // certificates, other formats).
  return IsUniversal(e, kTagSequence) ||
         (e.tagClass == kContextSpecific && e.constructed && e.tagNumber <= 3);
}

// A CertificateList SEQUENCE, or the [1] other revocation format.
bool IsRevocationInfoChoice(const Element& e) {
  return IsUniversal(e, kTagSequence) || IsContext(e, 1, true);
}

bool IsSignedData(const Element& e) {
  if (!IsUniversal(e, kTagSequence)) return false;
  Members m(e);
  const Element* version = m.Next();
  if (!version || !IsInteger(*version)) return false;
  const Element* digestAlgorithms = m.Next();
  if (!digestAlgorithms || !IsUniversal(*digestAlgorithms, kTagSet)) return false;
  // An empty digestAlgorithms SET passes.
  for (const Element& algorithm : digestAlgorithms->children) {
    if (!IsAlgorithmIdentifier(algorithm)) return false;
  }
  const Element* encap = m.Next();
  if (!encap || !IsEncapsulatedContentInfo(*encap)) return false;
  if (const Element* certificates = m.NextIfContext(0)) {
    for (const Element& c : certificates->children) {
      if (!IsCertificateChoice(c)) return false;
    }
  }
  if (const Element* crls = m.NextIfContext(1)) {
    for (const Element& c : crls->children) {
      if (!IsRevocationInfoChoice(c)) return false;
    }
  }
  // signerInfos must be the last member. SignerInfo() and SignerCount() find it as
  // children.back().
  const Element* signerInfos = m.Next();
  if (!signerInfos || !IsUniversal(*signerInfos, kTagSet)) return false;
  // An empty SET passes; SignerCount() then returns 0.
  for (const Element& signerInfo : signerInfos->children) {
    if (!IsSignerInfo(signerInfo)) return false;
  }
  return m.AtEnd();
}

// Only valid on a SignerInfo that IsSignerInfo accepted. Such a SignerInfo has at least six
// children, with unsignedAttrs last when present.
bool HasUnsignedAttrs(const Element& signerInfo) {
  return IsContext(signerInfo.children.back(), 1, true);
}

}  // namespace

CmsStatus SignedDataTree::Decode(ByteView input, bool wrapped) {
  // Set before anything else, because SignedData() chooses its path from it.
  wrapped_ = wrapped;
  // root_ is replaced and points into `input` from here on, so `input` must outlive this tree.
  if (asn1rt::Decode(input, root_) != DecodeStatus::kOk) return CmsStatus::kNotBer;
  if (wrapped) {
    const Element& ci = root_;
    // Shape problems give kNotContentInfo. A well-formed ContentInfo of the wrong type gives
    // kNotSignedDataContent.
    if (!IsUniversal(ci, kTagSequence) || ci.children.empty() || ci.children.size() > 2 ||
        !IsOid(ci.children[0]))
      return CmsStatus::kNotContentInfo;
    if (ci.children.size() == 2 && !IsExplicitContent(ci.children[1])) return CmsStatus::kNotContentInfo;
    // Only past this check is root_.children[1].children[0] known to exist for SignedData().
    if (!OidIs(ci.children[0], {kIdSignedData, sizeof kIdSignedData}) || ci.children.size() != 2)
      return CmsStatus::kNotSignedDataContent;
  }
  return IsSignedData(SignedData()) ? CmsStatus::kOk : CmsStatus::kNotSignedData;
}

// Valid only after Decode returned kOk. Wrapped, the path goes through ContentInfo's [0] content
// to its single child.
Element& SignedDataTree::SignedData() { return wrapped_ ? root_.children[1].children[0] : root_; }

const Element& SignedDataTree::SignedData() const {
  return wrapped_ ? root_.children[1].children[0] : root_;
}

// at() throws std::out_of_range when `signer` is not below SignerCount().
Element& SignedDataTree::SignerInfo(size_t signer) { return SignedData().children.back().children.at(signer); }

const Element& SignedDataTree::SignerInfo(size_t signer) const {
  return SignedData().children.back().children.at(signer);
}

size_t SignedDataTree::SignerCount() const { return SignedData().children.back().children.size(); }

// A static empty vector, so that a reference can be returned when the field is absent.
const std::vector<Element>& SignedDataTree::UnsignedAttributes(size_t signer) const {
  static const std::vector<Element> kNone;
  const Element& signerInfo = SignerInfo(signer);
  return HasUnsignedAttrs(signerInfo) ? signerInfo.children.back().children : kNone;
}

// There are three cases: replace the existing field's attributes, drop the field, or append a new
// [1] field after the signature.
void SignedDataTree::SetUnsignedAttributes(size_t signer, std::vector<Element> attributes) {
  Element& signerInfo = SignerInfo(signer);
  if (HasUnsignedAttrs(signerInfo)) {
    if (attributes.empty()) {
      // The SignerInfo is still marked changed below, so its length shrinks by the removed field.
      signerInfo.children.pop_back();
    } else {
      // The field keeps its identifier octets and any indefinite form. Only its length and
      // children are rebuilt.
      Element& field = signerInfo.children.back();
      field.children = std::move(attributes);
      field.changed = true;
    }
  } else if (!attributes.empty()) {
    // `whole` points at the static header so that EncodeInto can copy the A1 identifier octet from
    // it. The zero length there is never copied, because the changed field gets a computed length.
    Element field;
    field.tagClass = kContextSpecific;
    field.constructed = true;
    field.tagNumber = 1;
    field.identifierSize = 1;
    field.headerSize = sizeof kUnsignedAttrsHeader;
    field.whole = {kUnsignedAttrsHeader, sizeof kUnsignedAttrsHeader};
    field.children = std::move(attributes);
    field.changed = true;
    signerInfo.children.push_back(std::move(field));
  }
  // Everything from the signer up to the root gets new lengths.
  signerInfo.changed = true;
  // The last child of SignedData is the signerInfos SET holding this signer.
  Element& signedData = SignedData();
  signedData.children.back().changed = true;
  signedData.changed = true;
  // Wrapped, the [0] EXPLICIT and the ContentInfo around the SignedData carry lengths too.
  if (wrapped_) {
    root_.children[1].changed = true;
    root_.changed = true;
  }
}

}  // namespace asn1rt
