/*
 * Translates between the library's hash, cipher and signature codes and AlgorithmIdentifier
 * values, in both directions. Each answer comes from a constant table searched in order with
 * `find`, and the first matching row wins. The writers set the identifier and its parameters
 * (NULL, an empty SEQUENCE, an RC2 parameter or an IV octet string) on the given
 * RAlgorithmIdentifier. The readers compare the identifier text exactly and write the code through
 * the out-pointers. Every refusal goes through SET_ERROR with this class's name, the method, a
 * member label, a numbered code and a formatted text, and the method returns SET_ERROR's result.
 */
#include "PAlgorithmUtil.h"

#include <cstring>

#include "ASN1OctetString.h"
#include "ASN1Texts.h"
#include "RRC2_CBC_Parameter.h"
#include "WQAlgID.h"
#include "internal/Rc2Versions.h"

namespace {

// The class name passed to every SET_ERROR in this file, including the shared signature builder.
constexpr const char kClass[] = "PAlgorithmUtil";

// Parameters an identifier is written with.
enum class Params { kNone, kNull, kDefaultPss };

// The NULL value and the default RSASSA-PSS-params (an empty SEQUENCE), as
// complete elements.
const ByteString& paramsBytes(Params p) {
  static const ByteString kNull("\x05\x00", 2);
  static const ByteString kEmptySequence("\x30\x00", 2);
  // The static objects are built once on first use, so the returned reference outlives the call.
  // Every value other than kNull gives the empty SEQUENCE, and the callers test for kNone before
  // calling.
  return p == Params::kNull ? kNull : kEmptySequence;
}

// The hashes, in the order the readers compare them.
struct Hash {
  int alg;
  const char* oid;
};
// Every hash of kDigestsFromCode has a row here, so hashOid never returns nullptr inside
// makeAlgorithmID.
constexpr Hash kHashes[] = {
    {ALGID_SHA1, "1 3 14 3 2 26"},
    {ALGID_SHA256, "2 16 840 1 101 3 4 2 1"},
    {ALGID_MD2, "1 2 840 113549 2 2"},
    {ALGID_MD4, "1 2 840 113549 2 4"},
    {ALGID_MD5, "1 2 840 113549 2 5"},
    {ALGID_HAS160, "1 2 410 200004 1 2"},
};

// Two wordings of the same refusal, chosen per family through CipherFamily::symmetricText.
constexpr const char kModeIsNot[] = "The nMode(%d) is not supported.";
constexpr const char kModeDoesNot[] = "The nMode(%d) does not supported.";

// The cipher codes this class knows, and what each answers for a mode it
// has no identifier for. Triple DES and RC2 name only their CBC form: an
// identifier for other modes would label ECB or OFB data as CBC.
struct CipherFamily {
  int alg;
  int code2oidCode;
  int symmetricCode;
  const char* symmetricText;
};
// ARIA and ARIA128 share their codes, and so do the four RC2 key sizes. A code with no row is
// refused as unknown: code 6 in code2oid and code 8 in makeSymmetricAlgID.
constexpr CipherFamily kCipherFamilies[] = {
    {ALGID_DES, 1, 1, kModeIsNot},
    {ALGID_SEED, 2, 2, kModeIsNot},
    {ALGID_DES_EDE3, 3, 5, kModeIsNot},
    {ALGID_ARIA, 4, 6, kModeDoesNot},
    {ALGID_ARIA128, 4, 6, kModeDoesNot},
    {ALGID_RC2_40, 5, 7, kModeIsNot},
    {ALGID_RC2_64, 5, 7, kModeIsNot},
    {ALGID_RC2_128, 5, 7, kModeIsNot},
    {ALGID_RC2_256, 5, 7, kModeIsNot},
};

// One identifier serves all four RC2 key sizes. The size is carried by the RC2 parameter version,
// which makeSymmetricAlgID writes and oid2code reads back.
constexpr const char kRc2Oid[] = "1 2 840 113549 3 2";

struct Cipher {
  int alg;
  int mode;
  const char* oid;
};
// Rows are keyed by (alg, mode). Only DES and SEED have ECB and OFB rows. For example,
// code2oid(ALGID_DES_EDE3, oid, ENCMODE_ECB) finds the family and no cipher row, so it refuses
// with code 3.
constexpr Cipher kCiphers[] = {
    {ALGID_DES, ENCMODE_ECB, "1 3 14 3 2 6"},
    {ALGID_DES, ENCMODE_CBC, "1 3 14 3 2 7"},
    {ALGID_DES, ENCMODE_OFB, "1 3 14 3 2 8"},
    {ALGID_DES_EDE3, ENCMODE_CBC, "1 2 840 113549 3 7"},
    {ALGID_SEED, ENCMODE_ECB, "1 2 410 200004 1 3"},
    {ALGID_SEED, ENCMODE_CBC, "1 2 410 200004 1 4"},
    {ALGID_SEED, ENCMODE_OFB, "1 2 410 200004 1 5"},
    {ALGID_RC2_40, ENCMODE_CBC, kRc2Oid},
    {ALGID_RC2_64, ENCMODE_CBC, kRc2Oid},
    {ALGID_RC2_128, ENCMODE_CBC, kRc2Oid},
    {ALGID_RC2_256, ENCMODE_CBC, kRc2Oid},
    {ALGID_ARIA, ENCMODE_CBC, "1 2 410 200004 5 100 2 1"},
    {ALGID_ARIA128, ENCMODE_CBC, "1 2 410 200004 5 100 2 1"},
};

using veld::kRc2Versions;
using veld::Rc2Version;

// The cipher identifiers read back, after the hashes; the OFB ones are not.
constexpr int kByRc2Version = 0;
struct CipherOid {
  const char* oid;
  int alg;  // kByRc2Version: from the parameter version
  int mode;
  // This code is returned when the caller passes a null mode pointer for a cipher identifier.
  int noModeCode;  // when there is nowhere to write the mode
};
// The OFB identifiers have no row, so oid2code refuses them with code 29. The ARIA identifier,
// written for both ARIA codes, reads back as ALGID_ARIA128.
constexpr CipherOid kCipherOids[] = {
    {"1 3 14 3 2 6", ALGID_DES, ENCMODE_ECB, 8},
    {"1 3 14 3 2 7", ALGID_DES, ENCMODE_CBC, 10},
    {"1 2 410 200004 1 3", ALGID_SEED, ENCMODE_ECB, 12},
    {"1 2 410 200004 1 4", ALGID_SEED, ENCMODE_CBC, 14},
    {kRc2Oid, kByRc2Version, ENCMODE_CBC, 16},
    {"1 2 840 113549 3 7", ALGID_DES_EDE3, ENCMODE_CBC, 19},
    {"1 2 410 200004 5 100 2 1", ALGID_ARIA128, ENCMODE_CBC, 25},
};

constexpr const char kRsa[] = "1 2 840 113549 1 1 1";
constexpr const char kPssText[] = "The RSA PSS With Hash Algorithm(%d) dose not supported.";
constexpr const char kIsNotSupport[] = "The Hash Algorithm(%d) is not support.";
constexpr const char kDoseNotSupport[] = "The Hash Algorithm(%d) dose not support.";

// The key algorithms a signature is made with, and how each refuses a hash.
struct KeyFamily {
  const char* keyOid;
  int signCode;
  const char* signText;
  int digestEncCode;  // 0: the SignerInfo form names the key algorithm itself
  const char* digestEncText;
};
// signCode and signText serve makeSignAlgID, and digestEncCode and digestEncText serve
// makeDigestEncAlgID. The first column is compared with the caller's key identifier, so a key
// identifier absent here is refused before any hash is looked at.
constexpr KeyFamily kKeyFamilies[] = {
    {kRsa, 1, "The Hash Algorithm(%d) is not supported.", 0, nullptr},
    {"1 2 840 113549 1 1 10", 3, kPssText, 2, kPssText},
    {"1 2 410 200004 1 1", 5, kIsNotSupport, 4, kDoseNotSupport},
    {"1 2 410 200004 1 21", 7, kIsNotSupport, 6, kDoseNotSupport},
    {"1 2 840 10045 2 1", 11, kDoseNotSupport, 10, kDoseNotSupport},
};

struct Signature {
  const char* keyOid;
  int hash;
  const char* oid;
  Params params;
};
// Rows are keyed by key identifier and hash. Only RSA rows carry NULL parameters, and RSA-PSS is
// offered with SHA-1 only, using the default parameters. For example, an id-ecPublicKey key with
// SHA-256 gives "1 2 840 10045 4 3 2" with no parameters.
constexpr Signature kSignatures[] = {
    {kRsa, ALGID_MD2, "1 2 840 113549 1 1 2", Params::kNull},
    {kRsa, ALGID_MD4, "1 2 840 113549 1 1 3", Params::kNull},
    {kRsa, ALGID_MD5, "1 2 840 113549 1 1 4", Params::kNull},
    {kRsa, ALGID_SHA1, "1 2 840 113549 1 1 5", Params::kNull},
    {kRsa, ALGID_SHA256, "1 2 840 113549 1 1 11", Params::kNull},
    {kRsa, ALGID_HAS160, "1 2 410 200004 1 20", Params::kNull},
    {"1 2 840 113549 1 1 10", ALGID_SHA1, "1 2 840 113549 1 1 10", Params::kDefaultPss},
    {"1 2 410 200004 1 1", ALGID_SHA1, "1 2 410 200004 1 9", Params::kNone},
    {"1 2 410 200004 1 1", ALGID_HAS160, "1 2 410 200004 1 8", Params::kNone},
    {"1 2 410 200004 1 21", ALGID_SHA1, "1 2 410 200004 1 23", Params::kNone},
    {"1 2 410 200004 1 21", ALGID_HAS160, "1 2 410 200004 1 22", Params::kNone},
    {"1 2 840 10045 2 1", ALGID_SHA1, "1 2 840 10045 4 1", Params::kNone},
    {"1 2 840 10045 2 1", ALGID_SHA256, "1 2 840 10045 4 3 2", Params::kNone},
};

// The hash named by a signature identifier (more than the writers make).
constexpr Hash kSignatureHashes[] = {
    {ALGID_SHA1, "1 2 840 113549 1 1 5"},
    {ALGID_SHA1, "1 2 840 10045 4 1"},
    {ALGID_SHA1, "1 2 410 200004 1 9"},
    {ALGID_SHA1, "1 2 410 200004 1 23"},
    {ALGID_SHA1, "1 2 840 10040 4 3"},
    {ALGID_MD5, "1 2 840 113549 1 1 4"},
    {ALGID_MD4, "1 2 840 113549 1 1 3"},
    {ALGID_MD2, "1 2 840 113549 1 1 2"},
    {ALGID_HAS160, "1 2 410 200004 1 8"},
    {ALGID_HAS160, "1 2 410 200004 1 22"},
    {ALGID_HAS160, "1 2 410 200004 1 100 4 1"},
    {ALGID_HAS160, "1 2 410 200004 1 20"},
    {ALGID_SHA256, "1 2 840 113549 1 1 11"},
    {ALGID_SHA256, "1 2 840 10045 4 3 2"},
};

// Digest identifiers from a hash code, with the code of a refusal.
struct DigestFromCode {
  int hash;
  Params params;
  int refusedCode;
};
// refusedCode is used only when setAlgorithm fails. A hash not listed here is refused with code 8
// before any identifier is set.
constexpr DigestFromCode kDigestsFromCode[] = {
    {ALGID_SHA1, Params::kNone, 1},
    {ALGID_HAS160, Params::kNone, 2},
    {ALGID_MD2, Params::kNull, 3},
    {ALGID_MD4, Params::kNull, 4},
    {ALGID_MD5, Params::kNull, 5},
    {ALGID_SHA256, Params::kNone, 6},
};

// Digest identifiers from their text (no MD4; HAS-160 also by its second
// identifier), with the code of a refusal.
struct DigestFromText {
  const char* oid;
  Params params;
  int refusedCode;
};
// Each row writes back its own text as the identifier. MD4 has no row, so its identifier is
// refused with code 3.
constexpr DigestFromText kDigestsFromText[] = {
    {"1 2 840 113549 2 2", Params::kNull, 1},
    {"1 2 840 113549 2 5", Params::kNull, 1},
    {"1 3 14 3 2 26", Params::kNone, 2},
    {"1 2 410 200004 1 2", Params::kNone, 2},
    {"2 16 840 1 101 3 4 2 1", Params::kNone, 2},
    {"1 2 410 200004 1 25", Params::kNone, 2},
};

// Identifier texts match whole: equal length and equal bytes.
bool same(const ByteString& text, const char* oid) {
  // Lengths are compared first, so a text that is only a prefix of a row, such as "1 3 14 3 2 2"
  // against "1 3 14 3 2 26", does not match. The ByteString needs no terminating zero.
  const size_t n = std::strlen(oid);
  return static_cast<size_t>(text.getLength()) == n && std::memcmp(text.getBytes(), oid, n) == 0;
}

// Linear search that returns a pointer into the static table for the first row the predicate
// accepts, or nullptr when none does.
template <class Row, size_t N, class Match>
const Row* find(const Row (&rows)[N], Match match) {
  for (const Row& r : rows) {
    if (match(r)) return &r;
  }
  return nullptr;
}

// Gives nullptr for any code that is not a hash. code2oid relies on this to go on to the cipher
// tables.
const char* hashOid(int alg) {
  const Hash* h = find(kHashes, [&](const Hash& r) { return r.alg == alg; });
  return h != nullptr ? h->oid : nullptr;
}

}  // namespace

