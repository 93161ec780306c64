#include "RContentInfo.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RContentInfo";
constexpr const char kContentLabel[] = "asnSeqContent";
}  // namespace

const Layout& RContentInfo::layout() {
  using R = RContentInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_contentType, "contentType", Universal(ASN1_TAG_OID), Presence::kRequired)
          .typeTestLabel("m_contentType"),
      // The content has no member name in traces: it goes under the label
      // of the [0] wrapper that carries it.
      Field{kContentLabel, "content", Explicit(0), Presence::kOptional, __LINE__,
            &memberOf<R, ByteString, &R::m_content>},
  };
  static const Layout kLayout = R_LAYOUT(RContentInfo, AtLeast(1, "asnSeq", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

RContentInfo::RContentInfo() : m_ucBitMask(0) {}

R_RECORD_BASICS(RContentInfo);

ByteString& RContentInfo::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

// The content is read by hand: a second component that is not [0] is a
// failure (not an absent content), and the [0] must hold exactly one
// element.
int RContentInfo::readFresh(const ByteString& der) {
  const Field& type = *layout().first;
  Decoder d(*this, layout(), nullptr);
  if (int code = d.open(der)) return code;
  if (int code = d.checkCount()) return code;
  if (int code = d.step(type)) return code;
  d.skipSites(5);  // the content's: 6 taking it, 7 to 9 its wrapper, 10 its tag
  if (d.count() < 2) return 0;
  const int line = type.line;
  ASN1Sequence& sequence = d.sequence();
  if (!d.matches(Context(0))) {
    return d.fail(10, line, "asnSeq", veld::rtext::kContentNotTagged0);
  }
  ByteString wrapper(sequence.getComponent(1));
  if (sequence.getError() != 0) return d.fail(6, line, "asnSeq", sequence.getErrorMessage().getString());
  wrapper.setAt(0, 0x30);
  ASN1Sequence inside;
  if (inside.fromASN1Object(wrapper) != 0) {
    return d.fail(7, line, kContentLabel, inside.getErrorMessage().getString());
  }
  if (inside.getComponentCount() != 1) {
    return d.fail(8, line, kContentLabel, veld::rtext::kContentNotOne);
  }
  m_content = inside.getComponent(0);
  if (inside.getError() != 0) return d.fail(9, line, kContentLabel, inside.getErrorMessage().getString());
  m_ucBitMask = kContent;
  d.skipComponent();
  return d.finish();
}

int RContentInfo::setContentType(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_contentType, m_contentType.setOID(oid));
}

int RContentInfo::setContentType(const char* oid) { return setContentType(ByteString(oid)); }

void RContentInfo::setContent(const ByteString& der) {
  m_content = der;
  m_ucBitMask |= kContent;
}

ByteString& RContentInfo::getContentType() {
  return getOidText(*this, kClass, R_SITE, "m_contentType", m_contentType);
}

ByteString& RContentInfo::getContent() {
  m_nErrorCode = 0;
  return m_content;
}
