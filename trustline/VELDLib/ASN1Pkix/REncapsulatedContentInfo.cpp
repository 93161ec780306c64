#include "REncapsulatedContentInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "REncapsulatedContentInfo";

bool contentPresent(RObject& self);
}  // namespace

const Layout& REncapsulatedContentInfo::layout() {
  using R = REncapsulatedContentInfo;
  // A second component must be the [0] content: one of another kind is a
  // failure, not an absent content, so the content's presence goes by the
  // count. The octet string reads the constructed [0] around an OCTET
  // STRING and the primitive [0] alike and keeps the form it read; the
  // setter puts the tag on, so the runner does not re-tag it.
  static constexpr Field kFields[] = {
      R_FIELD(R, m_eContentType, "eContentType", Universal(ASN1_TAG_OID), Presence::kRequired),
      R_FIELD(R, m_eContent, "eContent", Context(0), Presence::kByCount)
          .typeTestText(veld::rtext::kEContentNotTagged0)
          .writtenOnlyIf(&contentPresent),
  };
  static const Layout kLayout =
      R_LAYOUT(REncapsulatedContentInfo, AtLeast(1, "nCount", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

namespace {
bool contentPresent(RObject& self) {
  return (static_cast<REncapsulatedContentInfo&>(self).getBitMask() & REncapsulatedContentInfo::kEContent) != 0;
}
}  // namespace

REncapsulatedContentInfo::REncapsulatedContentInfo() : m_ucBitMask(0) {}

R_RECORD_BASICS(REncapsulatedContentInfo);

ByteString& REncapsulatedContentInfo::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

int REncapsulatedContentInfo::readFresh(const ByteString& der) {
  Decoder d(*this, layout(), nullptr);
  const int code = d.run(der);
  if (code == 0 && d.count() >= 2) m_ucBitMask = kEContent;
  return code;
}

int REncapsulatedContentInfo::setContentType(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_eContentType, m_eContentType.setOID(oid));
}

int REncapsulatedContentInfo::setContentType(const char* oid) { return setContentType(ByteString(oid)); }

void REncapsulatedContentInfo::setContent(const ByteString& content) {
  m_eContent.setValue(content);
  m_eContent.setExplicit(0, 0x80);
  m_ucBitMask |= kEContent;
}

ByteString& REncapsulatedContentInfo::getContentType() {
  return getOidText(*this, kClass, R_SITE, "m_eContentType", m_eContentType);
}

ByteString& REncapsulatedContentInfo::getContent() {
  return getOctets(*this, kClass, R_SITE, "m_eContent", m_eContent);
}
