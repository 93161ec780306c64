/*
 * Holds a qualifier identifier and the qualifier's raw encoding. Decoding takes the identifier
 * only when it is an OID and keeps the second component as bytes. setQualifier judges its bytes by
 * the identifier already held, so setPolicyQualifierId must be called before it.
 */
#include "RPolicyQualifierInfo.h"

#include "RQualifier.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RPolicyQualifierInfo";
constexpr const char kCps[] = "1 3 6 1 5 5 7 2 1";
constexpr const char kUserNotice[] = "1 3 6 1 5 5 7 2 2";
constexpr const char kWrongId[] = "Wrong PolicyQualifierId!";
}  // namespace

const Layout& RPolicyQualifierInfo::layout() {
  // The layout type-tests neither entry, and the qualifier is kept raw, never parsed here.
  static constexpr Field kFields[] = {
      R_FIELD(RPolicyQualifierInfo, m_policyQualifierId, "policyQualifierId", kNoTypeTest, Presence::kRequired),
      R_FIELD(RPolicyQualifierInfo, m_bsQualifier, "qualifier", kNoTypeTest, Presence::kRaw),
  };
  static const Layout kLayout =
      R_LAYOUT(RPolicyQualifierInfo, Exactly(2, "asnSeq", veld::rtext::kNot2), kFields);
  return kLayout;
}

RPolicyQualifierInfo::RPolicyQualifierInfo() = default;

R_RECORD_BASICS(RPolicyQualifierInfo);

// Passes an empty mask, since neither entry is optional.
ByteString& RPolicyQualifierInfo::toASN1Object() { return encode(*this, 0, layout()); }

int RPolicyQualifierInfo::readFresh(const ByteString& der) {
  // Sites: 1 the SEQUENCE, 2 the count, 3-4 the identifier, 5 taking the
  // qualifier.
  const Layout& l = layout();
  Decoder d(*this, l, nullptr);
  if (int code = d.open(der)) return code;
  if (int code = d.checkCount()) return code;
  if (d.matches(Universal(ASN1_TAG_OID))) {
    if (int code = d.step(l.first[0])) return code;
  } else {
    // A first component that is not an OID is passed over, leaving the identifier as it was and
    // the later site numbers unchanged.
    d.skipSites(2);
  }
  // The qualifier is taken as it stands from the decoder's current position, with no tag test.
  const ByteString qualifier = d.sequence().getComponent(d.index());
  if (d.sequence().getError() != 0) {
    return d.fail(5, l.first[1].line, "asnSeq", d.sequence().getErrorMessage().getString());
  }
  m_bsQualifier = qualifier;
  return 0;
}

int RPolicyQualifierInfo::setPolicyQualifierId(const ByteString& oid) {
  // The identifier is compared as text, so only the exact forms of kCps and kUserNotice pass.
  if (!(oid == kCps) && !(oid == kUserNotice)) {
    return SET_ERROR(kClass, "setPolicyQualifierId", "data", 1, kWrongId);
  }
  return setPrimitive(*this, layout(), R_SITE, m_policyQualifierId, m_policyQualifierId.setOID(oid));
}

int RPolicyQualifierInfo::setQualifier(const ByteString& der) {
  const ByteString id = m_policyQualifierId.getOID(' ');
  if (m_policyQualifierId.getError() != 0) {
    return SET_ERROR(kClass, "setQualifier", "m_policyQualifierId", 1,
                     m_policyQualifierId.getErrorMessage().getString());
  }
  // kCps bytes are stored with no check.
  if (id == kCps) {
    m_bsQualifier = der;
    return 0;
  }
  if (id == kUserNotice) {
    // Only what reads as a qualifier is kept; the reader's code is the
    // result and its trace the text.
    RQualifier qualifier;
    // The RQualifier decode is only a check; the caller's bytes are what gets stored.
    const int code = qualifier.fromASN1Object(der);
    if (code != 0) {
      m_bsErrorMsg = qualifier.getErrorMessage();
      return code;
    }
    m_bsQualifier = der;
    return 0;
  }
  // Any other readable identifier ends here with 2.
  return SET_ERROR(kClass, "setQualifier", "bsPolicyQualifierId", 2, kWrongId);
}

ByteString& RPolicyQualifierInfo::getPolicyQualifierId() {
  return getOidText(*this, kClass, R_SITE, "m_policyQualifierId", m_policyQualifierId);
}

ByteString& RPolicyQualifierInfo::getQualifier() {
  m_nErrorCode = 0;
  return m_bsQualifier;
}
