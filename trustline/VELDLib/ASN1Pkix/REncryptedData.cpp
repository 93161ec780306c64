/*
 * Binds EncryptedData to a field table of a version INTEGER, a nested EncryptedContentInfo
 * SEQUENCE and an optional [1] IMPLICIT attribute SET, which the shared sequence record code uses
 * to encode and decode. Setters copy members in through setMember, and the bit mask is passed only
 * for the optional attributes. The version goes through the shared 0-to-4 check.
 */
#include "REncryptedData.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "REncryptedData";
}  // namespace

const Layout& REncryptedData::layout() {
  using R = REncryptedData;
  // The type-test texts of this record leave out the word "component".
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired)
          .typeTestText("version is not ASN1_TAG_INTEGER."),
      R_FIELD(R, m_encryptedContentInfo, "encryptedContentInfo", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired)
          .typeTestText("encryptedContentInfo is not ASN1_TAG_SEQUENCE."),
      R_FIELD(R, m_unprotectedAttrs, "unprotectedAttrs", ImplicitSet(1), Presence::kOptional),
  };
  // At least two components are needed, since only the attributes may be missing.
  static const Layout kLayout = R_LAYOUT(REncryptedData, AtLeast(2, "nCount", veld::rtext::kAtLeast2Singular), kFields);
  return kLayout;
}

REncryptedData::REncryptedData() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(REncryptedData);

int REncryptedData::setVersion(int version) {
  return setVersionUpTo4(*this, kClass, R_SITE, "m_version", m_version, version);
}

int REncryptedData::setEncryptedContentInfo(REncryptedContentInfo& info) {
  return setMember(*this, layout(), R_SITE, m_encryptedContentInfo, info);
}

int REncryptedData::setUnprotectedAttrs(RAttributes& attributes) {
  return setMember(*this, layout(), R_SITE, m_unprotectedAttrs, attributes, &m_ucBitMask);
}

int REncryptedData::getVersion() { return intValue(*this, m_version); }
