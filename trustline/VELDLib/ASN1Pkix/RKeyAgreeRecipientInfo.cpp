/*
 * Encodes and decodes the key-agreement recipient record with the shared field table for the
 * version, ukm and both algorithm members, but handles the originator by hand because it sits
 * inside a [0] wrapper. toASN1Object and readFresh both walk the table's five entries in order and
 * step over the originator's entry and its sites, so later members still report the sites the
 * table gives them. m_ucBitMask records whether the optional user keying material is present;
 * either the decoder or its setter fills it.
 */
#include "RKeyAgreeRecipientInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RKeyAgreeRecipientInfo";
}  // namespace

const Layout& RKeyAgreeRecipientInfo::layout() {
  using R = RKeyAgreeRecipientInfo;
  // The originator is read and written by hand (its wrapper, and a type
  // failure that shares the version's code); the table numbers the rest.
  // Wrong types of the two algorithm members are reported by code alone.
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_originator, "originator", Context(0), Presence::kRaw),
      R_FIELD(R, m_ukm, "ukm", Explicit(1), Presence::kOptional),
      R_FIELD(R, m_keyEncryptionAlgorithm, "keyEncryptionAlgorithm", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired)
          .typeTestText(""),
      R_FIELD(R, m_recipientEncryptedKeys, "recipientEncryptedKeys", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired)
          .typeTestText(""),
  };
  // Four members are required: version, originator, algorithm and keys. The ukm makes five.
  static const Layout kLayout =
      R_LAYOUT(RKeyAgreeRecipientInfo, AtLeast(4, "nCount", veld::rtext::kAtLeast4), kFields);
  return kLayout;
}

RKeyAgreeRecipientInfo::RKeyAgreeRecipientInfo() : m_ucBitMask(0) {}

R_RECORD_BASICS(RKeyAgreeRecipientInfo);

ByteString& RKeyAgreeRecipientInfo::toASN1Object() {
  // Entries by index: 0 version, 1 originator, 2 ukm, 3 algorithm, 4 keys.
  const Field* f = layout().first;
  Encoder e(*this, layout());
  e.step(f[0], m_ucBitMask);
  const ByteString& originator = m_originator.toASN1Object();
  // Only reported when the version step has not already failed, so the first failure wins; the
  // originator's message becomes the detail of code 2.
  if (!e.failed() && m_originator.getError() != 0) {
    const ByteString detail(m_originator.getErrorMessage());
    setError(layout().file, f[1].line, kClass, "toASN1Object", "m_originator", 2, detail.getString());
    // The code is set here as well as the error text, and the result is cleared, so no partial
    // encoding is returned.
    m_nErrorCode = 2;
    m_bsResult.clear();
    return m_bsResult;
  }
  // The originator's encoding is added under a constructed [0] wrapper, matching what readFresh
  // strips off.
  e.addEncoded(wrapConstructed(0x80, 0, originator));
  // The originator's encoder site is skipped, so the next steps keep the table's site numbers.
  e.skipSites(1);
  // Steps 2 to 4 write the ukm, algorithm and keys; the bit mask passed in decides the optional
  // ukm.
  for (int i = 2; i < 5; ++i) e.step(f[i], m_ucBitMask);
  return e.finish();
}

int RKeyAgreeRecipientInfo::readFresh(const ByteString& der) {
  const Field* f = layout().first;
  // The decoder collects presence bits here, and they are copied into m_ucBitMask at the end.
  uint32_t bits = 0;
  Decoder d(*this, layout(), &bits);
  int code = d.open(der);
  if (code == 0) code = d.checkCount();
  if (code == 0) code = d.step(f[0]);
  // A failure in opening, in the count or in the version stops decoding before the originator is
  // touched.
  if (code != 0) return code;
  // The originator: [0], its wrapper read as an OCTET STRING whose value is
  // the choice's encoding.
  if (!d.matches(Context(0))) return d.fail(5, f[1].line, "asnSeq", veld::rtext::kOriginatorNotExplicit0);
  ByteString wrapper(d.sequence().getComponent(d.index()));
  if (d.sequence().getError() != 0) return d.fail(6, f[1].line, "asnSeq", d.sequence().getErrorMessage().getString());
  // Retagging the copy as an OCTET STRING lets the octet string decoder strip the [0] header and
  // leave the inner choice encoding as its value: A0 03 … becomes 04 03 ….
  wrapper.setAt(0, ASN1_TAG_OCTETSTRING);
  ASN1OctetString inner;
  if (inner.fromASN1Object(wrapper) != 0) return d.fail(7, f[1].line, "m_originator", inner.getErrorMessage().getString());
  // Code 7 covers both an unreadable wrapper and an unreadable choice, and only the message tells
  // them apart.
  if (readMember(m_originator, inner.getValue()) != 0) {
    return d.fail(7, f[1].line, "m_originator", m_originator.getErrorMessage().getString());
  }
  d.skipComponent();
  // One site is skipped beyond the entry's own decode sites, for the wrapper read by hand.
  d.skipSites(decodeSites(f[1]) + 1);  // the originator's two sites
  // The loop stops at the first failing step, and finish runs only if every step passed.
  for (int i = 2; code == 0 && i < 5; ++i) code = d.step(f[i]);
  if (code == 0) code = d.finish();
  // Copied even when decoding failed, so the mask reflects whatever was read before the failure.
  m_ucBitMask = static_cast<unsigned char>(bits);
  return code;
}

int RKeyAgreeRecipientInfo::setVersion(int version) {
  return setVersionUpTo4(*this, kClass, R_SITE, "m_version", m_version, version);
}

int RKeyAgreeRecipientInfo::setOriginator(ROriginatorIdentifierOrKey& originator) {
  ROriginatorIdentifierOrKey copy;
  // On failure m_originator keeps its previous value; only a copy that read back is assigned and
  // then marked for the [0] wrapper.
  if (int code = copyThroughDer(*this, kClass, R_SITE, "m_originator", originator, copy)) return code;
  m_originator = copy;
  m_originator.setExplicit(0, 0x80);
  return 0;
}

int RKeyAgreeRecipientInfo::setKeyEncryptionAlgorithm(RAlgorithmIdentifier& algorithm) {
  return setMember(*this, layout(), R_SITE, m_keyEncryptionAlgorithm, algorithm);
}

int RKeyAgreeRecipientInfo::setRecipientEncryptedKeys(RRecipientEncryptedKeys& keys) {
  return setMember(*this, layout(), R_SITE, m_recipientEncryptedKeys, keys);
}

int RKeyAgreeRecipientInfo::setUserKeyingMaterial(const ByteString& ukm) {
  // Passing the bit mask marks the ukm present, so it is written from then on.
  return setPrimitive(*this, layout(), R_SITE, m_ukm, m_ukm.setValue(ukm), &m_ucBitMask);
}

int RKeyAgreeRecipientInfo::getVersion() { return intValue(*this, m_version); }

ByteString& RKeyAgreeRecipientInfo::getUserKeyingMaterial() { return getOctets(*this, kClass, R_SITE, "m_ukm", m_ukm); }