PAlgorithmUtil::PAlgorithmUtil() = default;
PAlgorithmUtil::~PAlgorithmUtil() = default;

// Hash codes are answered first and ignore mode. Cipher codes then need a family row and a cipher
// row for the (code, mode) pair. oid is written only on success.
int PAlgorithmUtil::code2oid(int algId, ByteString& oid, int mode) {
  static constexpr char kMethod[] = "code2oid";
  if (const char* hash = hashOid(algId)) {
    oid = hash;
    return 0;
  }
  // The family lookup separates an unknown code (6) from a known cipher used in a mode it has no
  // identifier for, which gets the family's own code.
  const CipherFamily* family = find(kCipherFamilies, [&](const CipherFamily& r) { return r.alg == algId; });
  if (family == nullptr) {
    return SET_ERROR(kClass, kMethod, "nAlg", 6,
                     veld::textf("The Algorithm Code(%d) dose not supported.", algId).c_str());
  }
  const Cipher* cipher = find(kCiphers, [&](const Cipher& r) { return r.alg == algId && r.mode == mode; });
  if (cipher == nullptr) {
    return SET_ERROR(kClass, kMethod, "nAlg", family->code2oidCode,
                     veld::textf("The encryption mode(%d) dose not supported.", mode).c_str());
  }
  oid = cipher->oid;
  return 0;
}

