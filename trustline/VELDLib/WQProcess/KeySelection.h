// What the private- and public-key classes share about key families: the
// key algorithm identifiers they know, the curve table, the signature codes
// of RSA keys and the width of a WTLS ECDSA half. Kept in one place so that
// signing and verifying cannot come to disagree on a code.
#pragma once

#include "ByteString.h"

namespace key_selection {

constexpr const char kRsaOid[] = "1 2 840 113549 1 1 1";
constexpr const char kKcdsaOid[] = "1 2 410 200004 1 1";
constexpr const char kKcdsaOid2[] = "1 2 410 200004 1 21";
constexpr const char kDsaOid[] = "1 2 840 10040 4 1";
constexpr const char kEcPublicKeyOid[] = "1 2 840 10045 2 1";
// Two EC identifiers that pass the family test and are refused once their
// parameters have been read.
constexpr const char kEcKcdsaOid[] = "1 2 410 200004 1 100 2 1";
constexpr const char kEcdsaWithSha1Oid[] = "1 2 840 10045 4 1";

bool IsKcdsa(const ByteString& oid);
bool IsEcFamily(const ByteString& oid);

// The ECDSA code of a named curve, or 0 for a curve we do not support.
int CurveAlgID(const ByteString& curveOid);
// The ECDH code of an ECDSA code, or 0 for anything else.
int AgreementAlgID(int ecdsaAlgId);
// Octets of one half of a WTLS ECDSA signature; 0 for a code that is no
// ECDSA code.
int WtlsHalfWidth(int ecdsaAlgId);

// The RSA signature code of an RSA encryption code (4000 to 4002), a hash
// and the PSS flag; 0 when the table has no such signature.
int RsaSignatureAlgID(int rsaAlgId, int hashAlg, bool pss);
bool IsRsa(int algId);

// `octets` as unsigned big-endian octets without leading zeros.
ByteString StripLeadingZeros(const ByteString& octets);
// `octets` left-padded with zeros to `width`; longer values stay whole.
ByteString PadLeft(const ByteString& octets, int width);

}  // namespace key_selection
