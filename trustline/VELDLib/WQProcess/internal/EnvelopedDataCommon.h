// What the EnvelopedData builder and parser share: the identifiers they
// write and compare, the key identifier of a public key, the key-wrap
// AlgorithmIdentifier both ways, and the reading of a kari, kekri or
// originatorKey in either tag form.
#pragma once

#include "ByteString.h"
#include "KeySelection.h"
#include "RAlgorithmIdentifier.h"

namespace veld {
namespace envelope {

constexpr const char kDataOid[] = "1 2 840 113549 1 7 1";
constexpr const char kEnvelopedDataOid[] = "1 2 840 113549 1 7 3";
// The key algorithms, as the key classes name them.
using key_selection::kDsaOid;
using key_selection::kEcPublicKeyOid;
using key_selection::kKcdsaOid;
using key_selection::kRsaOid;
constexpr const char kOaepOid[] = "1 2 840 113549 1 1 7";
constexpr const char kDhOid[] = "1 2 840 10046 2 1";
constexpr const char kEsdhOid[] = "1 2 840 113549 1 9 16 3 5";
constexpr const char kSsdhOid[] = "1 2 840 113549 1 9 16 3 10";
constexpr const char kEcdhStdOid[] = "1 3 133 16 840 63 0 2";
constexpr const char kTripleDesWrapOid[] = "1 2 840 113549 1 9 16 3 6";
constexpr const char kRc2WrapOid[] = "1 2 840 113549 1 9 16 3 7";
constexpr const char kRc2CbcOid[] = "1 2 840 113549 3 2";

// The SHA-1 of a public key's bits, as both sides name a recipient or an
// originator by key identifier. 0, or 1 with the hash's text in `trace`.
int keyIdentifier(const ByteString& publicKeyBits, ByteString& keyId, ByteString& trace);

// RC2's effective key bits as the RC2 parameter spells them: the version of
// an RC2 code (0 for another code) and the code of a version (0 for
// another version).
int rc2VersionOf(int algId);
int rc2AlgIdOf(int version);

// The steps of the key-wrap AlgorithmIdentifier, so each caller reports
// them under its own codes.
enum class WrapStep { kOk, kUnsupported, kOid, kParameter, kAbsent };

// The key wrap that carries a content key of `algId`: Triple DES with NULL
// parameters (RFC 3370), RC2 with the version INTEGER. `failedText` gets
// the failing record's trace.
WrapStep makeWrapAlgorithm(int algId, RAlgorithmIdentifier& wrap, ByteString& failedText);
// What a key-wrap identifier says: how far the read came, the content-key
// code it stands for, the identifier, the RC2 version read (kUnsupported: a
// version of no RC2 code) and, for kOid and kParameter, the record's trace.
struct WrapRead {
  WrapStep step = WrapStep::kOk;
  int algId = 0;
  ByteString oid;
  int rc2Version = 0;
  ByteString failedText;
};
WrapRead readWrapAlgorithm(RAlgorithmIdentifier& wrap);

// A kari, kekri or originatorKey element (first octet 0xA1 or 0xA2) as the
// bare SEQUENCE its record reads: the records write a constructed tag
// around the whole SEQUENCE, RFC 5652 puts the tag in the SEQUENCE's
// place. False when the element is no single complete element.
bool untagged(const ByteString& element, ByteString& sequence);

// A KeyAgreeRecipientInfo SEQUENCE whose originatorKey stands in RFC
// 5652's form, rewritten into the form its record reads (the whole
// OriginatorPublicKey SEQUENCE under the [1] tag); other originators and
// the records' own form come out unchanged. False when it is no SEQUENCE
// of complete elements.
bool originatorKeyForRecords(const ByteString& kari, ByteString& out);

// Single-pass ECDH as other implementations compute it (the stdDH scheme:
// Z from d Q) through the key operations, which run cofactor ECDH (Z from
// h d Q): on the curves of cofactor 2 (sect163k1, c2pnb163v1) the private
// scalar is halved modulo the group order first, so that the doubling
// gives d Q back. The key comes back as a PrivateKeyInfo of that scalar
// and the curve (no public key); keys of cofactor 1 and others come out
// unchanged. False when the key does not read.
bool standardDhPrivateKey(const ByteString& privateKeyInfo, ByteString& out);

}  // namespace envelope
}  // namespace veld
