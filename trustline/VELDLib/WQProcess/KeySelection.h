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
// member label, the code and the text or callee trace, and the method the
// site names when it is not the caller's own.
struct Refusal {
  const char* member = nullptr;
  int code = 0;
  ByteString detail;
  const char* method = nullptr;

  // The method the site names: the refusing step's own, else the caller's.
  const char* methodOr(const char* caller) const { return method != nullptr ? method : caller; }
};

// Fills `refusal` and gives its code.
int Refuse(Refusal& refusal, const char* member, int code, const ByteString& detail, const char* method = nullptr);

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

// The texts of a KCDSA p size that neither side supports.
constexpr const char kKcdsaSha1Bits[] = "The SHA1 with KCDSA %dbit is not supported.";
constexpr const char kKcdsaHas160Bits[] = "The HAS160 with KCDSA %dbit is not supported.";

// The sites at which one side (the private- or the public-key class)
// refuses a key, and the texts it refuses with.
struct SelectionSites {
  const char* rsaLabel;     // the RSA key record; it does not decode or its modulus does not read: code 1
  int rsaBits;              // "nPrivateKey": a modulus size we do not support
  const char* rsaBitsText;  // "%d": the modulus bits
  int rsaEncode;            // the RSA key does not encode
  int kcdsaParameters;      // "kcdsaParams": the KCDSA parameters do not decode
  int kcdsaHash;            // the hash is neither SHA-1 nor HAS-160 (labelled as ec.hashLabel)
  const char* kcdsaHashText;  // may name the hash, "%d"
  int kcdsaSha1Bits, kcdsaHas160Bits;  // "nPrivateKey": a p size we do not support with that hash
  EcSites ec;
  const char* unknownLabel;  // a key algorithm of no family we know
  int unknown;
  const char* unknownText;   // "%s": the key algorithm
};

// The KCDSA code of a key: its parameters must decode, the hash be SHA-1 or
// HAS-160 and p of a size we support. 0, or the failing site's code with the
// rest of its report in `refusal`. `read` and `detail` are
// ReadKcdsaParameters' (2: the Dss-Parms do not encode, which each side
// reports at its own step), `dssParms` its p, q and g.
int SelectKcdsa(const ByteString& parameters, int hashAlg, const SelectionSites& sites, int& algId,
                ByteString& dssParms, int& read, ByteString& detail, Refusal& refusal);

// The one key selection of both sides: the AlgID of a key of a family we
// know and the key as the crypto classes take it, or the refusal of the
// first step that fails. `Side` gives its RSA key record (`RsaKey`), its
// sites (`kSites`) and what differs between a private and a public key once
// the family's checks have passed: `kcdsaKey(key, read, dssParms, detail,
// blob, refusal)` and `ecKey(key, blob, refusal)`. `algId` and `blob` are
// written only on success.
template <class Side>
int SelectKey(Side& side, const ByteString& keyAlgorithm, const ByteString& key, const ByteString& parameters,
              int hashAlg, int& algId, ByteString& blob, Refusal& refusal) {
  const SelectionSites& sites = Side::kSites;
  int selected = 0;
  ByteString der;
  if (keyAlgorithm == kRsaOid) {
    typename Side::RsaKey rsa;
    if (rsa.fromASN1Object(key) != 0) return Refuse(refusal, sites.rsaLabel, 1, rsa.getErrorMessage());
    const int octets = rsa.getModulus().getLength();
    if (rsa.getError() != 0) return Refuse(refusal, sites.rsaLabel, 1, rsa.getErrorMessage());
    selected = RsaAlgID(octets);
    // Both sides have always named the private-key method here.
    if (selected == 0) {
      return Refuse(refusal, "nPrivateKey", sites.rsaBits, FormatText(sites.rsaBitsText, octets * 8),
                    "GetPrivateKeyAlgorithm");
    }
    const ByteString& encoded = rsa.toASN1Object();
    if (rsa.getError() != 0) return Refuse(refusal, sites.rsaLabel, sites.rsaEncode, rsa.getErrorMessage());
    der = encoded;
  } else if (IsKcdsa(keyAlgorithm)) {
    ByteString dssParms, detail;
    int read = 0;
    if (SelectKcdsa(parameters, hashAlg, sites, selected, dssParms, read, detail, refusal) != 0) return refusal.code;
    if (side.kcdsaKey(key, read, dssParms, detail, der, refusal) != 0) return refusal.code;
  } else if (IsEcFamily(keyAlgorithm)) {
    if (SelectCurve(keyAlgorithm, parameters, hashAlg, sites.ec, selected, refusal) != 0) return refusal.code;
    if (side.ecKey(key, der, refusal) != 0) return refusal.code;
  } else {
    return Refuse(refusal, sites.unknownLabel, sites.unknown, FormatText(sites.unknownText, keyAlgorithm));
  }
  blob = der;
  algId = selected;
  return 0;
}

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
