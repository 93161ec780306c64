/*
 * Binds EnvelopedData to a five-entry field table that the shared sequence record code encodes and
 * decodes. The entries are a version, an optional [0] IMPLICIT originator info, the recipient SET,
 * the encrypted content SEQUENCE and an optional [1] IMPLICIT attribute SET. The bit mask tracks
 * the two optional members. The version is checked by the shared 0-to-4 helper.
 */
#include "REnvelopedData.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "REnvelopedData";
}  // namespace

const Layout& REnvelopedData::layout() {
  using R = REnvelopedData;
  // The originator info is taken only when the two required members still
  // follow it (four components at least).
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_originatorInfo, "originatorInfo", ImplicitSequence(0), Presence::kOptional),
      R_FIELD(R, m_recipientInfos, "recipientInfos", Universal(ASN1_TAG_SET), Presence::kRequired),
      R_FIELD(R, m_encryptedContentInfo, "encryptedContentInfo", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_unprotectedAttrs, "unprotectedAttrs", ImplicitSet(1), Presence::kOptional),
  };
  // Three components are the minimum: version, recipient infos and encrypted content, with both
  // optional members absent.
  static const Layout kLayout = R_LAYOUT(REnvelopedData, AtLeast(3, "nCount", veld::rtext::kAtLeast3Is), kFields);
  return kLayout;
}

REnvelopedData::REnvelopedData() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(REnvelopedData);

int REnvelopedData::setVersion(int version) {
  return setVersionUpTo4(*this, kClass, R_SITE, "m_version", m_version, version);
}

// Only this setter and setUnprotectedAttrs pass the mask, matching the two bits kOriginatorInfo
// and kUnprotectedAttrs; the required members are set without it.
int REnvelopedData::setOriginatorInfo(ROriginatorInfo& info) {
  return setMember(*this, layout(), R_SITE, m_originatorInfo, info, &m_ucBitMask);
}

int REnvelopedData::setRecipientInfos(RRecipientInfos& infos) {
  return setMember(*this, layout(), R_SITE, m_recipientInfos, infos);
}

int REnvelopedData::setEncryptedContentInfo(REncryptedContentInfo& info) {
  return setMember(*this, layout(), R_SITE, m_encryptedContentInfo, info);
}

int REnvelopedData::setUnprotectedAttrs(RAttributes& attributes) {
  return setMember(*this, layout(), R_SITE, m_unprotectedAttrs, attributes, &m_ucBitMask);
}

// The version is read back from the stored INTEGER through intValue.
int REnvelopedData::getVersion() { return intValue(*this, m_version); }
