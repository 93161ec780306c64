/*
 * Encodes and decodes CMS SignedData, and also accepts a layout whose third component is a PKCS#7
 * ContentInfo instead of an EncapsulatedContentInfo. m_ucContentForm picks which of the two
 * members is written, through the layout's writtenOnlyIf tests; decodeThird and the two content
 * setters set it. readFresh steps through the layout by hand so that the third component can be
 * examined with holdsOtherContent. It keeps the signed bytes only when the whole sequence decodes.
 */
#include "RSignedData.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"
#include "internal/SignedBody.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RSignedData";
constexpr const char kThirdNotSequence[] = "encapContentInfo(or contentInfo) component is not ASN1_TAG_SEQUENCE.";

// These are the writtenOnlyIf tests. They are exact complements, so every encode writes exactly
// one of the two third-component members.
bool encapsulatedForm(RObject& self) { return !static_cast<RSignedData&>(self).isContentInfo(); }
bool contentInfoForm(RObject& self) { return static_cast<RSignedData&>(self).isContentInfo() != 0; }

// Whether the third component is a PKCS#7 ContentInfo: its second
// component is a constructed [0] that holds something other than an OCTET
// STRING. Anything else is read as the CMS form, and fails as that.
bool holdsOtherContent(const ByteString& third) {
  ASN1Sequence s;
  // An undecodable or too-short component is left to the CMS path, which then rejects it.
  if (s.fromASN1Object(third) != 0 || s.getComponentCount() < 2) return false;
  if (s.getComponentType(1) != -2 || s.getOptionNo(1) != 0) return false;
  const ByteString wrapper(s.getComponent(1));
  unsigned char first = 0;
  // Only a constructed [0] (bit 0x20 set) is read as a wrapper; a primitive one stays on the CMS
  // path.
  if (wrapper.getAt(0, first) != 0 || (first & 0x20) == 0) return false;
  ByteString inner;
  ByteString why;
  unsigned char tag = 0;
  if (takeWrapped(wrapper, inner, why) != 0 || inner.getAt(0, tag) != 0) return false;
  // For example, [0] { OCTET STRING } is CMS eContent, while [0] { SEQUENCE }, whose inner tag is
  // 0x30, is read as PKCS#7 content. Primitive and constructed OCTET STRINGs both count as CMS.
  return tag != ASN1_TAG_OCTETSTRING && tag != (ASN1_TAG_OCTETSTRING | 0x20);
}
}  // namespace

const Layout& RSignedData::layout() {
  using R = RSignedData;
  // Both forms of the third component have their encoding site; only the one
  // the content-form flag names is written. Decoding reads the third
  // component by hand (decodeThird) at the sites of one required member.
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_digestAlgorithms, "digestAlgorithms", Universal(ASN1_TAG_SET), Presence::kRequired),
      R_FIELD(R, m_encapContentInfo, "encapContentInfo", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired)
          .typeTestText(kThirdNotSequence)
          .writtenOnlyIf(&encapsulatedForm),
      R_FIELD(R, m_contentInfo, "contentInfo", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired)
          .writtenOnlyIf(&contentInfoForm),
      R_FIELD(R, m_certificates, "certificates", ImplicitSet(0), Presence::kOptional),
      R_FIELD(R, m_crls, "crls", ImplicitSet(1), Presence::kOptional),
      R_FIELD(R, m_signerInfos, "signerInfos", Universal(ASN1_TAG_SET), Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(RSignedData, AtLeast(4, "nCount", veld::rtext::kAtLeast4), kFields);
  return kLayout;
}

RSignedData::RSignedData() : m_ucContentForm(0), m_ucBitMask(0) {}

R_RECORD_BASICS(RSignedData);

ByteString& RSignedData::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

