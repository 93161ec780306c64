/*
 * Decodes the records that start with a DistributionPointName under a constructed [0], and turns
 * their reason flags to and from octets. decodePointRecord opens the SEQUENCE and lets decodeName
 * take the optional name. It then steps through the remaining fields with the shared Decoder,
 * gathering presence bits into one mask. The reason-flag helpers set and read a BIT STRING under
 * an IMPLICIT context tag.
 */
#include "internal/DistributionPoints.h"

namespace veld {
namespace record {

namespace {

// The leading [0] name when the next component carries it.
int decodeName(Decoder& d, const Field& f, RDistributionPointName& member, bool& present) {
  present = false;
  // An absent name is not an error; the next component is left for the member fields.
  if (!d.matches(Context(0))) return 0;
  const ByteString component = d.sequence().getComponent(d.index());
  if (d.sequence().getError() != 0) {
    return d.fail(2, f.line, "asnSeq", d.sequence().getErrorMessage().getString());
  }
  // The constructed [0] holds the chosen alternative.
  ByteString alternative;
  ByteString why;
  if (takeWrapped(component, alternative, why) != 0) return d.fail(3, f.line, "asnSeqDP", why.getString());
  member.clearTag();
  if (member.fromASN1Object(alternative) != 0) {
    return d.fail(4, f.line, f.label, member.getErrorMessage().getString());
  }
  d.skipComponent();
  present = true;
  return 0;
}

}  // namespace

int decodePointRecord(RObject& self, const Layout& layout, RDistributionPointName& name,
                      const ByteString& der, unsigned char& mask) {
  uint32_t bits = 0;
  Decoder d(self, layout, &bits);
  if (int code = d.open(der)) return code;
  bool present = false;
  if (int code = decodeName(d, layout.first[0], name, present)) return code;
  if (present) bits |= bitOf(layout, layout.first[0]);
  // Sites 2 to 4 are passed over whether or not the name was there, so each member's sites stay
  // the same.
  d.skipSites(3);
  for (const Field* f = layout.first + 1; f != layout.last; ++f) {
    if (int code = d.step(*f)) return code;
  }
  if (int code = d.finish()) return code;
  // The mask is written only after every step and the final check succeed.
  mask = static_cast<unsigned char>(bits);
  return 0;
}

void setReasonFlags(ASN1BitString& reasons, const ByteString& flags, int tagNo) {
  reasons.setBitString(flags, 1);
  reasons.setImplicit(tagNo, 0x80);
}

int getReasonFlags(RObject& self, const char* cls, Site site, ASN1BitString& reasons,
                   ByteString& flags, int* unusedBits) {
  int unused = 0;
  const ByteString bits = reasons.getBitString(unused);
  if (reasons.getValueLength() == 0) {
    return self.setError(site.file, site.line, cls, site.method, "m_reasons", 1, "The BIT STRING is empty.");
  }
  flags = bits;
  if (unusedBits != nullptr) *unusedBits = unused;
  return 0;
}

}  // namespace record
}  // namespace veld