int PAlgorithmUtil::oid2code(const char* oid, int* algId, int* mode, int rc2ParamVersion) {
  static constexpr char kMethod[] = "oid2code";
  // A null oid becomes empty text, which matches no row and so ends in refusal 29.
  const ByteString text(oid != nullptr ? oid : "");
  // A hash writes only *algId. mode is neither read nor written, so it may be null here.
  if (const Hash* h = find(kHashes, [&](const Hash& r) { return same(text, r.oid); })) {
    *algId = h->alg;
    return 0;
  }
  const CipherOid* c = find(kCipherOids, [&](const CipherOid& r) { return same(text, r.oid); });
  if (c == nullptr) {
    return SET_ERROR(kClass, kMethod, "nAlg", 29,
                     veld::textf("%s algorithm is not supported.", text.getString()).c_str());
  }
  // This check comes after the identifier is recognised, so an unknown identifier gets 29 even
  // when mode is null. Nothing is written on this refusal.
  if (mode == nullptr) return SET_ERROR(kClass, kMethod, "bsAlgOid", c->noModeCode, "pMode is NULL.");
  int alg = c->alg;
  // The RC2 key size comes from the caller's parameter version. A version absent from kRc2Versions
  // gives 17, with both outputs left unwritten.
  if (alg == kByRc2Version) {
    const Rc2Version* v = find(kRc2Versions, [&](const Rc2Version& r) { return r.version == rc2ParamVersion; });
    if (v == nullptr) {
      return SET_ERROR(kClass, kMethod, "nParamVer", 17,
                       veld::textf("nParamVer(%d) is not supported.", rc2ParamVersion).c_str());
    }
    alg = v->alg;
  }
  *algId = alg;
  *mode = c->mode;
  return 0;
}

