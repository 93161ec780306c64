/*
 * Encrypts a PrivateKeyInfo or arbitrary data under a password into a DER EncryptedPrivateKeyInfo,
 * and decrypts one back. Callers set the password, the data and optionally the PBE type and
 * iteration count; getPKCS8Data then draws a random salt (and, for PBES2, a random IV) in
 * PBE_Initialize, derives key and IV with PBKDF1 or PBKDF2, encrypts with PKCS#5 padding, and
 * wraps the parameters as a PBEParameter or a PBES2 structure. decryptData goes the other way: it
 * parses the identifier into the shared members (salt, IV, iteration count, m_nKeyInfo,
 * m_nKeyLength, m_bDerivedIV), maps it to a type through GetAlgorithm and setPBEAlgorithm, and
 * lets PlaintextChoice pick among one or more readings. The derived key is wiped after each cipher
 * call, and a scope guard clears key and IV whenever either public operation returns.
 */
#include "PPKCS8.h"

#include "ASN1OctetString.h"
#include "ByteCursor.h"
#include "PPKCS12.h"
#include "RAlgorithmIdentifier.h"
#include "REncryptedPrivateKeyInfo.h"
#include "RPBEParameter.h"
#include "RPBES2_params.h"
#include "RPBKDF2_params.h"
#include "RPrivateKeyInfo.h"
#include "RRC2_CBC_Parameter.h"
#include "WQAlgID.h"
#include "WQEncrypt.h"
#include "WQHash.h"
#include "WQMac.h"
#include "WQRandom.h"
#include "internal/PasswordSettings.h"
#include "internal/PrivateKeyInfoDecode.h"

