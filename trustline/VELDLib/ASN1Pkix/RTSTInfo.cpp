/*
 * Encodes and decodes a time-stamp token's TSTInfo. Most components go through the shared layout
 * table, one at a time by index. The tsa component ([0] around a GeneralName) is written and read
 * by hand between the nonce and the extensions. m_ucBitMask records which optional components are
 * present: the setters of optional members OR their bit in, and readFresh replaces the whole mask
 * with the bits it collected. The encoder and decoder number error sites in the same order, so the
 * tsa always takes two sites whether or not it is present.
 */
#include "RTSTInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RTSTInfo";
// Label for a failure to unwrap the [0] around the tsa; it is reported at the first of the tsa's
// two sites.
constexpr const char kTsaWrapper[] = "asn1Seq";

// An absent ordering reads as FALSE.
void orderingFalse(RObject& self) { static_cast<RTSTInfo&>(self).setOrdering(false); }
}  // namespace

// The tsa (between nonce and extensions) is read and written by hand: it is
// a CHOICE under [0], whose wrapper is a SEQUENCE of its own in the traces.
// Hence also the extensions' own bit.
const Layout& RTSTInfo::layout() {
  using R = RTSTInfo;
  // toASN1Object and readFresh index this array by position: 0 to 7 before the tsa, 8 after it.
  // Inserting or reordering a field means changing those indices too.
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_policy, "policy", Universal(ASN1_TAG_OID), Presence::kRequired),
      R_FIELD(R, m_messageImprint, "messageImprint", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_serialNumber, "serialNumber", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_genTime, "genTime", Universal(ASN1_TAG_GENERALIZEDTIME), Presence::kRequired),
      R_FIELD(R, m_accuracy, "accuracy", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
      R_FIELD(R, m_ordering, "ordering", Universal(ASN1_TAG_BOOLEAN), Presence::kOptional)
          .defaultWhenAbsent(orderingFalse),
      R_FIELD(R, m_nonce, "nonce", Universal(ASN1_TAG_INTEGER), Presence::kOptional),
      R_FIELD(R, m_extensions, "extensions", ImplicitSequence(1), Presence::kOptional).onBit(RTSTInfo::kExtensions),
  };
  // The five required components must be there. A shorter sequence is refused under "count".
  static const Layout kLayout = R_LAYOUT(RTSTInfo, AtLeast(5, "count", veld::rtext::kAtLeast5), kFields);
  return kLayout;
}

RTSTInfo::RTSTInfo() : m_ucBitMask(0) {}

R_RECORD_BASICS(RTSTInfo);

ByteString& RTSTInfo::toASN1Object() {
  const Layout& l = layout();
  Encoder e(*this, l);
  // Version through nonce, indices 0 to 7; the mask is passed with each step.
  for (int i = 0; i < 8; ++i) e.step(l.first[i], m_ucBitMask);
  // The tsa is written only when its bit is set.
  if ((m_ucBitMask & kTsa) != 0) {
    // The wrapper first, then the GeneralName's own error.
    const ByteString& name = m_tsa.toASN1Object();
    if (m_tsa.getError() != 0) {
      // Skipping one site puts the failure on the second tsa site, the "m_tsa" one, as in
      // readFresh.
      e.skipSites(1);
      e.fail(__LINE__, "m_tsa", m_tsa.getErrorMessage().getString());
    } else {
      // Both tsa sites are consumed on every path, so the extensions get the same site number
      // either way.
      e.skipSites(2);
      e.addEncoded(wrapConstructed(0x80, 0, name));
    }
  } else {
    e.skipSites(2);
  }
  // The extensions, index 8, come last.
  e.step(l.first[8], m_ucBitMask);
  return e.finish();
}

int RTSTInfo::readFresh(const ByteString& der) {
  const Layout& l = layout();
  // Presence bits are gathered here and copied to m_ucBitMask only at the end.
  uint32_t bits = 0;
  Decoder d(*this, l, &bits);
  int code = d.open(der);
  if (code == 0) code = d.checkCount();
  // Version through ordering, indices 0 to 6; the loop stops at the first nonzero code.
  for (int i = 0; code == 0 && i < 7; ++i) code = d.step(l.first[i]);
  d.skipSites(1);  // callers know the nonce's sites as 23 and 24
  if (code == 0) code = d.step(l.first[7]);
  // Taken before the two tsa sites are skipped, so the wrapper failure is tsaSite and the
  // GeneralName failure is tsaSite + 1.
  const int tsaSite = d.site();
  d.skipSites(2);
  // Only a component tagged [0] is taken as the tsa; otherwise it is absent and its bit stays
  // clear.
  if (code == 0 && d.matches(Context(0))) {
    ByteString name;
    ByteString why;
    // takeWrapped strips the [0] and gives the inner GeneralName's DER, or the reason it could
    // not.
    if (takeWrapped(d.sequence().getComponent(d.index()), name, why) != 0) {
      code = d.fail(tsaSite, __LINE__, kTsaWrapper, why.getString());
    } else if (m_tsa.fromASN1Object(name) != 0) {
      code = d.fail(tsaSite + 1, __LINE__, "m_tsa", m_tsa.getErrorMessage().getString());
    } else {
      // The bit is set only after the GeneralName decoded; skipComponent then moves past it so the
      // extensions step sees the next component.
      bits |= kTsa;
      d.skipComponent();
    }
  }
  if (code == 0) code = d.step(l.first[8]);
  if (code == 0) code = d.finish();
  // The mask is replaced even when code is nonzero, so after a failure it holds the bits of the
  // components read so far.
  m_ucBitMask = static_cast<unsigned char>(bits);
  return code;
}