namespace {

// The two signature builders differ only in their codes, labels, texts and
// the SignerInfo's RSA form.
struct SignatureSite {
  const char* method;
  bool signerInfo;
  int unknownKeyCode;
  int refusedCode;
  const char* refusedLabel;
};

// Finds the key family, then either takes the key identifier itself (SignerInfo with RSA) or the
// signature row for the (key, hash) pair. It sets any parameters first and the identifier after
// them.
int makeSignature(PAlgorithmUtil& self, const SignatureSite& site, const ByteString& keyAlg, int hashAlg,
                         RAlgorithmIdentifier& out) {
  const KeyFamily* key = find(kKeyFamilies, [&](const KeyFamily& r) { return same(keyAlg, r.keyOid); });
  if (key == nullptr) {
    return self.SET_ERROR(kClass, site.method, "bsAlg", site.unknownKeyCode,
                          veld::textf("ASymmetric Algorithm(%s) dose not support.", keyAlg.getString()).c_str());
  }
  const char* oid = nullptr;
  Params params = Params::kNull;
  // On this path the hash is never checked. params keeps its initial kNull, so rsaEncryption is
  // written with NULL parameters.
  if (site.signerInfo && key->digestEncCode == 0) {
    oid = key->keyOid;  // rsaEncryption, whatever the hash
  } else {
    const Signature* s = find(kSignatures, [&](const Signature& r) { return std::strcmp(r.keyOid, key->keyOid) == 0 && r.hash == hashAlg; });
    if (s == nullptr) {
      // The same missing row is reported with a different code and text by each builder.
      const int code = site.signerInfo ? key->digestEncCode : key->signCode;
      const char* text = site.signerInfo ? key->digestEncText : key->signText;
      return self.SET_ERROR(kClass, site.method, "nHashAlg", code, veld::textf(text, hashAlg).c_str());
    }
    oid = s->oid;
    params = s->params;
  }
  if (params != Params::kNone) out.setParameters(paramsBytes(params));
  if (out.setAlgorithm(oid, false) != 0) {
    return self.SET_ERROR(kClass, site.method, site.refusedLabel, site.refusedCode, out.getErrorMessage().getString());
  }
  return 0;
}

}  // namespace

