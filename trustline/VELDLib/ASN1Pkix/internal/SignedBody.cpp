/*
 * Copies a decoded certificate's or CRL's SEQUENCE content under a new plain SEQUENCE header, and
 * later returns the first component of those kept bytes as the to-be-signed body.
 */
#include "internal/SignedBody.h"

#include "internal/RecordTexts.h"

namespace veld {
namespace record {

void keepSignedBytes(ASN1Sequence& decoded, ByteString& kept) {
  ASN1Object plain;
  plain.setPrimitiveTag(ASN1_TAG_SEQUENCE);
  plain.setValue(decoded.getValue());
  kept = plain.toASN1Object();
}

ByteString& signedBody(RObject& self, const char* cls, Site site, const char* label,
                       const ByteString& kept) {
  ByteString& result = Access::result(self);
  // Error and result are reset first, so a failure returns an empty buffer.
  Access::error(self) = 0;
  result.clear();
  ASN1Sequence whole;
  // An empty kept buffer means no decode has stored anything yet.
  if (kept.getLength() == 0 || whole.fromASN1Object(kept) != 0 || whole.getComponentCount() == 0) {
    Access::error(self) = 1;
    self.setError(site.file, site.line, cls, site.method, label, 1, rtext::kNothingDecoded);
    return result;
  }
  result = whole.getComponent(0);
  return result;
}

}  // namespace record
}  // namespace veld
