// The bytes that a certificate's or a CRL's signature covers. Both records
// keep what they decoded exactly as it came, because re-encoding the body
// from its members gives other bytes when the input was valid BER but not
// DER, and the signature would no longer verify.
#pragma once

#include "ASN1Sequence.h"
#include "ByteString.h"
#include "RObject.h"
#include "internal/RecordLayout.h"

namespace veld {
namespace record {

// The decoded SEQUENCE's components, unchanged, under a plain SEQUENCE
// header (untagged, definite length) into `kept`.
void keepSignedBytes(ASN1Sequence& decoded, ByteString& kept);
// The first component of the kept bytes (the to-be-signed body) in the
// record's result buffer; error code 1 under `label` when nothing is kept.
ByteString& signedBody(RObject& self, const char* cls, Site site, const char* label,
                       const ByteString& kept);

}  // namespace record
}  // namespace veld