int RSignedData::decodeThird(Decoder& d) {
  // first[2] is the encapContentInfo field. Its decode sites are skipped as one block, and both
  // forms report errors at offsets within it.
  const Field& encap = layout().first[2];
  const int site = d.site();
  d.skipSites(decodeSites(encap));
  // The error sites are offsets from the block's start: +2 for the type test, +1 for reading
  // either member, +0 for taking the component out of the sequence.
  if (!d.matches(encap.type)) return d.fail(site + 2, encap.line, "asnSeq", kThirdNotSequence);
  ASN1Sequence& sequence = d.sequence();
  const ByteString third(sequence.getComponent(d.index()));
  if (sequence.getError() != 0) return d.fail(site, encap.line, "asnSeq", sequence.getErrorMessage().getString());
  if (holdsOtherContent(third)) {
    if (readMember(m_contentInfo, third) != 0) {
      return d.fail(site + 1, encap.line, "m_contentInfo", m_contentInfo.getErrorMessage().getString());
    }
    // Only this branch sets form 1; the CMS branch does not touch m_ucContentForm.
    m_ucContentForm = 1;
  } else if (readMember(m_encapContentInfo, third) != 0) {
    return d.fail(site + 1, encap.line, "m_encapContentInfo", m_encapContentInfo.getErrorMessage().getString());
  }
  // This moves past the third component, so the loop below continues with certificates.
  d.skipComponent();
  return 0;
}

int RSignedData::readFresh(const ByteString& der) {
  uint32_t bits = 0;
  Decoder d(*this, layout(), &bits);
  const Field* f = layout().first;
  int code = d.open(der);
  // Each step runs only when every earlier one returned 0, so the first failing code is the one
  // returned.
  if (code == 0) code = d.checkCount();
  if (code == 0) code = d.step(f[0]);
  if (code == 0) code = d.step(f[1]);
  if (code == 0) code = decodeThird(d);
  // Starts at index 4, skipping field 3 (contentInfo), which shares the third component. It then
  // covers certificates, crls and signerInfos up to the layout's end.
  for (int i = 4; code == 0 && f + i != layout().last; ++i) code = d.step(f[i]);
  if (code == 0) code = d.finish();
  // The mask is stored even when decoding failed.
  m_ucBitMask = static_cast<unsigned char>(bits);
  // Signed bytes are kept only after a full decode.
  if (code == 0) keepSignedBytes(d.sequence(), m_bsEncodedSignedData);
  return code;
}

int RSignedData::setVersion(int version) {
  return setVersionUpTo4(*this, kClass, R_SITE, "m_version", m_version, version);
}

int RSignedData::setDigestAlgorithms(RDigestAlgorithmIdentifiers& algorithms) {
  return setMember(*this, layout(), R_SITE, m_digestAlgorithms, algorithms);
}

int RSignedData::setSignerInfos(RSignerInfos& signerInfos) {
  return setMember(*this, layout(), R_SITE, m_signerInfos, signerInfos);
}

int RSignedData::setEncapContentInfo(REncapsulatedContentInfo& info) {
  // The info is copied through its encoding into a fresh record. If the copy fails, the stored
  // member and the form flag stay as they were.
  REncapsulatedContentInfo copy;
  if (int code = copyThroughDer(*this, kClass, R_SITE, "m_encapContentInfo", info, copy, 2)) return code;
  m_encapContentInfo = copy;
  m_ucContentForm = 0;
  return 0;
}

int RSignedData::setContentInfo(RContentInfo& info) {
  RContentInfo copy;
  if (int code = copyThroughDer(*this, kClass, R_SITE, "m_contentInfo", info, copy, 2)) return code;
  m_contentInfo = copy;
  m_ucContentForm = 1;
  return 0;
}

int RSignedData::setCertificates(RCertificateSet& certificates) {
  return setMember(*this, layout(), R_SITE, m_certificates, certificates, &m_ucBitMask);
}

int RSignedData::setCrls(RCertificateRevocationLists& crls) {
  return setMember(*this, layout(), R_SITE, m_crls, crls, &m_ucBitMask);
}

int RSignedData::getVersion() { return intValue(*this, m_version); }

RCertificateSet& RSignedData::getCertificates() {
  // The error code is cleared, so a caller checking it after this read sees 0 rather than a stale
  // code from an earlier call.
  m_nErrorCode = 0;
  return m_certificates;
}

RCertificateRevocationLists& RSignedData::getCrls() {
  m_nErrorCode = 0;
  return m_crls;
}
