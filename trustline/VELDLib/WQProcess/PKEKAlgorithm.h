// The CMS key wraps of a content-encryption key (CEK) under a key-encryption
// key (KEK), RFC 3217: Triple DES (a 24-octet CEK with odd parity, 40
// octets out) and RC2 (a CEK of up to 255 octets, with the RC2 code that
// fixes the effective key bits). Each method returns 0 or the code of its
// failing step with the trace in the error text, and writes its output only
// on success. A wrap needs the KEK set (6 "KEK is not set."); a failing
// random generator fails it (5). The KEK, the CEK and every buffer between
// them live in byte strings, which wipe what they release.
//
// `PKEKAlgorithm` wraps a content-encryption key under a KEK with the
// Triple-DES and RC2 key wraps of RFC 3217 (`openssl enc -des3-wrap` opens
// and makes the Triple-DES ones). A wrap needs the KEK set and an RC2 code
// of 3050 to 3054, and fails when the random generator fails; the RC2
// unwrap reads nothing past the padded key. Keys and every buffer between
// them are held in byte strings, which wipe what they release.
#pragma once

#include "ByteString.h"
#include "PObject.h"

class PKEKAlgorithm : public PObject {
 public:
  PKEKAlgorithm();
  ~PKEKAlgorithm() override;

  void setKEK(const ByteString& kek);
  ByteString& getKEK();

  // 1 CEK not 24 octets, 2 digest, 3 and 4 the two passes.
  int wrapTripleDESKey(const ByteString& cek, ByteString& wrapped);
  // 1 not 40 octets, 2 decryption, 3 digest, 4 checksum, 5 parity.
  int unwrapTripleDESKey(const ByteString& wrapped, ByteString& cek);
  // 1 an RC2 code outside 3050..3054, 2 digest, 3 and 4 the two passes.
  int wrapRC2Key(const ByteString& cek, int rc2AlgId, ByteString& wrapped);
  // 1 not a multiple of 8 octets (or too short to hold one wrapped key),
  // 2 and 3 decryption, 4 digest, 5 checksum, 6 pad above 7 or a length
  // octet past the octets that follow it.
  int unwrapRC2Key(const ByteString& wrapped, int rc2AlgId, ByteString& cek);

  // Appends the first 24 octets of `key` with DES odd parity forced.
  void setOddParity(const ByteString& key, ByteString& out);
  // 0 when each of the first 24 octets has odd parity, else 1.
  int checkOddParity(const ByteString& key);

 private:
  // The wrap's steps shared by both forms: the checksum appended, the first
  // pass under a random IV, the IV put in front, the order reversed and the
  // second pass under the fixed IV.
  int wrapPasses(const char* method, int algId, const ByteString& plain, ByteString& wrapped);
  // Both unwraps' passes: the second pass undone (2), the order reversed,
  // and the first pass undone under the IV found (innerCode, with
  // innerText or else the cipher's text), leaving the checked plaintext.
  int unwrapPasses(const char* method, int algId, const ByteString& wrapped, int innerCode, const char* innerText,
                   ByteString& plain);
  // The 8-octet checksum (the start of the SHA-1 digest).
  int checksum(const char* method, int code, const ByteString& data, ByteString& icv);
  int random(const char* method, int length, ByteString& out);

  ByteString m_bsKEK;
};
