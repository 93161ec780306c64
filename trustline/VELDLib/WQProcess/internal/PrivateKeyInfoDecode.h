// Decoding a PrivateKeyInfo that stands alone (a plaintext, a caller's key),
// shared by the PKCS#8 and PKCS#12 classes.
#pragma once

#include "ByteString.h"
#include "RPrivateKeyInfo.h"

namespace wqprocess_internal {

// The record decoder takes any outer tag as an implicit tagging of the
// SEQUENCE (a record may sit under a tag inside its container), so a
// plaintext such as D6 81 87 ... would pass and come back re-encoded under
// another tag. A PrivateKeyInfo standing alone is a universal SEQUENCE.
// 0, or the record's code with its trace (1 under `className` for the tag).
int DecodePrivateKeyInfo(const char* className, RPrivateKeyInfo& record, const ByteString& der);

}  // namespace wqprocess_internal
