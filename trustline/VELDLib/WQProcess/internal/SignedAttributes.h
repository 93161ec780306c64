// The signed attributes the SignedData builder writes for its signers and
// counter-signers: one Attribute from a type and one value, the signingTime
// value, and the DER order of a SET OF.
#pragma once

#include <cstdint>
#include <vector>

#include "ByteString.h"

namespace signed_attributes {

constexpr const char kContentType[] = "1 2 840 113549 1 9 3";
constexpr const char kMessageDigest[] = "1 2 840 113549 1 9 4";
constexpr const char kSigningTime[] = "1 2 840 113549 1 9 5";
constexpr const char kCounterSignature[] = "1 2 840 113549 1 9 6";
constexpr const char kSigningCertificate[] = "1 2 840 113549 1 9 16 2 12";
constexpr int kMaxAttributes = 8;

// The DER of Attribute { type, SET { value } }; 0, or 1 when the type is no
// OID text, 2 when it does not encode; the record's trace in `detail`.
int MakeAttribute(const char* type, const ByteString& value, ByteString& out, ByteString& detail);
// The signingTime value: UTCTime for the years 1950 to 2049, GeneralizedTime
// outside them (RFC 5652 section 11.3). 0, or 1 with the trace in `detail`.
int SigningTimeValue(int64_t seconds, ByteString& out, ByteString& detail);
// Sorts encodings into the order of a DER SET OF (X.690 section 11.6):
// ascending as octet strings, the shorter padded with zero octets at its
// end. Equal encodings keep their order.
void SortDer(std::vector<ByteString>& encodings);

}  // namespace signed_attributes
