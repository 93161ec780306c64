#include "RDistributionPointName.h"

#include "ASN1Sequence.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RDistributionPointName";
constexpr unsigned char kContextClass = 0x80;
// The two texts of the choice, each as callers' logs have always had it.
constexpr const char kNothingChosen[] = "Any component does not chosen.";
constexpr const char kUnknownAlternative[] = "Any component dose not chosen.";
}  // namespace

// The alternatives as members, for the setters: their labels and tags.
const Layout& RDistributionPointName::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RDistributionPointName, m_fullName, "fullName", Context(0), Presence::kRequired, 0)
          .tagged(Tagging::kImplicitSequence, 0),
      R_FIELD(RDistributionPointName, m_nameRelativeToCRLIssuer, "nameRelativeToCRLIssuer", Context(1),
              Presence::kRequired, 0)
          .tagged(Tagging::kImplicitSet, 1),
  };
  static const Layout kLayout = R_LAYOUT(RDistributionPointName, NoCountTest(), kFields);
  return kLayout;
}

RDistributionPointName::RDistributionPointName() : m_ucBitMask(kNone) {}

RDistributionPointName::RDistributionPointName(const ByteString& der) : RDistributionPointName() {
  m_nErrorCode = fromASN1Object(der);
}

RDistributionPointName::~RDistributionPointName() = default;

ByteString& RDistributionPointName::toASN1Object() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  RObject* member = nullptr;
  const char* label = nullptr;
  int site = 0;
  if (m_ucBitMask == kFullName) {
    m_fullName.setImplicit(0, kContextClass);
    member = &m_fullName, label = "m_fullName", site = 1;
  } else if (m_ucBitMask == kNameRelativeToCRLIssuer) {
    m_nameRelativeToCRLIssuer.setImplicit(1, kContextClass);
    member = &m_nameRelativeToCRLIssuer, label = "m_nameRelativeToCRLIssuer", site = 2;
  } else {
    m_nErrorCode = 3;
    SET_ERROR(kClass, "toASN1Object", "m_ucBitMask", 3, kNothingChosen);
    return m_bsResult;
  }
  const ByteString alternative = member->toASN1Object();
  if (member->getError() != 0) {
    m_nErrorCode = site;
    SET_ERROR(kClass, "toASN1Object", label, site, member->getErrorMessage().getString());
    return m_bsResult;
  }
  if (m_ucTaggedType == ASN1_UNTAGGED) {
    m_bsResult = alternative;
    return m_bsResult;
  }
  m_bsResult = wrapConstructed(m_ucTagClass, m_nOptionTagNo, alternative);
  if (m_bsResult.getLength() <= alternative.getLength()) {
    m_nErrorCode = 4;
    m_bsResult.clear();
    SET_ERROR(kClass, "toASN1Object", "asnObj", 4, "Memory allocation is failed.");
  }
  return m_bsResult;
}

int RDistributionPointName::fromASN1Object(const ByteString& der) {
  return decodeWhole(*this, [&der](RDistributionPointName& work) { return work.decodeHere(der); });
}

int RDistributionPointName::decodeHere(const ByteString& der) {
  m_ucBitMask = kNone;
  ByteString alternative = der;
  if (m_ucTaggedType != ASN1_UNTAGGED) {
    ByteString why;
    if (takeWrapped(der, alternative, why) != 0) {
      SET_ERROR(kClass, "fromASN1Object", "asnSeq", 1, why.getString());
      return 1;
    }
  }
  ASN1Object element;
  if (element.fromASN1Object(alternative) != 0) {
    SET_ERROR(kClass, "fromASN1Object", "asnObj", 3, element.getErrorMessage().getString());
    return 3;
  }
  const bool context = element.getTaggedType() != ASN1_UNTAGGED && element.getTagClass() == kContextClass;
  if (context && element.getOptionTagNo() == 0) {
    if (decodeImplicit(MemberRef(m_fullName), alternative, 0x30) != 0) {
      SET_ERROR(kClass, "fromASN1Object", "m_fullName", 3, m_fullName.getErrorMessage().getString());
      return 3;
    }
    m_ucBitMask = kFullName;
    return 0;
  }
  if (context && element.getOptionTagNo() == 1) {
    if (decodeImplicit(MemberRef(m_nameRelativeToCRLIssuer), alternative, 0x31) != 0) {
      SET_ERROR(kClass, "fromASN1Object", "m_nameRelativeToCRLIssuer", 4,
                m_nameRelativeToCRLIssuer.getErrorMessage().getString());
      return 4;
    }
    m_ucBitMask = kNameRelativeToCRLIssuer;
    return 0;
  }
  SET_ERROR(kClass, "fromASN1Object", "m_ucBitMask", 5, kUnknownAlternative);
  return 5;
}

int RDistributionPointName::setFullName(RGeneralNames& names) {
  const int code = setMember(*this, layout(), R_SITE, m_fullName, names);
  if (code == 0) m_ucBitMask = kFullName;
  return code;
}

int RDistributionPointName::setNameRelativeToCRLIssuer(RRelativeDistinguishedName& rdn) {
  const int code = setMember(*this, layout(), R_SITE, m_nameRelativeToCRLIssuer, rdn);
  if (code == 0) m_ucBitMask = kNameRelativeToCRLIssuer;
  return code;
}
