#include "internal/EnvelopedDataCommon.h"

#include "ASN1Integer.h"
#include "WQAlgID.h"
#include "WQHash.h"
#include "internal/ByteCursor.h"

namespace veld {
namespace envelope {

namespace {

struct Rc2Version {
  int alg;
  int version;
};
constexpr Rc2Version kRc2Versions[] = {
    {ALGID_RC2_40, 160},
    {ALGID_RC2_64, 120},
    {ALGID_RC2_128, 58},
    {ALGID_RC2_256, 256},
};

// One element's identifier and length at the cursor; the cursor is left at
// its content, whose length lands in `length`.
bool takeHeader(trustline_base::ByteCursor& cursor, uint8_t& first, size_t& length) {
  trustline_base::BerIdentifier id;
  trustline_base::BerLength len;
  if (cursor.takeBerIdentifier(1, &id) != trustline_base::BerRead::kOk) return false;
  if (cursor.takeBerLength(&len) != trustline_base::BerRead::kOk || len.indefinite) return false;
  if (len.length > cursor.remaining()) return false;
  first = id.first;
  length = len.length;
  return true;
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
  for (const Rc2Version& r : kRc2Versions) {
    if (r.alg == algId) return r.version;
  }
  return 0;
}

int rc2AlgIdOf(int version) {
  for (const Rc2Version& r : kRc2Versions) {
    if (r.version == version) return r.alg;
  }
  return 0;
}

WrapStep makeWrapAlgorithm(int algId, RAlgorithmIdentifier& wrap, ByteString& failedText) {
  ByteString parameter;
  const char* oid = nullptr;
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

WrapStep readWrapAlgorithm(RAlgorithmIdentifier& wrap, int& algId, ByteString& oid, int& rc2Version,
                           ByteString& failedText) {
  oid = wrap.getAlgorithm();
  if (wrap.getError() != 0) {
    failedText = wrap.getErrorMessage();
    return WrapStep::kOid;
  }
  if (oid == kTripleDesWrapOid) {
    algId = ALGID_DES_EDE3;
    return WrapStep::kOk;
  }
  if (oid != kRc2WrapOid) return WrapStep::kAbsent;
  ASN1Integer version;
  if (version.fromASN1Object(wrap.getParameters()) != 0) {
    failedText = version.getErrorMessage();
    return WrapStep::kParameter;
  }
  rc2Version = version.getInteger();
  algId = rc2AlgIdOf(rc2Version);
  return algId != 0 ? WrapStep::kOk : WrapStep::kUnsupported;
}

bool untagged(const ByteString& element, ByteString& sequence) {
  trustline_base::ByteCursor outer(element);
  uint8_t first = 0;
  size_t length = 0;
  if (!takeHeader(outer, first, length) || length != outer.remaining()) return false;
  const size_t headerLength = static_cast<size_t>(element.getLength()) - length;
  // The records' form: the content is one SEQUENCE and nothing else.
  trustline_base::ByteCursor inner(outer.current(), length);
  uint8_t innerFirst = 0;
  size_t innerLength = 0;
  if (takeHeader(inner, innerFirst, innerLength) && innerFirst == 0x30 && innerLength == inner.remaining()) {
    sequence = element.subString(static_cast<int>(headerLength), static_cast<int>(length));
    return sequence.getLength() == static_cast<int>(length);
  }
  // RFC 5652's: the tag stands where the SEQUENCE tag would.
  sequence = element;
  return sequence.setAt(0, 0x30) == 0;
}

}  // namespace envelope
}  // namespace veld
