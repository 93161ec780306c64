/*
 * Helpers that the EnvelopedData builder and parser share. They cover a small DER header reader
 * and writer for rewriting tag forms, the SHA-1 key identifier, RC2 version lookups in both
 * directions, and making and reading the key-wrap AlgorithmIdentifier. They also include an ECDH
 * private-key rewrite that halves the scalar on cofactor-2 curves. The functions keep no state
 * between calls; they report failure as false, a WrapStep, or a code with the record's trace.
 */
#include "internal/EnvelopedDataCommon.h"

#include "ASN1Integer.h"
#include "ASN1ObjectIdentifier.h"
#include "ByteCursor.h"
#include "RECPrivateKey.h"
#include "RPrivateKeyInfo.h"
#include "WQAlgID.h"
#include "WQHash.h"
#include "internal/Rc2Versions.h"

#include <algorithm>
#include <vector>

namespace veld {
namespace envelope {

namespace {

// One element's identifier and length at the cursor; the cursor is left at
// its content, whose length lands in `length`.
bool takeHeader(trustline_base::ByteCursor& cursor, uint8_t& first, size_t& length) {
  trustline_base::BerIdentifier id;
  trustline_base::BerLength len;
  // Only one-octet identifiers are read. Indefinite lengths and lengths past the bytes left are
  // rejected, so true means the whole content is present.
  if (cursor.takeBerIdentifier(1, &id) != trustline_base::BerRead::kOk) return false;
  if (cursor.takeBerLength(&len) != trustline_base::BerRead::kOk || len.indefinite) return false;
  if (len.length > cursor.remaining()) return false;
  first = id.first;
  length = len.length;
  return true;
}

// The element of one tag octet around `content`.
ByteString encoded(uint8_t tag, const ByteString& content) {
  uint8_t length[trustline_base::kMaxBerLengthOctets];
  // The result is the tag octet, the length octets PutBerLength writes, then the content; a
  // 3-octet content under 0x30 gives 30 03 and the content.
  const size_t n = trustline_base::PutBerLength(static_cast<size_t>(content.getLength()), length);
  ByteString out(&tag, 1);
  out.append(length, static_cast<int>(n));
  out += content;
  return out;
}

// Whether `content` is exactly one SEQUENCE element.
bool oneSequence(const uint8_t* content, size_t length) {
  trustline_base::ByteCursor cursor(content, length);
  uint8_t first = 0;
  size_t inner = 0;
  // True only for a 0x30 header whose content runs exactly to the end, with nothing after it.
  return takeHeader(cursor, first, inner) && first == 0x30 && inner == cursor.remaining();
}

// The group orders of the curves of cofactor 2, big-endian.
struct CofactorTwoCurve {
  const char* oid;
  const char* orderHex;
};
constexpr CofactorTwoCurve kCofactorTwoCurves[] = {
    {"1 3 132 0 1", "04000000000000000000020108a2e0cc0d99f8a5ef"},        // sect163k1
    {"1 2 840 10045 3 0 1", "0400000000000000000001e60fc8821cc74daeafc1"},  // c2pnb163v1
};

// d / 2 modulo the odd order n, as many octets as d had (at least n's).
ByteString halvedModOrder(const ByteString& d, const ByteString& n) {
  // One spare high octet holds the carry out of d + n.
  const size_t width = static_cast<size_t>(std::max(d.getLength(), n.getLength())) + 1;
  std::vector<unsigned> sum(width, 0);
  for (int i = 0; i < d.getLength(); ++i) sum[width - d.getLength() + i] += d.getBytes()[i];
  // An odd d is made even by adding the odd n, because (d + n) / 2 is then exact and congruent to
  // d / 2. For example, d = 3 and n = 5 give 8 / 2 = 4, and 2 · 4 = 8 ≡ 3 mod 5.
  if ((d.getLength() > 0 && (d.getBytes()[d.getLength() - 1] & 1) != 0)) {
    for (int i = 0; i < n.getLength(); ++i) sum[width - n.getLength() + i] += n.getBytes()[i];
  }
  // Carries move from the low octet upward so that each entry is a single octet again.
  for (size_t i = width - 1; i > 0; --i) {
    sum[i - 1] += sum[i] >> 8;
    sum[i] &= 0xFF;
  }
  std::vector<unsigned char> half(width, 0);
  unsigned carry = 0;
  // Shifts the whole number right by one bit, each octet taking the low bit of the octet above it.
  for (size_t i = 0; i < width; ++i) {
    half[i] = static_cast<unsigned char>((carry << 7) | (sum[i] >> 1));
    carry = sum[i] & 1;
  }
  // The spare top octet is dropped, leaving max(d, n) octets.
  const size_t keep = width - 1;
  ByteString out(half.data() + (width - keep), static_cast<int>(keep));
  // The scratch buffers held the private scalar, so they are zeroed before returning.
  std::fill(sum.begin(), sum.end(), 0u);
  std::fill(half.begin(), half.end(), 0);
  return out;
}

}  // namespace

int keyIdentifier(const ByteString& publicKeyBits, ByteString& keyId, ByteString& trace) {
  WQHash hash;
  ByteString digest;
  if (hash.DigestData(ALGID_SHA1, publicKeyBits, digest, 1) != 0) {
    trace = hash.getErrorMessage();
    return 1;
  }
  keyId = digest;
  return 0;
}

int rc2VersionOf(int algId) {
  // Both lookups scan kRc2Versions and return the first match, or 0 when there is none.
  for (const Rc2Version& r : veld::kRc2Versions) {
    if (r.alg == algId) return r.version;
  }
  return 0;
}

int rc2AlgIdOf(int version) {
  for (const Rc2Version& r : veld::kRc2Versions) {
    if (r.version == version) return r.alg;
  }
  return 0;
}

WrapStep makeWrapAlgorithm(int algId, RAlgorithmIdentifier& wrap, ByteString& failedText) {
  ByteString parameter;
  const char* oid = nullptr;
  // Triple DES gets the NULL parameter (05 00) and RC2 gets its version INTEGER; any other code
  // returns kUnsupported without touching wrap.
  if (algId == ALGID_DES_EDE3) {
    oid = kTripleDesWrapOid;
    parameter = ByteString("\x05\x00", 2);
  } else if (rc2VersionOf(algId) != 0) {
    oid = kRc2WrapOid;
    ASN1Integer version;
    version.setInteger(rc2VersionOf(algId));
    parameter = version.toASN1Object();
    if (version.getError() != 0) {
      failedText = version.getErrorMessage();
      return WrapStep::kParameter;
    }
  } else {
    return WrapStep::kUnsupported;
  }
  if (wrap.setAlgorithm(oid, false) != 0) {
    failedText = wrap.getErrorMessage();
    return WrapStep::kOid;
  }
  wrap.setParameters(parameter);
  return WrapStep::kOk;
}

WrapRead readWrapAlgorithm(RAlgorithmIdentifier& wrap) {
  WrapRead read;
  read.oid = wrap.getAlgorithm();
  if (wrap.getError() != 0) {
    read.failedText = wrap.getErrorMessage();
    read.step = WrapStep::kOid;
    return read;
  }
  if (read.oid == kTripleDesWrapOid) {
    read.algId = ALGID_DES_EDE3;
    return read;
  }
  // Any other OID comes back as kAbsent with algId 0 and the OID in read.oid.
  if (read.oid != kRc2WrapOid) {
    read.step = WrapStep::kAbsent;
    return read;
  }
  ASN1Integer version;
  if (version.fromASN1Object(wrap.getParameters()) != 0) {
    read.failedText = version.getErrorMessage();
    read.step = WrapStep::kParameter;
    return read;
  }
  read.rc2Version = version.getInteger();
  read.algId = rc2AlgIdOf(read.rc2Version);
  // A version that no RC2 code has still lands in rc2Version, but algId 0 marks the read
  // kUnsupported.
  if (read.algId == 0) read.step = WrapStep::kUnsupported;
  return read;
}

bool untagged(const ByteString& element, ByteString& sequence) {
  trustline_base::ByteCursor outer(element);
  uint8_t first = 0;
  size_t length = 0;
  if (!takeHeader(outer, first, length) || length != outer.remaining()) return false;
  // The header length is what remains of the element once its content length is taken away.
  const size_t headerLength = static_cast<size_t>(element.getLength()) - length;
  // The records' form: the content is one SEQUENCE and nothing else.
  if (oneSequence(outer.current(), length)) {
    sequence = element.subString(static_cast<int>(headerLength), static_cast<int>(length));
    return sequence.getLength() == static_cast<int>(length);
  }
  // RFC 5652's: the tag stands where the SEQUENCE tag would.
  sequence = element;
  // The length octets are kept and only the tag is replaced: A1 05 … becomes 30 05 ….
  return sequence.setAt(0, 0x30) == 0;
}

bool originatorKeyForRecords(const ByteString& kari, ByteString& out) {
  trustline_base::ByteCursor outer(kari);
  uint8_t first = 0;
  size_t length = 0;
  // The whole input must be one SEQUENCE with nothing after it.
  if (!takeHeader(outer, first, length) || first != 0x30 || length != outer.remaining()) return false;
  ByteString fields;
  while (!outer.empty()) {
    const uint8_t* start = outer.current();
    size_t fieldLength = 0;
    if (!takeHeader(outer, first, fieldLength)) return false;
    const size_t headerLength = static_cast<size_t>(outer.current() - start);
    // Each field is copied whole, header included, so fields that are not rewritten come out byte
    // for byte.
    ByteString field(start, static_cast<int>(headerLength + fieldLength));
    if (first == 0xA0) {
      // The originator: [0] EXPLICIT around the choice.
      trustline_base::ByteCursor choice(outer.current(), fieldLength);
      uint8_t choiceTag = 0;
      size_t keyLength = 0;
      // The originator is rewritten only when [1]'s content is not already a single SEQUENCE, i.e.
      // RFC 5652's form; the records' form passes unchanged.
      if (takeHeader(choice, choiceTag, keyLength) && choiceTag == 0xA1 && keyLength == choice.remaining() &&
          !oneSequence(choice.current(), keyLength)) {
        const ByteString key(choice.current(), static_cast<int>(keyLength));
        // The lengths are encoded again from the inside out, since every wrapper grows.
        field = encoded(0xA0, encoded(0xA1, encoded(0x30, key)));
      }
    }
    fields += field;
    // takeHeader left the cursor at the field's content, so skipping its length reaches the next
    // field.
    if (!outer.skip(fieldLength)) return false;
  }
  out = encoded(0x30, fields);
  return out.getLastError() == 0;
}

bool standardDhPrivateKey(const ByteString& privateKeyInfo, ByteString& out) {
  RPrivateKeyInfo info;
  if (info.fromASN1Object(privateKeyInfo) != 0) return false;
  RAlgorithmIdentifier& algorithm = info.getPrivateKeyAlgorithm();
  ASN1ObjectIdentifier curve;
  const CofactorTwoCurve* found = nullptr;
  // The rewrite applies only to an ecPublicKey key whose named curve is in the table. Any other
  // key, or a curve parameter that does not read, is copied out unchanged with true.
  if (algorithm.getAlgorithm() == kEcPublicKeyOid && curve.fromASN1Object(algorithm.getParameters()) == 0) {
    for (const CofactorTwoCurve& c : kCofactorTwoCurves) {
      if (curve.getOID(' ') == c.oid) found = &c;
    }
  }
  if (found == nullptr) {
    out = privateKeyInfo;
    return true;
  }
  RECPrivateKey key;
  if (key.fromASN1Object(info.getPrivateKey()) != 0) return false;
  const ByteString d = key.getPrivateKey();
  if (key.getError() != 0) return false;
  RECPrivateKey halved;
  // The new ECPrivateKey carries only the halved scalar.
  halved.setPrivateKey(halvedModOrder(d, ByteString(found->orderHex).fromHex()));
  const ByteString halvedDer = halved.toASN1Object();
  // The private key is replaced inside the same PrivateKeyInfo, so its algorithm and curve
  // parameters stay as they were.
  if (halved.getError() != 0 || info.setPrivateKey(halvedDer) != 0) return false;
  const ByteString der = info.toASN1Object();
  if (info.getError() != 0) return false;
  out = der;
  return true;
}

}  // namespace envelope
}  // namespace veld