int RTSTInfo::setVersion(int version) {
  const Site site = R_SITE;
  // Every version other than 1 is refused before m_version is touched, so the held version stays
  // as it was.
  if (version != 1) {
    return setError(site.file, site.line, kClass, site.method, "version", 1, veld::rtext::kVersionNot1);
  }
  if (m_version.setInteger(version) != 0) {
    return setError(site.file, site.line, kClass, site.method, "m_version", 2, m_version.getErrorMessage().getString());
  }
  return 0;
}

int RTSTInfo::setPolicy(const ByteString& oid) {
  // The member's setter runs first, as an argument; setPrimitive gets only its code. Required
  // members pass no mask.
  return setPrimitive(*this, layout(), R_SITE, m_policy, m_policy.setOID(oid));
}

int RTSTInfo::setMessageImprint(RMessageImprint& imprint) {
  return setMember(*this, layout(), R_SITE, m_messageImprint, imprint);
}

int RTSTInfo::setSerialNumber(const ByteString& serial) {
  return setPrimitive(*this, layout(), R_SITE, m_serialNumber, m_serialNumber.setBigInteger(serial, 0));
}

int RTSTInfo::setNonce(const ByteString& nonce) {
  // Optional members pass the mask so their presence bit can be set.
  return setPrimitive(*this, layout(), R_SITE, m_nonce, m_nonce.setBigInteger(nonce, 0), &m_ucBitMask);
}

int RTSTInfo::setGenTime(int64_t seconds, int fraction) {
  return setPrimitive(*this, layout(), R_SITE, m_genTime, m_genTime.setGMTTime(seconds, fraction));
}

int RTSTInfo::setAccuracy(RAccuracy& accuracy) {
  return setMember(*this, layout(), R_SITE, m_accuracy, accuracy, &m_ucBitMask);
}

int RTSTInfo::setOrdering(bool ordering) {
  return setPrimitive(*this, layout(), R_SITE, m_ordering, m_ordering.setBoolean(ordering), &m_ucBitMask);
}

int RTSTInfo::setTsa(RGeneralName& tsa) {
  RGeneralName copy;
  // The tsa is copied through its DER into a local. m_tsa is replaced only when the copy succeeds,
  // and the bit is set by hand because the tsa is not in the layout.
  if (int code = copyThroughDer(*this, kClass, R_SITE, "m_tsa", tsa, copy)) return code;
  m_tsa = copy;
  m_ucBitMask |= kTsa;
  return 0;
}

int RTSTInfo::setExtensions(RExtensions& extensions) {
  return setMember(*this, layout(), R_SITE, m_extensions, extensions, &m_ucBitMask);
}

int RTSTInfo::getVersion() { return intValue(*this, m_version); }

ByteString& RTSTInfo::getPolicy() { return getOidText(*this, kClass, R_SITE, "m_policy", m_policy); }

int RTSTInfo::getSerialNumber(ByteString& serial) {
  const Site site = R_SITE;
  // The error code is cleared first, so it reflects only this call.
  m_nErrorCode = 0;
  const ByteString& value = m_serialNumber.getValue();
  // A set top bit in the first content octet means a negative INTEGER. For example, 80 01 is
  // refused, while 00 80 passes and gives 80 once the sign octet is dropped. An empty value passes
  // this test.
  if (value.getLength() > 0 && (value.getBytes()[0] & 0x80) != 0) {
    m_nErrorCode = 1;
    return setError(site.file, site.line, kClass, site.method, "m_serialNumber", 1, veld::rtext::kNegativeSerial);
  }
  m_serialNumber.getBigInteger(serial, false);
  return 0;
}

bool RTSTInfo::getOrdering() {
  const ByteString& v = m_ordering.getValue();
  // An empty value, where ordering was never set, reads false. So does any octet other than 0xFF,
  // 0x01 included.
  return v.getLength() > 0 && v.getBytes()[0] == 0xFF;
}

ByteString& RTSTInfo::getNonce() { return getIntOctets(*this, m_nonce, false); }
