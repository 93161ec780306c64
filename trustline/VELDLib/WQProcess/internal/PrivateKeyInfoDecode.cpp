/*
 * Requires the outer tag to be a universal SEQUENCE (0x30) before the bytes reach the record
 * decoder.
 */
#include "internal/PrivateKeyInfoDecode.h"

namespace wqprocess_internal {

int DecodePrivateKeyInfo(const char* className, RPrivateKeyInfo& record, const ByteString& der) {
  // Empty input is refused here as well, before its first octet would be read.
  if (der.getLength() < 1 || der.getBytes()[0] != 0x30) {
    return record.SET_ERROR(className, "DecodePrivateKeyInfo", "der", 1,
                            "The PrivateKeyInfo is not a universal SEQUENCE.");
  }
  return record.fromASN1Object(der);
}

}  // namespace wqprocess_internal
