// What the SignedData builder and parser both do with their inputs: find
// the SignedData inside a ContentInfo, and the key identifiers of a
// certificate (its subjectKeyIdentifier extension, the SHA-1 of its key).
#pragma once

#include "ASN1Object.h"
#include "ByteString.h"
#include "PObject.h"
#include "RObject.h"
#include "RTBSCertificate.h"

namespace signed_data_common {

// The error text of a record, a value or a processing object, for a trace.
inline const char* text(RObject& r) { return r.getErrorMessage().getString(); }
inline const char* text(ASN1Object& o) { return o.getErrorMessage().getString(); }
inline const char* text(PObject& p) { return p.getErrorMessage().getString(); }

// `der` is a SignedData, or a ContentInfo (a SEQUENCE of exactly two
// components) of type signedData, whose content is then the SignedData.
// 0 with `signedData` and `wrapped` set; otherwise the failing step's code,
// counted from `firstCode` (not a SEQUENCE "asnSeq", not a ContentInfo
// "asnSeq", its type unreadable "contentInfo", not signedData
// "bsContentType"), traced on `self` under the class and method given.
int UnwrapSignedData(PObject& self, const char* className, const char* method, int firstCode,
                     const ByteString& der, ByteString& signedData, bool& wrapped);

// The SHA-1 of data; 0, or 1 with the trace in `detail`.
int Sha1(const ByteString& data, ByteString& digest, ByteString& detail);

// The contents of the certificate's subjectKeyIdentifier extension: 0 with
// `keyId`, 1 when the certificate has none, 2 when an extension does not
// decode, 3 when its value is no OCTET STRING (trace in `detail`).
int SubjectKeyIdentifierOf(RTBSCertificate& tbs, ByteString& keyId, ByteString& detail);

// The SHA-1 of the certificate's key bits (RFC 5280 section 4.2.1.2, method
// 1): 0, 1 when the bits do not read, 2 when hashing fails.
int KeyBitsSha1(RTBSCertificate& tbs, ByteString& keyId, ByteString& detail);

}  // namespace signed_data_common
