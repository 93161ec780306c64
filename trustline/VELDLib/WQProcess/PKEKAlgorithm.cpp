/*
 * Wraps and unwraps a content-encryption key under the KEK held in m_bsKEK, using two CBC passes
 * of the same cipher. A wrap appends an 8-octet SHA-1 checksum to the prepared key, enciphers it
 * under a random IV, puts the IV in front, reverses the octet order and enciphers again under a
 * fixed IV. An unwrap runs these steps backward and then compares the checksum. Triple DES
 * prepares the key by forcing odd parity, while RC2 puts a length octet in front and pads with
 * random octets to a whole block. A wrap refuses to run before setKEK.
 */
#include "PKEKAlgorithm.h"

#include <algorithm>

#include "ASN1Texts.h"
#include "WQAlgID.h"
#include "WQEncrypt.h"
#include "WQHash.h"
#include "WQRandom.h"
#include "internal/SameOctets.h"

namespace {

constexpr const char kClass[] = "PKEKAlgorithm";
constexpr int kBlock = 8;
constexpr int kTripleDesKey = 24;
// 24 CEK octets and 8 checksum octets give 32 octets through the first pass, and the 8-octet IV in
// front makes 40. Neither pass pads, so the second pass keeps 40.
constexpr int kTripleDesWrapped = 40;
// The smallest RC2 wrap: one block of length octet, CEK and pad, the
// checksum and the IV.
constexpr int kRc2WrappedMin = 3 * kBlock;
// The length octet, the key and the pad together fill whole blocks, so at most 7 random octets
// follow the key.
constexpr int kMaxPad = 7;

// The fixed IV of the second pass.
const ByteString& secondIv() {
  static const ByteString kIv("\x4A\xDD\xA2\x2C\x79\xE8\x21\x05", kBlock);
  return kIv;
}

// The RC2 codes, which also fix RC2's effective key bits.
bool isRc2(int algId) { return algId >= ALGID_RC2_40 && algId <= ALGID_RC2_256; }

// Swaps first with last, moving inward; for an odd length the middle octet stays where it is.
ByteString reversed(const ByteString& in) {
  ByteString out(in);
  const int n = out.getLength();
  for (int i = 0; i < n / 2; ++i) {
    unsigned char a = 0, b = 0;
    out.getAt(i, a);
    out.getAt(n - 1 - i, b);
    out.setAt(i, b);
    out.setAt(n - 1 - i, a);
  }
  return out;
}

// Counts only the seven high bits and sets the low bit so the total of ones is odd. For example,
// 0x00 has no ones and becomes 0x01, while 0x02 already has one and becomes 0x02.
unsigned char withOddParity(unsigned char octet) {
  int ones = 0;
  for (int bit = 1; bit < 8; ++bit) ones += (octet >> bit) & 1;
  return static_cast<unsigned char>((ones & 1) != 0 ? (octet & 0xFE) : (octet | 0x01));
}

// Counts all eight bits, so every octet withOddParity produces passes.
bool hasOddParity(unsigned char octet) {
  int ones = 0;
  for (int bit = 0; bit < 8; ++bit) ones += (octet >> bit) & 1;
  return (ones & 1) != 0;
}

}  // namespace

PKEKAlgorithm::PKEKAlgorithm() = default;
PKEKAlgorithm::~PKEKAlgorithm() = default;

void PKEKAlgorithm::setKEK(const ByteString& kek) { m_bsKEK = kek; }

ByteString& PKEKAlgorithm::getKEK() { return m_bsKEK; }

// Takes at most 24 octets, so a shorter key is forced only as far as it goes. The result is
// appended, so `out` must start empty to hold just the key.
void PKEKAlgorithm::setOddParity(const ByteString& key, ByteString& out) {
  const int n = std::min(key.getLength(), kTripleDesKey);
  ByteString forced(key.getBytes(), n);
  for (int i = 0; i < n; ++i) forced.setAt(i, withOddParity(key.getBytes()[i]));
  out += forced;
}

int PKEKAlgorithm::checkOddParity(const ByteString& key) {
  // A key shorter than 24 octets fails as though its parity were wrong.
  if (key.getLength() < kTripleDesKey) return 1;
  for (int i = 0; i < kTripleDesKey; ++i) {
    if (!hasOddParity(key.getBytes()[i])) return 1;
  }
  return 0;
}

