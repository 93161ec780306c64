/*
 * Handles EncryptedContentInfo: the encoder runs the field table, while the decoder takes the
 * first two members through the table and reads the optional [0] content by hand. A primitive [0]
 * is read straight into the octet string. A constructed one is re-read as a SEQUENCE of OCTET
 * STRING segments, joined, and stored through setEncryptedContent, so the record holds one value
 * either way. The bit mask records the content's presence and is set only after the content is
 * read successfully.
 */
#include "REncryptedContentInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "REncryptedContentInfo";
}  // namespace

const Layout& REncryptedContentInfo::layout() {
  using R = REncryptedContentInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_contentType, "contentType", Universal(ASN1_TAG_OID), Presence::kRequired),
      R_FIELD(R, m_contentEncryptionAlgorithm, "contentEncryptionAlgorithm", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(R, m_encryptedContent, "encryptedContent", Implicit(0), Presence::kOptional),
  };
  static const Layout kLayout =
      R_LAYOUT(REncryptedContentInfo, AtLeast(2, "nCount", veld::rtext::kAtLeast2Singular), kFields);
  return kLayout;
}

REncryptedContentInfo::REncryptedContentInfo() : m_ucBitMask(0) {}

R_RECORD_BASICS(REncryptedContentInfo);

ByteString& REncryptedContentInfo::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

// The encrypted content is read by hand: a constructed [0] is split by the
// SEQUENCE decoder (bounded like every decode: nothing is read past the
// element, nesting is capped) and its OCTET STRING segments joined.
int REncryptedContentInfo::readFresh(const ByteString& der) {
  const Field* f = layout().first;
  uint32_t bits = 0;
  Decoder d(*this, layout(), &bits);
  int code = d.open(der);
  if (code == 0) code = d.checkCount();
  if (code == 0) code = d.step(f[0]);
  if (code == 0) code = d.step(f[1]);
  if (code != 0) return code;
  // The site before the content is saved: a failed component fetch reports under it, and the
  // member reads report under the next one.
  const int site = d.site();
  // Site numbers are advanced as though the table had decoded the content, so finish reports under
  // the same site a table-driven decode would use.
  d.skipSites(decodeSites(f[2]));
  // Any third component that is not [0] is handed to passOver, and the read ends there.
  if (!d.matches(f[2].type)) {
    d.passOver(f[2]);
    return d.finish();
  }
  ByteString component(d.sequence().getComponent(d.index()));
  if (d.sequence().getError() != 0) {
    return d.fail(site, f[2].line, "asnSeq", d.sequence().getErrorMessage().getString());
  }
  unsigned char first = 0;
  component.getAt(0, first);
  // Bit 0x20 of the identifier octet marks a constructed encoding; for example, A0 is a
  // constructed [0] and 80 is a primitive [0].
  if ((first & 0x20) == 0) {
    if (m_encryptedContent.fromASN1Object(component) != 0) {
      return d.fail(site + 1, f[2].line, f[2].label, m_encryptedContent.getErrorMessage().getString());
    }
  } else {
    // Rewriting the identifier to 30 (SEQUENCE) lets the generic sequence parser split the
    // segments; for example, A0 05 04 03 … is read as 30 05 04 03 ….
    component.setAt(0, 0x30);
    if (m_encryptedContent2.fromASN1Object(component) != 0) {
      return d.fail(site + 1, f[2].line, "m_encryptedContent2", m_encryptedContent2.getErrorMessage().getString());
    }
    ByteString joined;
    // Each segment must decode as an OCTET STRING. The first one that fails stops the read, and
    // the values are appended in order.
    for (int i = 0; i < m_encryptedContent2.getComponentCount(); ++i) {
      ASN1OctetString segment;
      if (segment.fromASN1Object(m_encryptedContent2.getComponent(i)) != 0) {
        return d.fail(site + 1, f[2].line, "octString", segment.getErrorMessage().getString());
      }
      joined += segment.getValue();
    }
    // The segment holder is emptied once the value is joined.
    m_encryptedContent2.clear();
    // The joined octets go through the same setter the public API uses; if it refuses them, the
    // content's site is returned.
    if (setEncryptedContent(joined) != 0) return site + 1;
  }
  // Only a content that was read successfully reaches this line, so the mask is assigned rather
  // than or-ed.
  m_ucBitMask = kEncryptedContent;
  // The content was read by hand, so the decoder's position is moved past it before finish runs.
  d.skipComponent();
  return d.finish();
}

int REncryptedContentInfo::setContentType(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_contentType, m_contentType.setOID(oid));
}

int REncryptedContentInfo::setContentEncryptionAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_contentEncryptionAlgorithm, algorithm);
}

int REncryptedContentInfo::setEncryptedContent(const ByteString& content) {
  // Of this record's setters, only this optional member's passes the mask; the required members
  // are set without it.
  return setPrimitive(*this, layout(), R_SITE, m_encryptedContent, m_encryptedContent.setValue(content),
                      &m_ucBitMask);
}

ByteString& REncryptedContentInfo::getContentType() {
  return getOidText(*this, kClass, R_SITE, "m_contentType", m_contentType);
}

ByteString& REncryptedContentInfo::getEncryptedContent() {
  return getOctets(*this, kClass, R_SITE, "m_encryptedContent", m_encryptedContent);
}
