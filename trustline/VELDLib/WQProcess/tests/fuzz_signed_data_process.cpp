// Feeds arbitrary bytes to the SignedData parser as a message from outside,
// verifying: the parse, the verification of every signer and
// counter-signer, and every read-out after it must never crash. The first
// byte chooses what the caller supplied (content, a digest). A message
// that verifies must name a signer certificate for each SignerInfo.
// Seeds: signed-data fixture messages (make_signed_data_fixtures.sh) behind
// a zero mode byte, in corpus/fuzz_signed_data_process/.
// Below 10,000 inputs a second (about 860 on a quiet machine): an input that
// keeps its signers costs a signature verification per signer and
// counter-signer (RSA or ECDSA).
#include "PSignedDataProcess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 32768) return 0;
  const uint8_t mode = data[0];
  const ByteString input(data + 1, static_cast<int>(size - 1));
  PSignedDataProcess p;
  if (mode & 0x01) p.setContent(ByteString("fuzz content"));
  if (mode & 0x02) p.setContentHash(ByteString("01234567890123456789"));
  const int code = p.parseSignedData(input, 1);
  if (code == 0) {
    if (p.getSignerInfoCnt() < 1 || p.getSignerCertCnt() < 1) abort();
    for (int i = 0; i < p.getSignerInfoCnt() && i < 16; ++i) {
      if (p.getSignerCert(i).getLength() == 0) abort();
    }
  }
  ByteString a, b;
  int n = 0;
  int64_t t = 0;
  p.getContent(a);
  p.getContentType(a);
  p.getCerts(a);
  p.getCRLs(a);
  p.getCaPubs(a);
  p.getSignerInfos(a);
  for (int i = 0; i < p.getDigestAlgorithmCnt() && i < 8; ++i) p.getDigestAlgorithm(i, a);
  for (int i = 0; i < 4; ++i) {
    p.getCert(i, a);
    p.getCRL(i, a);
  }
  for (int i = 0; i < p.getSignerInfoCnt() && i < 8; ++i) {
    p.getSignerInfo_Version(i, n);
    p.getSignerInfo_SID(i, n);
    p.getSignerInfo_SID_IssAndSerialNum(i, a, b);
    p.getSignerInfo_SID_SubjectKeyID(i, a);
    p.getSignerInfo_DigestAlg(i, a);
    p.getSignerInfo_SignAlg(i, a);
    p.getSignerInfo_Signature(i, a);
    p.getSignerInfo_SignedAttributes(i, a);
    p.getSigningTime(i, t);
    int count = 0;
    if (p.getUnsignedAttributeCnt(i, count) == 0) {
      for (int k = 0; k < count && k < 8; ++k) p.getUnsignedAttribute(i, k, a, b);
    }
    p.getSignerCert(i);
  }
  return 0;
}
