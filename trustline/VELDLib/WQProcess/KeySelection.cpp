/*
 * Maps key algorithm identifiers and their domain parameters to the library's algorithm codes, so
 * the private- and public-key sides share one set of answers. Small constant tables of curves and
 * RSA signature codes are searched linearly. The readers decode KCDSA or EC parameters and return
 * either the values that selection needs or a numbered failure together with the record's trace.
 * SelectKcdsa and SelectCurve run those reads and then the hash and size checks in a fixed order.
 * On the first failure they fill a Refusal through Refuse and return its code, leaving algId
 * unwritten.
 */
#include "KeySelection.h"

#include <cstring>

#include "RKCDSAParameters.h"
#include "RecpkParameters.h"
#include "WQAlgID.h"

namespace key_selection {
namespace {

// One row per supported curve. CurveAlgID searches the rows by identifier and FindCurve by ECDSA
// code, and both stop at the first match, so a duplicate identifier or code would make the later
// row unreachable.
struct CurveRow {
  const char* oid;
  int ecdsa;
  int ecdh;
  int halfWidth;
};

constexpr CurveRow kCurves[] = {
    {"1 3 132 0 1", ALGID_ECDSA_SHA1_SECT163K1, ALGID_ECDH_SECT163K1, 21},            // sect163k1
    {"1 2 840 10045 3 0 1", ALGID_ECDSA_SHA1_C2PNB163V1, ALGID_ECDH_C2PNB163V1, 21},  // c2pnb163v1
    {"1 3 132 0 8", ALGID_ECDSA_SHA1_SECP160R1, ALGID_ECDH_SECP160R1, 20},            // secp160r1
};

// Returns a pointer into the static table, which stays valid for the whole program. Gives nullptr
// for 0 or for any code that is not an ECDSA code of the table.
const CurveRow* FindCurve(int ecdsaAlgId) {
  for (const CurveRow& row : kCurves) {
    if (row.ecdsa == ecdsaAlgId) return &row;
  }
  return nullptr;
}

struct RsaSignatureRow {
  int rsa;
  int hash;
  bool pss;
  int signature;
};

// Each row is keyed by the triple (rsa, hash, pss). PSS appears only with SHA-1, and RSA512 has no
// SHA-256 or PSS row, so RsaSignatureAlgID(ALGID_RSA512, ALGID_SHA256, false) gives 0.
constexpr RsaSignatureRow kRsaSignatures[] = {
    {ALGID_RSA512, ALGID_MD5, false, ALGID_RSA512_MD5},
    {ALGID_RSA512, ALGID_SHA1, false, ALGID_RSA512_SHA1},
    {ALGID_RSA1024, ALGID_MD5, false, ALGID_RSA1024_MD5},
    {ALGID_RSA1024, ALGID_SHA1, false, ALGID_RSA1024_SHA1},
    {ALGID_RSA1024, ALGID_SHA1, true, ALGID_RSA1024_PSS_SHA1},
    {ALGID_RSA1024, ALGID_SHA256, false, ALGID_RSA1024_SHA256},
    {ALGID_RSA2048, ALGID_MD5, false, ALGID_RSA2048_MD5},
    {ALGID_RSA2048, ALGID_SHA1, false, ALGID_RSA2048_SHA1},
    {ALGID_RSA2048, ALGID_SHA1, true, ALGID_RSA2048_PSS_SHA1},
    {ALGID_RSA2048, ALGID_SHA256, false, ALGID_RSA2048_SHA256},
};

}  // namespace

bool IsKcdsa(const ByteString& oid) { return oid == kKcdsaOid || oid == kKcdsaOid2; }

bool IsEcFamily(const ByteString& oid) {
  return oid == kEcPublicKeyOid || oid == kEcKcdsaOid || oid == kEcdsaWithSha1Oid;
}

// The switch takes exact octet counts only, so a 255-octet modulus gives 0 and is not rounded up.
// For example, 256 octets is 2048 bits and gives ALGID_RSA2048.
int RsaAlgID(int modulusOctets) {
  switch (modulusOctets) {
    case 64:
      return ALGID_RSA512;
    case 128:
      return ALGID_RSA1024;
    case 256:
      return ALGID_RSA2048;
    default:
      return 0;
  }
}

int KcdsaAlgID(int pOctets, int hashAlg) {
  // The octet count is turned into an index into both tables. For example, pOctets 128 with SHA-1
  // gives index 1 and so ALGID_KCDSA1024_SHA1, while pOctets 96 gives -1 and returns 0 before
  // either table is read.
  const int size = pOctets == 64 ? 0 : pOctets == 128 ? 1 : pOctets == 256 ? 2 : -1;
  static const int kSha1[] = {ALGID_KCDSA512_SHA1, ALGID_KCDSA1024_SHA1, ALGID_KCDSA2048_SHA1};
  static const int kHas160[] = {ALGID_KCDSA512_HAS160, ALGID_KCDSA1024_HAS160, ALGID_KCDSA2048_HAS160};
  if (size < 0) return 0;
  if (hashAlg == ALGID_SHA1) return kSha1[size];
  if (hashAlg == ALGID_HAS160) return kHas160[size];
  return 0;
}

int ReadKcdsaParameters(const ByteString& parameters, int& pOctets, ByteString& dssParms, ByteString& detail) {
  RKCDSAParameters kcdsa;
  // On a decode failure, pOctets and dssParms are left unwritten.
  if (kcdsa.fromASN1Object(parameters) != 0) {
    detail = kcdsa.getErrorMessage();
    return 1;
  }
  pOctets = kcdsa.getOddPrime().getLength();
  // A fresh object holding only p, q and g, so its encoding carries none of the other fields of
  // the decoded parameters.
  RKCDSAParameters pqg;
  pqg.setP(kcdsa.getOddPrime());
  pqg.setQ(kcdsa.getParam_q());
  pqg.setG(kcdsa.getParam_g());
  const ByteString& der = pqg.toASN1Object();
  if (pqg.getError() != 0) {
    detail = pqg.getErrorMessage();
    return 2;
  }
  dssParms = der;
  return 0;
}

int ReadNamedCurve(const ByteString& parameters, ByteString& curve, ByteString& detail) {
  RecpkParameters ecpk;
  if (ecpk.fromASN1Object(parameters) != 0) {
    detail = ecpk.getErrorMessage();
    return 1;
  }
  // The error is read after getNamedCurve, so parameters that decode but name no curve give 2
  // instead of 1.
  const ByteString& named = ecpk.getNamedCurve();
  if (ecpk.getError() != 0) {
    detail = ecpk.getErrorMessage();
    return 2;
  }
  curve = named;
  return 0;
}

// Returning the code lets a caller fill the refusal and return in a single statement.
int Refuse(Refusal& refusal, const char* member, int code, const ByteString& detail, const char* method) {
  refusal = Refusal{member, code, detail, method};
  return code;
}

int SelectKcdsa(const ByteString& parameters, int hashAlg, const SelectionSites& sites, int& algId,
                ByteString& dssParms, int& read, ByteString& detail, Refusal& refusal) {
  int octets = 0;
  // A result of 2 is not refused here. It passes out through `read` for the caller to report at
  // its own step, and dssParms is then unwritten.
  read = ReadKcdsaParameters(parameters, octets, dssParms, detail);
  if (read == 1) return Refuse(refusal, "kcdsaParams", sites.kcdsaParameters, detail);
  // The hash is checked only after the parameters decode, so undecodable parameters are reported
  // before a bad hash.
  if (hashAlg != ALGID_SHA1 && hashAlg != ALGID_HAS160) {
    return Refuse(refusal, sites.ec.hashLabel, sites.kcdsaHash, FormatText(sites.kcdsaHashText, hashAlg));
  }
  const int selected = KcdsaAlgID(octets, hashAlg);
  if (selected == 0) {
    // The text gives bits as octets times 8. For example, a 96-octet p with SHA-1 reports "The
    // SHA1 with KCDSA 768bit is not supported."
    return hashAlg == ALGID_SHA1
               ? Refuse(refusal, "nPrivateKey", sites.kcdsaSha1Bits, FormatText(kKcdsaSha1Bits, octets * 8))
               : Refuse(refusal, "nPrivateKey", sites.kcdsaHas160Bits, FormatText(kKcdsaHas160Bits, octets * 8));
  }
  algId = selected;
  return 0;
}

ByteString FormatText(const char* format, int value) {
  ByteString text;
  text.format(format, value);
  return text;
}

ByteString FormatText(const char* format, const ByteString& value) {
  ByteString text;
  text.format(format, value.getString());
  return text;
}

int SelectCurve(const ByteString& keyAlgorithm, const ByteString& parameters, int hashAlg, const EcSites& sites,
                int& algId, Refusal& refusal) {
  static const char kAlgorithm[] = "The %s algorithm is not supported.";
  static const char kEcHash[] = "The ECDSA algorithm only support SHA1 and SHA256 algorithm.";
  const auto refuse = [&refusal](const char* member, int code, const ByteString& detail) {
    return Refuse(refusal, member, code, detail);
  };
  ByteString curve, detail;
  const int read = ReadNamedCurve(parameters, curve, detail);
  // Failure 1 (no decode) uses sites.decode and failure 2 (no named curve) uses sites.noCurve.
  if (read != 0) return refuse("ecpkParams", read == 1 ? sites.decode : sites.noCurve, detail);
  // This check runs after the curve is read, so the two other EC-family identifiers are refused
  // for their parameters first whenever those parameters fail.
  if (keyAlgorithm != kEcPublicKeyOid) {
    return refuse(sites.algorithmLabel, sites.algorithm, FormatText(kAlgorithm, keyAlgorithm));
  }
  // SHA-256 is refused even for a curve of the table, and its text names the curve.
  if (hashAlg == ALGID_SHA256) return refuse("bsNamedCurve", sites.sha256, FormatText(sites.curveText, curve));
  // A hash of 0 passes, as SHA-1 does. Any other code gets the fixed ECDSA text.
  if (hashAlg != 0 && hashAlg != ALGID_SHA1) return refuse(sites.hashLabel, sites.hash, kEcHash);
  const int selected = CurveAlgID(curve);
  if (selected == 0) return refuse("bsNamedCurve", sites.curve, FormatText(sites.curveText, curve));
  algId = selected;
  return 0;
}

int CurveAlgID(const ByteString& curveOid) {
  for (const CurveRow& row : kCurves) {
    if (curveOid == row.oid) return row.ecdsa;
  }
  return 0;
}

int AgreementAlgID(int ecdsaAlgId) {
  const CurveRow* row = FindCurve(ecdsaAlgId);
  return row == nullptr ? 0 : row->ecdh;
}

int WtlsHalfWidth(int ecdsaAlgId) {
  const CurveRow* row = FindCurve(ecdsaAlgId);
  return row == nullptr ? 0 : row->halfWidth;
}

int RsaSignatureAlgID(int rsaAlgId, int hashAlg, bool pss) {
  for (const RsaSignatureRow& row : kRsaSignatures) {
    if (row.rsa == rsaAlgId && row.hash == hashAlg && row.pss == pss) return row.signature;
  }
  return 0;
}

bool IsRsa(int algId) { return algId == ALGID_RSA512 || algId == ALGID_RSA1024 || algId == ALGID_RSA2048; }

// Input that is empty or all zeros leaves start equal to the length, so zero octets are asked for.
ByteString StripLeadingZeros(const ByteString& octets) {
  int start = 0;
  while (start < octets.getLength() && octets.getBytes()[start] == 0) ++start;
  return octets.subString(start, octets.getLength() - start);
}

// For example, 20 octets padded to width 21 get one zero octet in front.
ByteString PadLeft(const ByteString& octets, int width) {
  if (octets.getLength() >= width) return octets;
  ByteString padded;
  const int zeros = width - octets.getLength();
  unsigned char zero[64];
  std::memset(zero, 0, sizeof(zero));
  padded.append(zero, zeros);
  padded.append(octets.getBytes(), octets.getLength());
  return padded;
}

}  // namespace key_selection
