#include "RPKIStatusInfo.h"

#include "ByteIO.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

#include <cstdint>

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RPKIStatusInfo";
}  // namespace

const Layout& RPKIStatusInfo::layout() {
  using R = RPKIStatusInfo;
  static constexpr Field kFields[] = {
      // Its type is tested by hand, at the last site (see fromASN1Object).
      R_FIELD(R, m_status, "status", kNoTypeTest, Presence::kRequired),
      R_FIELD(R, m_statusString, "statusString", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
      R_FIELD(R, m_failInfo, "failInfo", Universal(ASN1_TAG_BITSTRING), Presence::kOptional),
  };
  static const Layout kLayout =
      R_LAYOUT(RPKIStatusInfo, AtLeast(1, "asnSeq", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

RPKIStatusInfo::RPKIStatusInfo() : m_ucBitMask(0) {}

R_RECORD_BASICS(RPKIStatusInfo);

ByteString& RPKIStatusInfo::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

// A status that is not an INTEGER fails with a site of its own after the
// members' (9), where a lenient reading would have left the status 0,
// granted.
int RPKIStatusInfo::readFresh(const ByteString& der) {
  const Layout& l = layout();
  uint32_t bits = 0;
  Decoder d(*this, l, &bits);
  int code = d.open(der);
  if (code == 0) code = d.checkCount();
  if (code == 0 && !d.matches(Universal(ASN1_TAG_INTEGER))) {
    code = d.fail(9, l.first[0].line, "asnSeq", veld::rtext::kStatusNotInteger);
  }
  for (const Field* f = l.first; code == 0 && f != l.last; ++f) code = d.step(*f);
  d.skipSites(1);  // the status's type test, above
  if (code == 0) code = d.finish();
  m_ucBitMask = static_cast<unsigned char>(bits);
  return code;
}

int RPKIStatusInfo::setPKIStatus(int status) {
  return setPrimitive(*this, layout(), R_SITE, m_status, m_status.setInteger(status), &m_ucBitMask);
}

int RPKIStatusInfo::setPKIFreeText(RPKIFreeText& text) {
  return setMember(*this, layout(), R_SITE, m_statusString, text, &m_ucBitMask);
}

int RPKIStatusInfo::setPKIFailureInfo(int failInfo) {
  const uint32_t f = static_cast<uint32_t>(failInfo);
  unsigned char octets[4];
  byteio::Writer(octets, sizeof octets).U32(f);
  // No bit set: a BIT STRING without bits (03 01 00), which the trimming
  // setter would refuse.
  return setPrimitive(*this, layout(), R_SITE, m_failInfo, m_failInfo.setBitString(octets, f == 0 ? 0 : 4, 1), &m_ucBitMask);
}

int RPKIStatusInfo::getPKIStatus() { return getInt(*this, kClass, R_SITE, "m_status", m_status); }

int RPKIStatusInfo::getPKIFailureInfo() {
  m_nErrorCode = 0;
  int unused = 0;
  const ByteString& bits = m_failInfo.getBitString(unused);
  const int n = bits.getLength() < 4 ? bits.getLength() : 4;
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) value |= static_cast<uint32_t>(bits.getBytes()[i]) << (24 - 8 * i);
  return static_cast<int>(value);
}