namespace {

// The class name passed to every SET_ERROR and to the shared PrivateKeyInfo decoder.
constexpr const char* kClass = "PPKCS8";
constexpr const char* kPBES2 = "1 2 840 113549 1 5 13";
constexpr const char* kPBKDF2 = "1 2 840 113549 1 5 12";
constexpr const char* kRC2CBC = "1 2 840 113549 3 2";
constexpr const char* kRC5CBC = "1 2 840 113549 3 9";
constexpr const char* kHmacSHA1 = "1 3 6 1 5 5 8 1 2";
constexpr const char* kHmacWithSHA1 = "1 2 840 113549 2 7";  // the PKCS#5 spelling openssl writes
constexpr const char* kPkcs12TripleDES3 = "1 2 840 113549 1 12 1 3";
constexpr const char* kPkcs12TripleDES2 = "1 2 840 113549 1 12 1 4";
// Number of random salt bytes generated when writing.
constexpr int kSaltLength = 8;
// Types at or above this value take PBKDF2 and are written as PBES2; lower types take PBKDF1 and a
// PBEParameter.
constexpr int kFirstPBES2Type = 14;

// Where a PBES1-style type takes its IV from.
enum class IVRule {
  kFromDigest,   // the digest bytes after the key
  kHashedAgain,  // the digest of the digest bytes after the key
  kNone,         // none derived (the fixed-IV SEED type)
  kPBES2,        // the PBKDF2 bytes after the key, or the parameters
};

// One row per PBE type. setPBEAlgorithm copies a row into the matching members.
struct PBEType {
  int type;
  int hashAlgID;  // 0: the PBES2 types leave the hash as it was
  int encAlgID;
  // For the PBES2 rows the derived bytes are split: the key is keyLen - ivLen bytes. For example,
  // type 15 gives 32 - 8 = 24 key bytes, and type 24 gives 32 - 16 = 16.
  int keyLen;     // PBES2: key and IV together
  int ivLen;
  // Digest length for PBKDF1. For PBKDF2 it is the block length of the HMAC-SHA1 PRF.
  int hashLen;
  const char* oid;
  IVRule ivRule;
};

// Worked row: type 5 takes a SHA-1 digest of 20 bytes, keys DES with bytes [0,8) and takes the IV
// from [8,16). Type 7 keys with [0,16), then hashes the remaining 4 bytes again for a 16-byte IV.
const PBEType kTypes[] = {
    {1, ALGID_MD2, ALGID_DES, 8, 8, 16, "1 2 840 113549 1 5 1", IVRule::kFromDigest},
    {2, ALGID_MD2, ALGID_RC2_40, 5, 8, 16, "1 2 840 113549 1 5 4", IVRule::kFromDigest},
    {3, ALGID_MD5, ALGID_DES, 8, 8, 16, "1 2 840 113549 1 5 3", IVRule::kFromDigest},
    {4, ALGID_MD5, ALGID_RC2_40, 5, 8, 16, "1 2 840 113549 1 5 6", IVRule::kFromDigest},
    {5, ALGID_SHA1, ALGID_DES, 8, 8, 20, "1 2 840 113549 1 5 10", IVRule::kFromDigest},
    {6, ALGID_SHA1, ALGID_RC2_40, 5, 8, 20, "1 2 840 113549 1 5 11", IVRule::kFromDigest},
    {7, ALGID_SHA1, ALGID_SEED, 16, 16, 20, "1 2 410 200004 1 15", IVRule::kHashedAgain},
    {8, ALGID_SHA1, ALGID_SEED, 16, 0, 20, "1 2 410 200004 1 4", IVRule::kNone},
    {11, ALGID_SHA1, ALGID_ARIA128, 16, 16, 20, "1 2 410 200004 5 100 2 2", IVRule::kHashedAgain},
    {12, ALGID_HAS160, ALGID_ARIA128, 16, 16, 20, "1 2 410 200004 5 100 2 3", IVRule::kHashedAgain},
    {13, ALGID_SHA1, ALGID_DES_EDE2, 16, 8, 20, "1 2 840 113549 1 12 1 4", IVRule::kFromDigest},
    {14, 0, ALGID_DES, 16, 8, 20, "1 3 14 3 2 7", IVRule::kPBES2},
    {15, 0, ALGID_DES_EDE3, 32, 8, 20, "1 2 840 113549 3 7", IVRule::kPBES2},
    {16, 0, ALGID_RC2_40, 13, 8, 20, kRC2CBC, IVRule::kPBES2},
    {17, 0, ALGID_RC2_64, 16, 8, 20, kRC2CBC, IVRule::kPBES2},
    {18, 0, ALGID_RC2_128, 24, 8, 20, kRC2CBC, IVRule::kPBES2},
    {19, 0, ALGID_RC2_256, 40, 8, 20, kRC2CBC, IVRule::kPBES2},
    {24, 0, ALGID_SEED, 32, 16, 20, "1 2 410 200004 1 4", IVRule::kPBES2},
    {26, 0, ALGID_ARIA128, 32, 16, 20, "1 2 410 200004 5 100 2 1", IVRule::kPBES2},
};

// Linear search by type number. It returns nullptr for numbers not in the table, so
// setPBEAlgorithm leaves the members as they were and getPKCS8Data refuses the type.
const PBEType* FindType(int type) {
  for (const PBEType& t : kTypes) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

// Outer or encryption-scheme identifier to PBE type, for the identifiers
// whose type does not depend on what was read before.
struct OidType {
  const char* oid;
  int type;
  // When true, a match also sets m_bDerivedIV. Only the three-key PKCS#12 row has it; that row
  // maps to the PBES2 DES-EDE3 type 15.
  bool derivedIV;
};

// Only identifiers with a fixed type are listed here. The SEED identifiers and RC2-CBC are
// resolved in GetAlgorithm from what earlier parsing stored.
const OidType kOidTypes[] = {
    {"1 2 840 113549 1 5 1", 1, false},      {"1 2 840 113549 1 5 4", 2, false},
    {"1 2 840 113549 1 5 3", 3, false},      {"1 2 840 113549 1 5 6", 4, false},
    {"1 2 840 113549 1 5 10", 5, false},     {"1 2 840 113549 1 5 11", 6, false},
    {"1 2 410 200004 1 15", 7, false},       {"1 2 410 200004 5 100 2 2", 11, false},
    {"1 2 410 200004 5 100 2 3", 12, false}, {kPkcs12TripleDES2, 13, false},
    {"1 3 14 3 2 7", 14, false},             {"1 2 840 113549 3 7", 15, false},
    {kPkcs12TripleDES3, 15, true},           {"1 2 410 200004 5 100 2 1", 26, false},
};

// RC2 parameter version and PBKDF2 keyLength of each RC2 type.
struct RC2Variant {
  int type;
  int algId;
  // Matched against the RC2 parameter version read into m_nKeyInfo, and written back by
  // makeEncryptionScheme.
  int version;
  // Matched against the PBKDF2 keyLength read into m_nKeyLength. It equals keyLen - ivLen of the
  // type's kTypes row (type 18: 24 - 8 = 16), which is the keyLength makeKeyDerivationFunc writes.
  int keyBytes;
};

const RC2Variant kRC2Variants[] = {
    {16, ALGID_RC2_40, 160, 5},
    {17, ALGID_RC2_64, 120, 8},
    {18, ALGID_RC2_128, 58, 16},
    {19, ALGID_RC2_256, 256, 32},
};

// The returned pointer points into the record's message, so it is only usable while the record
// lives.
const char* TraceOf(RObject& record) { return record.getErrorMessage().getString(); }

int DecodePrivateKeyInfo(RPrivateKeyInfo& record, const ByteString& der) {
  return wqprocess_internal::DecodePrivateKeyInfo(kClass, record, der);
}

// The PrivateKeyInfo a plaintext holds, in the DER that getPrivateKeyInfo
// hands out; non-zero with the record's trace when it holds none. The one
// test of "gives a PrivateKeyInfo" for every reading and for the result.
int ReadPrivateKeyInfo(const ByteString& plain, ByteString& der, ByteString& trace) {
  RPrivateKeyInfo record;
  if (DecodePrivateKeyInfo(record, plain) != 0) {
    trace = record.getErrorMessage();
    return 1;
  }
  // toASN1Object returns a reference, so failure is read from getError rather than from a return
  // code.
  const ByteString& encoded = record.toASN1Object();
  if (record.getError() != 0) {
    trace = record.getErrorMessage();
    return 1;
  }
  // der is assigned only on success, so the caller's buffer stays untouched on failure.
  der = encoded;
  return 0;
}

// The PBES1 identifiers with RC2. Their derivation as stored files and
// peers have it (a 40-bit key DK[0..5), IV DK[5..13)) is read first; where
// that gives no PrivateKeyInfo, the one of RFC 8018 and other tools (64
// effective bits, key DK[0..8), IV DK[8..16)), taken only when it gives one:
// a second reading that stood on its pad alone would let twice as many wrong
// passwords through with garbage.
bool IsPbes1Rc2(int type) { return type == 2 || type == 4 || type == 6; }

// Picks among the readings of one ciphertext: the first plaintext that is a
// PrivateKeyInfo, or else the first non-empty one of a reading that may stand
// without that check. An empty plaintext is never taken.
class PlaintextChoice {
 public:
  // An empty plaintext is only recorded, even after a choice is settled. Once a PrivateKeyInfo has
  // been taken, later offers are ignored. Example: a non-PrivateKeyInfo offered with
  // needPrivateKeyInfo false is held as the fallback; a later PrivateKeyInfo replaces it and
  // settles the choice.
  void offer(const ByteString& plain, bool needPrivateKeyInfo) {
    if (plain.getLength() == 0) {
      m_sawEmpty = true;
      return;
    }
    if (m_settled) return;
    ByteString der, trace;
    if (ReadPrivateKeyInfo(plain, der, trace) == 0) {
      m_plain = plain;
      m_settled = true;
    } else if (!needPrivateKeyInfo && m_plain.getLength() == 0) {
      m_plain = plain;
    }
  }
  // The first failed reading's trace.
  void fail(const ByteString& trace) {
    if (m_failure.getLength() == 0) m_failure = trace;
  }
  bool settled() const { return m_settled; }
  // Returns nullptr when no non-empty plaintext was kept; handOutPlaintext then reports an error.
  const ByteString* chosen() const { return m_plain.getLength() > 0 ? &m_plain : nullptr; }
  bool sawEmpty() const { return m_sawEmpty; }
  const ByteString& failure() const { return m_failure; }

 private:
  ByteString m_plain;
  ByteString m_failure;
  // True only once a plaintext has decoded as a PrivateKeyInfo.
  bool m_settled = false;
  bool m_sawEmpty = false;
};

}  // namespace

// The defaults repeat the kTypes row for type 24 without calling setPBEAlgorithm, so changing the
// default type means changing these values with it.
PPKCS8::PPKCS8()
    : m_ucFlags(0),
      m_nPBEType(24),
      m_nHashAlgID(ALGID_SHA1),
      m_nEncAlgID(ALGID_SEED),
      m_nKeyLen(32),
      m_nIVLen(16),
      m_nHashLen(20),
      m_nKeyInfo(0),
      m_nKeyLength(0),
      m_bsAlgOID("1 2 410 200004 1 4"),
      m_nIterationCount(1024),
      m_nFixedIV(0),
      m_bDerivedIV(0) {}

// The byte strings wipe what they held as they go.
PPKCS8::~PPKCS8() = default;

// Converts the C string and stores it through the ByteString overload.
void PPKCS8::setPassword(const char* password) { setPassword(ByteString(password)); }

// The flag, not the content, is what getPKCS8Data and decryptData check, so an empty password
// still counts as set.
void PPKCS8::setPassword(const ByteString& password) {
  m_bsPassword = password;
  m_ucFlags |= kPasswordSet;
}

// The type number is stored even when it is unknown, and then nothing else changes. A row with
// hashAlgID 0 keeps the previous hash, since PBES2 always derives with HMAC-SHA1.
void PPKCS8::setPBEAlgorithm(int type) {
  m_nPBEType = type;
  const PBEType* t = FindType(type);
  if (t == nullptr) return;
  if (t->hashAlgID != 0) m_nHashAlgID = t->hashAlgID;
  m_nEncAlgID = t->encAlgID;
  m_nKeyLen = t->keyLen;
  m_nIVLen = t->ivLen;
  m_nHashLen = t->hashLen;
  m_bsAlgOID = t->oid;
  // Type 8 has no IV in its row and takes the fixed one loaded in PBE_Initialize. When the IV is
  // marked as derived, its length becomes 16 instead.
  if (type == 8) {
    m_nFixedIV = 1;
    if (m_bDerivedIV) m_nIVLen = 16;
  }
}

// The data is stored without any check, and the function always returns 0.
int PPKCS8::setData(const ByteString& data) {
  m_bsData = data;
  m_ucFlags |= kDataSet;
  return 0;
}

// The input is decoded only to validate it; on failure m_bsData and the flags stay as they were.
int PPKCS8::setPrivateKeyInfo(const ByteString& privateKeyInfo) {
  RPrivateKeyInfo record;
  if (DecodePrivateKeyInfo(record, privateKeyInfo) != 0) {
    return SET_ERROR(kClass, "setPrivateKeyInfo", "privateKeyInfo", 1, TraceOf(record));
  }
  m_bsData = privateKeyInfo;
  m_ucFlags |= kPrivateKeyInfoSet;
  return 0;
}

// Counts below 1 are raised to 1; for example, 0 or -5 gives 1.
void PPKCS8::setIterationCount(int count) { m_nIterationCount = count < 1 ? 1 : count; }

// The key is wiped and the IV only cleared. The guards in getPKCS8Data and decryptData call this
// on every return.
void PPKCS8::forgetSecrets() {
  m_bsDerivedKey.wipe();
  m_bsIV.clear();
}

// Maps an identifier to a type number and may set m_bDerivedIV. m_nKeyInfo is 2 only after
// parseEncryptionScheme's non-RC2 branch, so SEED inside PBES2 gives type 24, while SEED as an
// outer identifier gives type 8.
int PPKCS8::GetAlgorithm(const ByteString& oid, int& type) {
  for (const OidType& o : kOidTypes) {
    if (oid == o.oid) {
      type = o.type;
      if (o.derivedIV) m_bDerivedIV = 1;
      return 0;
    }
  }
  if (oid == "1 2 410 200004 1 4" || oid == "1 2 410 200004 1 4 2") {
    if (m_nKeyInfo == 2) {
      type = 24;
    } else {
      type = 8;
      if (oid == "1 2 410 200004 1 4 2") m_bDerivedIV = 1;
    }
    return 0;
  }
  // RC2 needs the parameter version or the PBKDF2 keyLength, and a non-zero version wins. Example:
  // version absent and keyLength 16 gives type 18; version 120 gives type 17 whatever the
  // keyLength.
  if (oid == kRC2CBC) {
    if (m_nKeyInfo == 0 && m_nKeyLength == 0) {
      return SET_ERROR(kClass, "GetAlgorithm", "m_nKeyInfo & m_nKeyLength", 1, "Key information does not enough.");
    }
    for (const RC2Variant& v : kRC2Variants) {
      if ((m_nKeyInfo != 0 && m_nKeyInfo == v.version) || (m_nKeyInfo == 0 && m_nKeyLength == v.keyBytes)) {
        type = v.type;
        return 0;
      }
    }
    ByteString text;
    if (m_nKeyInfo != 0) {
      text.format("RC2ParameterVersion(%d) is not supported.", m_nKeyInfo);
      return SET_ERROR(kClass, "GetAlgorithm", "m_nKeyInfo", 2, text.getString());
    }
    text.format("RC2KeyLength(%d) is not supported.", m_nKeyLength);
    return SET_ERROR(kClass, "GetAlgorithm", "m_nKeyLength", 3, text.getString());
  }
  ByteString text;
  text.format("bsOID(%s) is unknown OID.", oid.getString());
  return SET_ERROR(kClass, "GetAlgorithm", "bsOID", 1, text.getString());
}

// Non-empty data means writing, so a fresh salt (and, for PBES2, an IV) is drawn. Empty data means
// reading, so the salt and IV already parsed are kept.
int PPKCS8::PBE_Initialize(const ByteString& data) {
  if (data.getLength() > 0) {
    // A salt (or IV) derived from password and data would make equal inputs
    // give equal outputs and fingerprint the key in the clear.
    WQRandom random;
    if (random.GenerateRandom(ALGID_RANDOM_SHA1, kSaltLength, m_bsSalt) != 0 ||
        (m_nPBEType >= kFirstPBES2Type && random.GenerateRandom(ALGID_RANDOM_SHA1, m_nIVLen, m_bsIV) != 0)) {
      return SET_ERROR(kClass, "PBE_Initialize", "random.GenerateRandom", 2, random.getErrorMessage().getString());
    }
  }
  // This must come after the random IV is drawn, because PBKDF2 derives an IV only when m_bsIV is
  // empty.
  if (m_nPBEType >= kFirstPBES2Type) {
    if (PBKDF2() != 0) return SET_ERROR(kClass, "PBE_Initialize", "PBKDF2", 1, m_bsErrorMsg.getString());
  } else if (PBKDF1() != 0) {
    return SET_ERROR(kClass, "PBE_Initialize", "PBKDF1", 3, m_bsErrorMsg.getString());
  }
  // This runs after PBKDF1 because the kNone rule clears m_bsIV; FixedSeedIV then fills it for
  // type 8 unless the IV is marked as derived.
  if (m_nFixedIV == 1 && m_bDerivedIV == 0 && !wqprocess_internal::FixedSeedIV(m_bsIV)) {
    return SET_ERROR(kClass, "PBE_Initialize", "m_nFixedIV", 4,
                     "The fixed IV is not set: TRUSTLINE_PBE_SEED_FIXED_IV must hold 16 decimal digits.");
  }
  return 0;
}

int PPKCS8::PBKDF1() {
  // An unknown type yields no row; the rule then falls back to kNone and the table's IV length is
  // not used.
  const PBEType* t = FindType(m_nPBEType);
  // The engine has no MD2; a derivation over a failed digest would key the
  // cipher with whatever the buffer held.
  if (m_nHashAlgID == ALGID_MD2) {
    return SET_ERROR(kClass, "PBKDF1", "m_nHashAlgID", 1,
                     "MD2 is not supported: the PBE types over MD2 cannot be used.");
  }
  WQHash hash;
  ByteString digest;
  // The digest is taken over the password followed by the salt, with the iteration count passed to
  // DigestData.
  if (hash.DigestData(m_nHashAlgID, m_bsPassword + m_bsSalt, digest, m_nIterationCount) != 0) {
    return SET_ERROR(kClass, "PBKDF1", "hash.DigestData", 2, hash.getErrorMessage().getString());
  }
  const IVRule rule = t != nullptr ? t->ivRule : IVRule::kNone;
  const int ivBytes = rule == IVRule::kFromDigest ? m_nIVLen : 0;
  // The digest must cover the key and any IV taken from it; the rehash rule also needs at least
  // one byte after the key. Example type 7: 16 + 0 ≤ 20 and 16 < 20, so it passes.
  if (m_nKeyLen + ivBytes > digest.getLength() ||
      (rule == IVRule::kHashedAgain && m_nKeyLen >= digest.getLength())) {
    ByteString text;
    text.format("The digest(%d) is too short for a key of %d and an IV of %d bytes.", digest.getLength(), m_nKeyLen,
                ivBytes);
    return SET_ERROR(kClass, "PBKDF1", "m_nKeyLen", 3, text.getString());
  }
  m_bsDerivedKey = digest.subString(0, m_nKeyLen);
  if (rule == IVRule::kFromDigest) {
    m_bsIV = digest.subString(m_nKeyLen, m_nIVLen);
  } else if (rule == IVRule::kHashedAgain) {
    ByteString again;
    if (hash.DigestData(m_nHashAlgID, digest.subString(m_nKeyLen, digest.getLength() - m_nKeyLen), again, 1) != 0) {
      return SET_ERROR(kClass, "PBKDF1", "hash.DigestData", 2, hash.getErrorMessage().getString());
    }
    m_bsIV = again.subString(0, m_nIVLen);
  } else {
    m_bsIV.clear();
  }
  return 0;
}

// Derives keyLen bytes in hashLen blocks. The tail holds the IV, which is used only when neither
// the parameters nor PBE_Initialize supplied one.
int PPKCS8::PBKDF2() {
  // The password keys the PRF once: every block and round of the derivation
  // starts from the hash states it left.
  WQMac prf;
  if (prf.SetKey(ALGID_HMAC_SHA1, m_bsPassword) != 0) {
    return SET_ERROR(kClass, "PBKDF2", "prf.SetKey", 2, prf.getErrorMessage().getString());
  }
  // ceil(length / 20): a length of whole blocks needs no block after them.
  const int blocks = (m_nKeyLen + m_nHashLen - 1) / m_nHashLen;
  ByteString derived;
  for (int i = 0; i < blocks; ++i) {
    ByteString block;
    if (PBKDF2_F(prf, i, block) != 0) return SET_ERROR(kClass, "PBKDF2", "this", 1, m_bsErrorMsg.getString());
    derived += block;
  }
  // Example type 15: keyLen 32 and hashLen 20 give (32 + 19) / 20 = 2 blocks, or 40 bytes. The key
  // is [0,24), the candidate IV is [24,32), and the rest is dropped.
  m_bsDerivedKey = derived.subString(0, m_nKeyLen - m_nIVLen);
  if (m_bsIV.getLength() == 0) m_bsIV = derived.subString(m_nKeyLen - m_nIVLen, m_nIVLen);
  return 0;
}

// A standalone form that keys its own PRF on each call, unlike the overload PBKDF2 uses with one
// shared PRF.
int PPKCS8::PBKDF2_F(int block, ByteString& out) {
  WQMac prf;
  if (prf.SetKey(ALGID_HMAC_SHA1, m_bsPassword) != 0) {
    return SET_ERROR(kClass, "PBKDF2_F", "mac", 1, prf.getErrorMessage().getString());
  }
  return PBKDF2_F(prf, block, out);
}

int PPKCS8::PBKDF2_F(WQMac& prf, int block, ByteString& out) {
  // The block index is zero-based here, but the value appended after the salt starts at 1.
  const unsigned index = unsigned(block) + 1;
  ByteString message = m_bsSalt;
  trustline_base::AppendU32(message, index);
  ByteString u;
  if (prf.GenerateKeyedMAC(message, u) != 0) {
    return SET_ERROR(kClass, "PBKDF2_F", "mac", 1, prf.getErrorMessage().getString());
  }
  ByteString result = u;
  // result starts as the first MAC; with an iteration count of 1, ChainKeyedMAC is skipped and
  // that MAC is the block.
  if (m_nIterationCount > 1 && prf.ChainKeyedMAC(u, result, m_nIterationCount - 1) != 0) {
    return SET_ERROR(kClass, "PBKDF2_F", "mac", 2, prf.getErrorMessage().getString());
  }
  out = result;
  return 0;
}

int PPKCS8::cipher(bool decrypt, const ByteString& input, ByteString& output) {
  // CBC is used only when an IV is present; otherwise mode 0 is passed.
  const int mode = m_bsIV.getLength() > 0 ? ENCMODE_CBC : 0;
  WQEncrypt encrypt;
  const int result = decrypt ? encrypt.DecryptData(m_nEncAlgID, mode, m_bsDerivedKey, m_bsIV, input, output,
                                                   PADDING_PKCS5)
                             : encrypt.EncryptData(m_nEncAlgID, mode, m_bsDerivedKey, m_bsIV, input, output,
                                                   PADDING_PKCS5);
  // The key is wiped whether or not the cipher succeeded, so every Encrypt or Decrypt needs a
  // fresh PBE_Initialize. decryptData repeats it before the second RC2 reading for this reason.
  m_bsDerivedKey.wipe();
  if (result != 0) {
    return SET_ERROR(kClass, "Encrypt", decrypt ? "encrypt.DecryptData()" : "encrypt.EncryptData()", 1,
                     encrypt.getErrorMessage().getString());
  }
  return 0;
}

int PPKCS8::Encrypt(const ByteString& input, ByteString& output) { return cipher(false, input, output); }

int PPKCS8::Decrypt(const ByteString& input, ByteString& output) { return cipher(true, input, output); }

// Writes PBKDF2 with the salt from PBE_Initialize, so it must run after it. keyLength is written
// only for RC2 and RC5; for type 17 it writes 8, which GetAlgorithm's keyBytes match maps back to
// type 17.
int PPKCS8::makeKeyDerivationFunc(RAlgorithmIdentifier& kdf) {
  if (kdf.setAlgorithm(kPBKDF2, true) != 0) return SET_ERROR(kClass, "makeKeyDerivationFunc", "pKDF", 1, TraceOf(kdf));
  RPBKDF2_params params;
  params.setSpecified(m_bsSalt);
  params.setIterationCount(m_nIterationCount);
  if (m_bsAlgOID == kRC2CBC || m_bsAlgOID == kRC5CBC) params.setKeyLength(m_nKeyLen - m_nIVLen);
  ByteString& der = params.toASN1Object();
  if (params.getError() != 0 || kdf.setParameters(der) != 0) {
    return SET_ERROR(kClass, "makeKeyDerivationFunc", "pbkdf2Params", 2, TraceOf(params));
  }
  return 0;
}

// For RC2, the version comes from kRC2Variants by encryption algorithm, and the IV is written into
// the RC2 parameters. Other schemes carry the IV as an OCTET STRING, and RC5 is refused.
int PPKCS8::makeEncryptionScheme(RAlgorithmIdentifier& scheme) {
  if (scheme.setAlgorithm(m_bsAlgOID, true) != 0) {
    return SET_ERROR(kClass, "makeEncryptionScheme", "pES", 1, TraceOf(scheme));
  }
  if (m_bsAlgOID == kRC2CBC) {
    RRC2_CBC_Parameter rc2CBCParam;
    for (const RC2Variant& v : kRC2Variants) {
      if (v.algId == m_nEncAlgID) rc2CBCParam.setRC2ParameterVersion(v.version);
    }
    if (rc2CBCParam.setIV(m_bsIV) != 0) {
      return SET_ERROR(kClass, "makeEncryptionScheme", "rc2CBCParam", 2, TraceOf(rc2CBCParam));
    }
    ByteString& der = rc2CBCParam.toASN1Object();
    if (rc2CBCParam.getError() != 0 || scheme.setParameters(der) != 0) {
      return SET_ERROR(kClass, "makeEncryptionScheme", "pES", 3, TraceOf(rc2CBCParam));
    }
    return 0;
  }
  if (m_bsAlgOID == kRC5CBC) {
    return SET_ERROR(kClass, "makeEncryptionScheme", "RC5", 4, "The RC5 algorithm is not supported.");
  }
  ASN1OctetString asnOctetString;
  asnOctetString.setValue(m_bsIV);
  ByteString& der = asnOctetString.toASN1Object();
  if (asnOctetString.getError() != 0 || scheme.setParameters(der) != 0) {
    return SET_ERROR(kClass, "makeEncryptionScheme", "asnOctetString", 5, asnOctetString.getErrorMessage().getString());
  }
  return 0;
}

// The salt is taken only from the "specified" choice, and the iteration count must pass
// IterationCountAccepted. keyLength is kept for GetAlgorithm's RC2 case. An absent PRF is
// accepted, and a present one must be one of the two HMAC-SHA1 identifiers.
int PPKCS8::parseKeyDerivationFunc(RAlgorithmIdentifier& kdf) {
  if (kdf.getBitMask() == 0) {
    return SET_ERROR(kClass, "parseKeyDerivationFunc", "pKDF", 1, "The parameters are absent.");
  }
  RPBKDF2_params pbkdf2Params;
  if (pbkdf2Params.fromASN1Object(kdf.getParameters()) != 0) {
    return SET_ERROR(kClass, "parseKeyDerivationFunc", "pbkdf2Params", 2, TraceOf(pbkdf2Params));
  }
  if (pbkdf2Params.getBitMask() & RPBKDF2_params::kSpecified) {
    ByteString& salt = pbkdf2Params.getSpecified();
    if (pbkdf2Params.getError() != 0) {
      return SET_ERROR(kClass, "parseKeyDerivationFunc", "pbkdf2Params", 3, TraceOf(pbkdf2Params));
    }
    m_bsSalt = salt;
  }
  const int count = pbkdf2Params.getIterationCount();
  if (pbkdf2Params.getError() != 0 || !wqprocess_internal::IterationCountAccepted(count)) {
    ByteString text;
    text.format("iterationCount(%d) is out of range.", count);
    return SET_ERROR(kClass, "parseKeyDerivationFunc", "pbkdf2Params", 5, text.getString());
  }
  m_nIterationCount = count;
  if (pbkdf2Params.getBitMask() & RPBKDF2_params::kKeyLength) m_nKeyLength = pbkdf2Params.getKeyLength();
  if (pbkdf2Params.getBitMask() & RPBKDF2_params::kPRF) {
    ByteString& prf = pbkdf2Params.getPRF().getAlgorithm();
    if (prf != kHmacSHA1 && prf != kHmacWithSHA1) {
      return SET_ERROR(kClass, "parseKeyDerivationFunc", "pbkdf2Params", 4,
                       "Only support HMAC-SHA-1 Pseudorandom function.");
    }
  }
  return 0;
}

// This must follow parseKeyDerivationFunc, because the GetAlgorithm call at its end reads
// m_nKeyLength for RC2.
int PPKCS8::parseEncryptionScheme(RAlgorithmIdentifier& scheme) {
  const ByteString oid = scheme.getAlgorithm();
  if (oid == kRC2CBC) {
    if (scheme.getBitMask() == 0) {
      return SET_ERROR(kClass, "parseEncryptionScheme", "pES", 1, "The parameters are absent.");
    }
    RRC2_CBC_Parameter rc2CBCParameter;
    if (rc2CBCParameter.fromASN1Object(scheme.getParameters()) != 0) {
      return SET_ERROR(kClass, "parseEncryptionScheme", "rc2CBCParameter", 2, TraceOf(rc2CBCParameter));
    }
    if (rc2CBCParameter.getBitMask() & RRC2_CBC_Parameter::kRC2ParameterVersion) {
      m_nKeyInfo = rc2CBCParameter.getRC2ParameterVersion();
    }
    ByteString& iv = rc2CBCParameter.getIV();
    if (rc2CBCParameter.getError() != 0) {
      return SET_ERROR(kClass, "parseEncryptionScheme", "rc2CBCParameter", 3, TraceOf(rc2CBCParameter));
    }
    m_bsIV = iv;
  } else if (oid == kRC5CBC) {
    return SET_ERROR(kClass, "parseEncryptionScheme", "rc5CBCParameters", 3, "The RC5 algorithm is not supported.");
  } else {
    // An absent or empty parameter leaves m_bsIV empty (decryptData cleared it), so PBKDF2 later
    // derives the IV.
    if (scheme.getBitMask() != 0 && scheme.getParameters().getLength() > 0) {
      ASN1OctetString octets;
      if (octets.fromASN1Object(scheme.getParameters()) != 0) {
        return SET_ERROR(kClass, "parseEncryptionScheme", "this", 9, octets.getErrorMessage().getString());
      }
      m_bsIV = octets.getValue();
    }
    // Marks the PBES2 context that GetAlgorithm uses to pick type 24 for SEED.
    m_nKeyInfo = 2;
  }
  int type = 0;
  if (GetAlgorithm(oid, type) != 0) {
    return SET_ERROR(kClass, "parseEncryptionScheme", "this", 10, m_bsErrorMsg.getString());
  }
  setPBEAlgorithm(type);
  return 0;
}

// Requires the password and either the data or the PrivateKeyInfo flag; both setters store into
// m_bsData. The type must be in kTypes.
int PPKCS8::getPKCS8Data(ByteString& out) {
  if (!(m_ucFlags & kPasswordSet)) {
    return SET_ERROR(kClass, "getPKCS8Data", "Password", 1, "The Password does not setted.");
  }
  if (!(m_ucFlags & (kPrivateKeyInfoSet | kDataSet))) {
    return SET_ERROR(kClass, "getPKCS8Data", "PrivateKeyInfo", 2, "The PrivateKeyInfo or Data does not setted.");
  }
  if (FindType(m_nPBEType) == nullptr) {
    ByteString text;
    text.format("The PBE type(%d) is not supported.", m_nPBEType);
    return SET_ERROR(kClass, "getPKCS8Data", "m_nPBEType", 14, text.getString());
  }
  struct Forget {
    PPKCS8* self;
    ~Forget() { self->forgetSecrets(); }
  } forget{this};
  // Clears what an earlier decryptData may have left: a derived-IV flag would skip the fixed IV
  // for type 8, and a leftover IV would stop PBKDF2 from using its own.
  m_bDerivedIV = 0;
  m_bsIV.clear();
  if (PBE_Initialize(m_bsData) != 0) return SET_ERROR(kClass, "getPKCS8Data", "this", 3, m_bsErrorMsg.getString());
  ByteString encrypted;
  if (Encrypt(m_bsData, encrypted) != 0) return SET_ERROR(kClass, "getPKCS8Data", "this", 4, m_bsErrorMsg.getString());
  RAlgorithmIdentifier algorithm;
  // PBES1 types carry the salt and count under the type's own identifier; PBES2 types nest the KDF
  // and the scheme under the PBES2 identifier.
  if (m_nPBEType < kFirstPBES2Type) {
    RPBEParameter pbeParameter;
    pbeParameter.setSalt(m_bsSalt);
    pbeParameter.setIterationCount(m_nIterationCount);
    ByteString& der = pbeParameter.toASN1Object();
    if (pbeParameter.getError() != 0 || algorithm.setAlgorithm(m_bsAlgOID, true) != 0 ||
        algorithm.setParameters(der) != 0) {
      return SET_ERROR(kClass, "getPKCS8Data", "pbeParameter", 5, TraceOf(pbeParameter));
    }
  } else {
    RAlgorithmIdentifier kdf, scheme;
    if (makeKeyDerivationFunc(kdf) != 0) return SET_ERROR(kClass, "getPKCS8Data", "this", 6, m_bsErrorMsg.getString());
    if (makeEncryptionScheme(scheme) != 0) {
      return SET_ERROR(kClass, "getPKCS8Data", "this", 7, m_bsErrorMsg.getString());
    }
    RPBES2_params pbes2Params;
    if (pbes2Params.setKeyDerivationFunc(kdf) != 0) {
      return SET_ERROR(kClass, "getPKCS8Data", "pbes2Params", 8, TraceOf(pbes2Params));
    }
    if (pbes2Params.setEncryptionScheme(scheme) != 0) {
      return SET_ERROR(kClass, "getPKCS8Data", "pbes2Params", 9, TraceOf(pbes2Params));
    }
    ByteString& der = pbes2Params.toASN1Object();
    if (pbes2Params.getError() != 0 || algorithm.setAlgorithm(kPBES2, true) != 0 ||
        algorithm.setParameters(der) != 0) {
      return SET_ERROR(kClass, "getPKCS8Data", "pbes2Params", 10, TraceOf(pbes2Params));
    }
  }
  REncryptedPrivateKeyInfo encryptedPrivateKeyInfo;
  if (encryptedPrivateKeyInfo.setEncryptionAlgorithm(algorithm) != 0) {
    return SET_ERROR(kClass, "getPKCS8Data", "encryptedPrivateKeyInfo", 11, TraceOf(encryptedPrivateKeyInfo));
  }
  if (encryptedPrivateKeyInfo.setEncryptedData(encrypted) != 0) {
    return SET_ERROR(kClass, "getPKCS8Data", "encryptedPrivateKeyInfo", 12, TraceOf(encryptedPrivateKeyInfo));
  }
  ByteString& der = encryptedPrivateKeyInfo.toASN1Object();
  if (encryptedPrivateKeyInfo.getError() != 0) {
    return SET_ERROR(kClass, "getPKCS8Data", "encryptedPrivateKeyInfo", 13, TraceOf(encryptedPrivateKeyInfo));
  }
  out = der;
  return 0;
}

// Priority: a chosen plaintext, then the empty-plaintext error, then the first failure trace or a
// generic message. The error names "decryptData" for both callers.
int PPKCS8::handOutPlaintext(const ByteString* chosen, bool sawEmpty, const char* member, const ByteString& failure,
                             ByteString& out) {
  if (chosen != nullptr) {
    out = *chosen;
    return 0;
  }
  if (sawEmpty) return SET_ERROR(kClass, "decryptData", "bsDecryptedData", 12, "Decrypted data length zero.");
  return SET_ERROR(kClass, "decryptData", member, POBJECT_PKCS8_DECRYPT,
                   failure.getLength() > 0 ? failure.getString() : "The plaintext is no PrivateKeyInfo.");
}

// needPrivateKeyInfo false (two-key) takes any non-empty plaintext. True (three-key) takes only a
// PrivateKeyInfo, so a failure lets decryptData try the PBKDF2 reading.
int PPKCS8::decryptPkcs12(const ByteString& oid, const ByteString& encryptedData, bool needPrivateKeyInfo,
                          ByteString& out) {
  // Under each password form the PFX reader tries: other tools key the
  // empty password and text beyond ASCII as RFC 7292 has it.
  PPKCS12 pkcs12;
  PPKCS12::PasswordForm forms[2];
  const int count = pkcs12.readingForms(m_bsPassword, forms);
  PlaintextChoice choice;
  // No password form means no attempt, so the reader's error becomes the reported failure.
  if (count == 0) choice.fail(pkcs12.getErrorMessage());
  for (int i = 0; i < count && !choice.settled(); ++i) {
    pkcs12.setPasswordForm(forms[i]);
    ByteString plain;
    if (pkcs12.decrypt(oid, m_bsPassword, m_bsSalt, m_nIterationCount, encryptedData, plain) == 0) {
      choice.offer(plain, needPrivateKeyInfo);
    } else {
      choice.fail(pkcs12.getErrorMessage());
    }
  }
  return handOutPlaintext(choice.chosen(), choice.sawEmpty(), "pkcs12.decrypt", choice.failure(), out);
}

// The encrypted-data member is copied before parsing changes any state, and the parameters fill
// the shared members that PBE_Initialize then uses.
int PPKCS8::decryptData(const ByteString& encrypted, ByteString& out) {
  if (!(m_ucFlags & kPasswordSet)) return SET_ERROR(kClass, "decryptData", "Password", 1, "Password is not found.");
  struct Forget {
    PPKCS8* self;
    ~Forget() { self->forgetSecrets(); }
  } forget{this};
  // The IV is cleared so that one comes only from these parameters or from derivation, never from
  // an earlier call.
  m_bsIV.clear();
  REncryptedPrivateKeyInfo encryptedPrivateKeyInfo;
  if (encryptedPrivateKeyInfo.fromASN1Object(encrypted) != 0) {
    return SET_ERROR(kClass, "decryptData", "encryptedPrivateKeyInfo", 2, TraceOf(encryptedPrivateKeyInfo));
  }
  const ByteString encryptedData = encryptedPrivateKeyInfo.getEncryptedData();
  RAlgorithmIdentifier& pAlgorithmId = encryptedPrivateKeyInfo.getEncryptionAlgorithm();
  const ByteString oid = pAlgorithmId.getAlgorithm();
  if (pAlgorithmId.getError() != 0) return SET_ERROR(kClass, "decryptData", "pAlgorithmId", 3, TraceOf(pAlgorithmId));
  if (oid == kPBES2) {
    if (pAlgorithmId.getBitMask() == 0) {
      return SET_ERROR(kClass, "decryptData", "pAlgorithmId", 4, "The PBES2 parameters are absent.");
    }
    RPBES2_params pbes2Params;
    if (pbes2Params.fromASN1Object(pAlgorithmId.getParameters()) != 0) {
      return SET_ERROR(kClass, "decryptData", "pbes2Params", 5, TraceOf(pbes2Params));
    }
    if (parseKeyDerivationFunc(pbes2Params.getKeyDerivationFunc()) != 0) {
      return SET_ERROR(kClass, "decryptData", "this", 6, m_bsErrorMsg.getString());
    }
    if (parseEncryptionScheme(pbes2Params.getEncryptionScheme()) != 0) {
      return SET_ERROR(kClass, "decryptData", "this", 7, m_bsErrorMsg.getString());
    }
  } else {
    int type = 0;
    if (GetAlgorithm(oid, type) != 0) return SET_ERROR(kClass, "decryptData", "this", 8, m_bsErrorMsg.getString());
    setPBEAlgorithm(type);
    RPBEParameter pbeParameter;
    // PBES1 identifiers must carry a PBEParameter; the type is set first, so the table values are
    // in place before derivation.
    if (pAlgorithmId.getBitMask() == 0 || pbeParameter.fromASN1Object(pAlgorithmId.getParameters()) != 0) {
      return SET_ERROR(kClass, "decryptData", "pbeParameter", 9, TraceOf(pbeParameter));
    }
    const int count = pbeParameter.getIterationCount();
    if (pbeParameter.getError() != 0 || !wqprocess_internal::IterationCountAccepted(count)) {
      ByteString text;
      text.format("iterationCount(%d) is out of range.", count);
      return SET_ERROR(kClass, "decryptData", "pbeParameter", 13, text.getString());
    }
    m_nIterationCount = count;
    m_bsSalt = pbeParameter.getSalt();
    // The PKCS#12 identifiers mean the PKCS#12 derivation. Older writers of
    // this library put PBKDF2 under the three-key one, so that reading is
    // tried when the standard one gives no PrivateKeyInfo.
    if (oid == kPkcs12TripleDES2) return decryptPkcs12(oid, encryptedData, false, out);
    if (oid == kPkcs12TripleDES3 && decryptPkcs12(oid, encryptedData, true, out) == 0) return 0;
  }
  PlaintextChoice choice;
  // Empty data keeps the parsed salt and IV instead of drawing new ones.
  if (PBE_Initialize(ByteString()) != 0) return SET_ERROR(kClass, "decryptData", "this", 10, m_bsErrorMsg.getString());
  ByteString plain;
  if (Decrypt(encryptedData, plain) == 0) {
    // The first reading is taken even when it is not a PrivateKeyInfo, so decryptData also serves
    // arbitrary data.
    choice.offer(plain, false);
  } else {
    choice.fail(m_bsErrorMsg);
  }
  // Example type 4: MD5 gives 16 bytes, and the 8-byte key with an 8-byte IV uses [0,8) and [8,16)
  // exactly. Type 2 fails again in PBKDF1 over MD2, so only the first reading's trace remains.
  if (!choice.settled() && IsPbes1Rc2(m_nPBEType)) {
    m_nEncAlgID = ALGID_RC2_64;
    m_nKeyLen = 8;
    if (PBE_Initialize(ByteString()) == 0 && Decrypt(encryptedData, plain) == 0) choice.offer(plain, true);
    setPBEAlgorithm(m_nPBEType);  // writing keeps the stored form
  }
  return handOutPlaintext(choice.chosen(), choice.sawEmpty(), "Decrypt", choice.failure(), out);
}

// m_bDerivedIV is cleared first because GetAlgorithm only sets it. A plaintext that is not a
// PrivateKeyInfo is still handed out in out, together with the error.
int PPKCS8::getPrivateKeyInfo(const ByteString& encrypted, ByteString& out) {
  m_bDerivedIV = 0;
  ByteString plain;
  const int result = decryptData(encrypted, plain);
  if (result != 0) return SET_ERROR(kClass, "getPrivateKeyInfo", "this", result, m_bsErrorMsg.getString());
  ByteString der, trace;
  if (ReadPrivateKeyInfo(plain, der, trace) != 0) {
    out = plain;
    return SET_ERROR(kClass, "getPrivateKeyInfo", "privateKeyInfo", POBJECT_PKCS8_DECRYPT, trace.getString());
  }
  out = der;
  return 0;
}
