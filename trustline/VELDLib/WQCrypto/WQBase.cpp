/*
 * Thin wrappers passing Base64 work to UBase64; the legacy encoder discards the encoder's result
 * code.
 */
#include "WQBase.h"

#include "UBase64.h"

int WQBase::base64Encode(const ByteString& in, ByteString& out) { return UBase64::encode(in, out); }

int WQBase::base64Decode(const ByteString& in, ByteString& out) { return UBase64::decode(in, out); }

void WQBase::base64EncodeLegacy(const ByteString& in, ByteString& out) { (void)UBase64::encode(in, out); }
