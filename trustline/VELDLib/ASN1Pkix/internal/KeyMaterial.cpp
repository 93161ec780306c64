/*
 * Hands key-record values out through the record's shared result buffer and sets the record's
 * error code to 0, or to 1 with a setError trace on failure. It also wipes private-key bytes.
 */
#include "internal/KeyMaterial.h"

namespace veld {
namespace record {

ByteString& getOctets(RObject& self, const char* cls, Site site, const char* label, ASN1Object& member) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  if (member.getError() != 0) {
    Access::error(self) = 1;
    result.clear();
    self.setError(site.file, site.line, cls, site.method, label, 1, member.getErrorMessage().getString());
    return result;
  }
  result = member.getValue();
  return result;
}

ByteString& getUnsignedOctets(RObject& self, const char* cls, Site site, const char* label,
                              ASN1Integer& member, const char* negativeText) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  // The octets land in the result buffer even when the value is negative, so the caller still gets
  // them alongside error 1.
  if (member.getBigInteger(result, false) < 0) {
    Access::error(self) = 1;
    // The integer's trace is copied before the record's own is replaced.
    const ByteString detail(negativeText != nullptr ? ByteString(negativeText) : member.getErrorMessage());
    self.setError(site.file, site.line, cls, site.method, label, 1, detail.getString());
  }
  return result;
}

int intValue(RObject& self, ASN1Integer& member) {
  Access::error(self) = 0;
  return member.getInteger();
}

void wipeKeyMaterial(RObject& self, std::initializer_list<ASN1Object*> members) {
  // Members are wiped first, then the result buffer, since getters may have copied key bytes
  // there.
  for (ASN1Object* m : members) m->getValue().wipe();
  Access::result(self).wipe();
}

}  // namespace record
}  // namespace veld