int PAlgorithmUtil::makeSignAlgID(const ByteString& keyAlg, int hashAlg, RAlgorithmIdentifier& signAlg) {
  // Codes: 17 for an unknown key family and 18 when setAlgorithm fails.
  static constexpr SignatureSite kSite = {"makeSignAlgID", false, 17, 18, "pSignAlg"};
  return makeSignature(*this, kSite, keyAlg, hashAlg, signAlg);
}

int PAlgorithmUtil::makeDigestEncAlgID(const ByteString& keyAlg, int hashAlg, RAlgorithmIdentifier& digestEncAlg) {
  // Codes: 16 for an unknown key family and 17 when setAlgorithm fails. The SignerInfo flag makes
  // RSA keys name rsaEncryption.
  static constexpr SignatureSite kSite = {"makeDigestEncAlgID", true, 16, 17, "pDigestEncAlg"};
  return makeSignature(*this, kSite, keyAlg, hashAlg, digestEncAlg);
}

int PAlgorithmUtil::getHashAlgFromSignAlg(RAlgorithmIdentifier& signAlg, int* hashAlg) {
  static constexpr char kMethod[] = "getHashAlgFromSignAlg";
  const ByteString oid = signAlg.getAlgorithm();
  // The error is read after getAlgorithm, so an identifier that cannot be read gives 1 before any
  // table lookup.
  if (signAlg.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "pSignAlgID", 1, signAlg.getErrorMessage().getString());
  }
  const Hash* h = find(kSignatureHashes, [&](const Hash& r) { return same(oid, r.oid); });
  if (h == nullptr) {
    return SET_ERROR(kClass, kMethod, "bsSignature", 2,
                     veld::textf("The %s signature algorithm is not supported.", oid.getString()).c_str());
  }
  *hashAlg = h->alg;
  return 0;
}