int PKEKAlgorithm::checksum(const char* method, int code, const ByteString& data, ByteString& icv) {
  WQHash hash;
  ByteString digest;
  if (hash.DigestData(ALGID_SHA1, data, digest, 1) != 0) {
    return SET_ERROR(kClass, method, "hash.DigestData()", code, hash.getErrorMessage().getString());
  }
  // Only the first 8 of SHA-1's 20 octets form the checksum: one cipher block.
  icv = digest.subString(0, kBlock);
  return 0;
}

int PKEKAlgorithm::random(const char* method, int length, ByteString& out) {
  WQRandom generator;
  // A generator that returns a different number of octets than asked also counts as failed.
  if (generator.GenerateRandom(ALGID_RANDOM_SHA1, length, out) != 0 || out.getLength() != length) {
    return SET_ERROR(kClass, method, "random", 5, generator.getErrorMessage().getString());
  }
  return 0;
}

int PKEKAlgorithm::wrapPasses(const char* method, int algId, const ByteString& plain, ByteString& wrapped) {
  ByteString icv;
  if (int code = checksum(method, 2, plain, icv)) return code;
  ByteString iv;
  if (int code = random(method, kBlock, iv)) return code;
  ByteString checked(plain);
  checked += icv;
  WQEncrypt cipher;
  ByteString first;
  // PADDING_NONE means the input must already be whole blocks. The callers ensure this: 24 + 8
  // octets for Triple DES, and the block-padded RC2 key plus 8.
  if (cipher.EncryptData(algId, ENCMODE_CBC, m_bsKEK, iv, checked, first, PADDING_NONE) != 0) {
    return SET_ERROR(kClass, method, "encrypt", 3, cipher.getErrorMessage().getString());
  }
  ByteString inOrder(iv);
  inOrder += first;
  ByteString second;
  // The second pass runs over the reversed IV and ciphertext, so the random IV sits inside the
  // output. The output is 8 octets longer than the checked plaintext.
  if (cipher.EncryptData(algId, ENCMODE_CBC, m_bsKEK, secondIv(), reversed(inOrder), second, PADDING_NONE) != 0) {
    return SET_ERROR(kClass, method, "encrypt", 4, cipher.getErrorMessage().getString());
  }
  wrapped = second;
  return 0;
}

int PKEKAlgorithm::unwrapPasses(const char* method, int algId, const ByteString& wrapped, int innerCode,
                                const char* innerText, ByteString& plain) {
  WQEncrypt cipher;
  ByteString outer;
  if (cipher.DecryptData(algId, ENCMODE_CBC, m_bsKEK, secondIv(), wrapped, outer, PADDING_NONE) != 0) {
    return SET_ERROR(kClass, method, "decrypt", 2, cipher.getErrorMessage().getString());
  }
  // Reversing again restores the IV followed by the first-pass ciphertext; the first 8 octets are
  // that IV.
  const ByteString inOrder = reversed(outer);
  const ByteString iv = inOrder.subString(0, kBlock);
  const ByteString inner = inOrder.subString(kBlock, inOrder.getLength() - kBlock);
  if (cipher.DecryptData(algId, ENCMODE_CBC, m_bsKEK, iv, inner, plain, PADDING_NONE) != 0) {
    return SET_ERROR(kClass, method, "decrypt", innerCode,
                     innerText != nullptr ? innerText : cipher.getErrorMessage().getString());
  }
  return 0;
}

int PKEKAlgorithm::wrapTripleDESKey(const ByteString& cek, ByteString& wrapped) {
  static constexpr char kMethod[] = "wrapTripleDESKey";
  // A KEK drawn here would be lost: no caller reads it back.
  if (m_bsKEK.getLength() == 0) return SET_ERROR(kClass, kMethod, "m_bsKEK", 6, "KEK is not set.");
  // Only an exact 24-octet CEK is taken, so setOddParity works on all of it.
  if (cek.getLength() != kTripleDesKey) return SET_ERROR(kClass, kMethod, "bsTBEKey", 1, "bsTBEKey is not 24.");
  ByteString withParity;
  setOddParity(cek, withParity);
  return wrapPasses(kMethod, ALGID_DES_EDE3, withParity, wrapped);
}

