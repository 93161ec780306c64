#include "KeySelection.h"

#include <cstring>

#include "WQAlgID.h"

namespace key_selection {
namespace {

struct CurveRow {
  const char* oid;
  int ecdsa;
  int ecdh;
  int halfWidth;
};

constexpr CurveRow kCurves[] = {
    {"1 3 132 0 1", ALGID_ECDSA_SHA1_SECT163K1, ALGID_ECDH_SECT163K1, 21},          // sect163k1
    {"1 2 840 10045 3 0 1", ALGID_ECDSA_SHA1_C2PNB163V1, ALGID_ECDH_C2PNB163V1, 21},  // c2pnb163v1
    {"1 3 132 0 8", ALGID_ECDSA_SHA1_SECP160R1, ALGID_ECDH_SECP160R1, 20},          // secp160r1
};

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

ByteString StripLeadingZeros(const ByteString& octets) {
  int start = 0;
  while (start < octets.getLength() && octets.getBytes()[start] == 0) ++start;
  return octets.subString(start, octets.getLength() - start);
}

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