// Steps: check the family, find the (code, mode) row, build the parameters, set the identifier,
// then set the parameters last. RC2 codes take an RC2 CBC parameter made of version and IV. All
// other codes take the IV as an OCTET STRING.
int PAlgorithmUtil::makeSymmetricAlgID(int algId, int mode, const ByteString& iv, RAlgorithmIdentifier& symmetricAlg) {
  static constexpr char kMethod[] = "makeSymmetricAlgID";
  const CipherFamily* family = find(kCipherFamilies, [&](const CipherFamily& r) { return r.alg == algId; });
  if (family == nullptr) {
    return SET_ERROR(kClass, kMethod, "nAlg", 8, veld::textf("nAlg (%d) is unknown algorithm code.", algId).c_str());
  }
  const Cipher* cipher = find(kCiphers, [&](const Cipher& r) { return r.alg == algId && r.mode == mode; });
  if (cipher == nullptr) {
    return SET_ERROR(kClass, kMethod, "pAlgOID", family->symmetricCode,
                     veld::textf(family->symmetricText, mode).c_str());
  }
  ByteString params;
  // A code is treated as RC2 exactly when kRc2Versions has a row for it, and that row supplies the
  // version to encode.
  const Rc2Version* rc2 = find(kRc2Versions, [&](const Rc2Version& r) { return r.alg == algId; });
  if (rc2 != nullptr) {
    RRC2_CBC_Parameter parameter;
    parameter.setRC2ParameterVersion(rc2->version);
    if (parameter.setIV(iv) != 0) {
      return SET_ERROR(kClass, kMethod, "rc2CBCParameter", 3, parameter.getErrorMessage().getString());
    }
    params = parameter.toASN1Object();
    if (parameter.getError() != 0) {
      return SET_ERROR(kClass, kMethod, "rc2CBCParameter", 4, parameter.getErrorMessage().getString());
    }
  }
  if (symmetricAlg.setAlgorithm(cipher->oid, false) != 0) {
    return SET_ERROR(kClass, kMethod, "pSymmetricAlg", 9, symmetricAlg.getErrorMessage().getString());
  }
  // This encoding runs after setAlgorithm, so on failure 11 symmetricAlg already carries the
  // cipher identifier while setParameters has not been called.
  if (rc2 == nullptr) {
    ASN1OctetString octets;
    octets.setValue(iv);
    params = octets.toASN1Object();
    if (octets.getError() != 0) return SET_ERROR(kClass, kMethod, "asnIv", 11, octets.getErrorMessage().getString());
  }
  symmetricAlg.setParameters(params);
  return 0;
}

int PAlgorithmUtil::makeAlgorithmID(int hashAlg, RAlgorithmIdentifier& digestAlg) {
  static constexpr char kMethod[] = "makeAlgorithmID";
  const DigestFromCode* d = find(kDigestsFromCode, [&](const DigestFromCode& r) { return r.hash == hashAlg; });
  if (d == nullptr) {
    return SET_ERROR(kClass, kMethod, "nAlg", 8, veld::textf("nAlg (%d) is unknown algorithm code.", hashAlg).c_str());
  }
  // The hash was found in kDigestsFromCode, so hashOid gives its identifier and not nullptr.
  if (digestAlg.setAlgorithm(hashOid(hashAlg), false) != 0) {
    return SET_ERROR(kClass, kMethod, "pDigestAlg", d->refusedCode, digestAlg.getErrorMessage().getString());
  }
  if (d->params != Params::kNone) digestAlg.setParameters(paramsBytes(d->params));
  return 0;
}

// Matches the caller's identifier text exactly and writes the row's identifier with NULL
// parameters for MD2 and MD5, and none for the others.
int PAlgorithmUtil::makeDigestAlgID(const ByteString& hashOidText, RAlgorithmIdentifier& digestAlg) {
  static constexpr char kMethod[] = "makeDigestAlgID";
  const DigestFromText* d = find(kDigestsFromText, [&](const DigestFromText& r) { return same(hashOidText, r.oid); });
  if (d == nullptr) {
    return SET_ERROR(kClass, kMethod, "bsAlg", 3,
                     veld::textf("Digest Algorithm(%s) dose not support.", hashOidText.getString()).c_str());
  }
  if (digestAlg.setAlgorithm(d->oid, false) != 0) {
    return SET_ERROR(kClass, kMethod, "pDigestAlg", d->refusedCode, digestAlg.getErrorMessage().getString());
  }
  if (d->params != Params::kNone) digestAlg.setParameters(paramsBytes(d->params));
  return 0;
}

// Only plain hash identifiers are read. For example, the signature identifier "1 2 840 113549 1 1
// 5" is refused with code 2, and getHashAlgFromSignAlg is the reader for that kind.
int PAlgorithmUtil::parseHashAlgID(RAlgorithmIdentifier& hashAlgId, int* hashAlg) {
  static constexpr char kMethod[] = "parseHashAlgID";
  const ByteString oid = hashAlgId.getAlgorithm();
  if (hashAlgId.getError() != 0) {
    return SET_ERROR(kClass, kMethod, "pHashAlgID", 1, hashAlgId.getErrorMessage().getString());
  }
  const Hash* h = find(kHashes, [&](const Hash& r) { return same(oid, r.oid); });
  if (h == nullptr) {
    return SET_ERROR(kClass, kMethod, "bsHashAlg", 2,
                     veld::textf("%s is not supported hash algorithm.", oid.getString()).c_str());
  }
  *hashAlg = h->alg;
  return 0;
}
