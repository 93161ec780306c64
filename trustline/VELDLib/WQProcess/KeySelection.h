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

// The RSA encryption code of a modulus of that many octets; 0 for a size
// we do not support.
int RsaAlgID(int modulusOctets);
// The KCDSA signature code of a p of that many octets and SHA-1 or
// HAS-160; 0 for another size or hash.
int KcdsaAlgID(int pOctets, int hashAlg);
// KCDSA domain parameters read for selection: the octet count of p and
// p, q, g alone as a Dss-Parms DER (j, seed and count play no part in a
// key). 0; 1 when the parameters do not decode, 2 when the Dss-Parms do
// not encode; the record's trace in `detail`.
int ReadKcdsaParameters(const ByteString& parameters, int& pOctets, ByteString& dssParms, ByteString& detail);
// The curve identifier of EcpkParameters. 0; 1 when they do not decode,
// 2 when they name no curve; the record's trace in `detail`.
int ReadNamedCurve(const ByteString& parameters, ByteString& curve, ByteString& detail);

// A refused selection step, for the caller to write at its own site: the
// member label, the code and the text or callee trace.
struct Refusal {
  const char* member = nullptr;
  int code = 0;
  ByteString detail;
};

// The codes and labels of the EC selection on one side.
struct EcSites {
  int decode, noCurve, algorithm, sha256, hash, curve;
  const char* algorithmLabel;
  const char* hashLabel;
  const char* curveText;  // names the curve, "%s"
};
// The ECDSA code of an EC key: the parameters must name a curve of the
// table, the key algorithm be id-ecPublicKey and the hash 0 or SHA-1
// (SHA-256 is refused with the curve's text). 0, or the failing site's code
// with the rest of its report in `refusal`.
int SelectCurve(const ByteString& keyAlgorithm, const ByteString& parameters, int hashAlg, const EcSites& sites,
                int& algId, Refusal& refusal);

// A failure text with its number or identifier filled in.
ByteString FormatText(const char* format, int value);
ByteString FormatText(const char* format, const ByteString& value);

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