int PKEKAlgorithm::unwrapTripleDESKey(const ByteString& wrapped, ByteString& cek) {
  static constexpr char kMethod[] = "unwrapTripleDESKey";
  if (wrapped.getLength() != kTripleDesWrapped) {
    return SET_ERROR(kClass, kMethod, "bsTBDKey", 1, "Encrypted Key length is not 40.");
  }
  ByteString keyAndIcv;
  if (int code = unwrapPasses(kMethod, ALGID_DES_EDE3, wrapped, 2, nullptr, keyAndIcv)) return code;
  const ByteString key = keyAndIcv.subString(0, kTripleDesKey);
  // After both passes 32 octets remain: the 24-octet key followed by the 8-octet checksum.
  const ByteString received = keyAndIcv.subString(kTripleDesKey, keyAndIcv.getLength() - kTripleDesKey);
  ByteString icv;
  if (int code = checksum(kMethod, 3, key, icv)) return code;
  if (!wqprocess_internal::SameOctets(icv, received)) {
    return SET_ERROR(kClass, kMethod, "bsIcv", 4, "Checksum is different.");
  }
  // Parity is checked only once the checksum matches, and `cek` is written only when both hold.
  if (checkOddParity(key) != 0) return SET_ERROR(kClass, kMethod, "bsCek", 5, "Odd parity is incorrect.");
  cek = key;
  return 0;
}

int PKEKAlgorithm::wrapRC2Key(const ByteString& cek, int rc2AlgId, ByteString& wrapped) {
  static constexpr char kMethod[] = "wrapRC2Key";
  // Another code would wrap with another cipher under the RC2 label.
  if (!isRc2(rc2AlgId)) {
    return SET_ERROR(kClass, kMethod, "nAlgorithm", 1,
                     veld::textf("The algorithm(%d) is not supported.", rc2AlgId).c_str());
  }
  if (m_bsKEK.getLength() == 0) return SET_ERROR(kClass, kMethod, "m_bsKEK", 6, "KEK is not set.");
  // Example: a 16-octet CEK gives length octet 16 and 17 octets with it. That leaves rest 1, so 7
  // random octets are added for 24 in all. The wrap is then 24 + 8 checksum + 8 IV = 40 octets.
  const unsigned char length = static_cast<unsigned char>(cek.getLength() & 0xFF);
  ByteString padded(&length, 1);
  padded += cek;
  const int rest = padded.getLength() % kBlock;
  if (rest != 0) {
    ByteString pad;
    if (int code = random(kMethod, kBlock - rest, pad)) return code;
    padded += pad;
  }
  return wrapPasses(kMethod, rc2AlgId, padded, wrapped);
}

int PKEKAlgorithm::unwrapRC2Key(const ByteString& wrapped, int rc2AlgId, ByteString& cek) {
  static constexpr char kMethod[] = "unwrapRC2Key";
  if (wrapped.getLength() % kBlock != 0) {
    return SET_ERROR(kClass, kMethod, "bsTBDKey", 1, "Wrapped content-encryption key is not multiple of 8 octets.");
  }
  // Shorter input leaves no IV, no checksum or no length octet to read.
  if (wrapped.getLength() < kRc2WrappedMin) {
    return SET_ERROR(kClass, kMethod, "bsTBDKey", 1, "Wrapped content-encryption key is shorter than 24 octets.");
  }
  ByteString paddedAndIcv;
  if (int code = unwrapPasses(kMethod, rc2AlgId, wrapped, 3, "Data decryption failed.", paddedAndIcv)) return code;
  // The inner plaintext is the padded key followed by the 8-octet checksum.
  const int paddedLength = paddedAndIcv.getLength() - kBlock;
  const ByteString padded = paddedAndIcv.subString(0, paddedLength);
  const ByteString received = paddedAndIcv.subString(paddedLength, kBlock);
  ByteString icv;
  if (int code = checksum(kMethod, 4, padded, icv)) return code;
  if (!wqprocess_internal::SameOctets(icv, received)) {
    return SET_ERROR(kClass, kMethod, "ICV", 5, "Checksum is different.");
  }
  const int length = padded.getBytes()[0];
  // Example: 40 wrapped octets leave 32, so paddedLength is 24. A length octet of 16 gives pad 24
  // - 16 - 1 = 7, which is accepted.
  const int pad = paddedLength - length - 1;
  if (pad > kMaxPad) return SET_ERROR(kClass, kMethod, "bsLeckpad", 6, "PAD length is more than 7.");
  // Nothing is read past the padded key.
  if (pad < 0) return SET_ERROR(kClass, kMethod, "bsLeckpad", 6, "Key length is more than the octets after it.");
  cek = padded.subString(1, length);
  return 0;
}
