/*
 * Password-based encryption and MAC for PKCS#12 content, with keys, IVs and MAC keys derived by
 * the SHA-1 key derivation in keyGenAsc. The password first becomes two octets per character,
 * either byte by byte or through code page 949 to UTF-16, as m_passwordForm selects; readingForms
 * computes both. runCipher maps a PBE object identifier to a cipher, mode and key length, derives
 * key and IV from password and salt, and runs the cipher. encrypt and makeMac draw a fresh salt on
 * each call and return it, while decrypt and verifyMac first refuse iteration counts outside the
 * accepted range. Outputs are written only on success.
 */
#include "PPKCS12.h"

#include <new>
#include <string>
#include <string_view>

#include "Cp949.h"

#include "SecretBytes.h"
#include "SecureWipe.h"
#include "WQAlgID.h"
#include "WQEncrypt.h"
#include "WQHash.h"
#include "WQMac.h"
#include "WQRandom.h"
#include "internal/PasswordSettings.h"

namespace {

constexpr const char* kClass = "PPKCS12";
constexpr int kHashLength = 20;    // u: SHA-1
constexpr int kBlockLength = 64;   // v: SHA-1's input block
constexpr int kBagSaltLength = 8;
constexpr int kMacSaltLength = 20;
constexpr int kIVLength = 8;

struct Pkcs12Cipher {
  const char* oid;
  int algId;
  int encMode;
  int keyLength;
};

// Each PBE identifier maps to a cipher, a mode and a key length in octets. The RC4 entries carry
// mode 0, which runCipher replaces.
const Pkcs12Cipher kCiphers[] = {
    {"1 2 840 113549 1 12 1 1", ALGID_RC4, 0, 16},
    {"1 2 840 113549 1 12 1 2", ALGID_RC4, 0, 5},
    {"1 2 840 113549 1 12 1 3", ALGID_DES_EDE3, ENCMODE_CBC, 24},
    {"1 2 840 113549 1 12 1 4", ALGID_DES_EDE2, ENCMODE_CBC, 16},
    {"1 2 840 113549 1 12 1 5", ALGID_RC2_128, ENCMODE_CBC, 16},
    {"1 2 840 113549 1 12 1 6", ALGID_RC2_40, ENCMODE_CBC, 5},
};

// `source` repeated to fill the next multiple of 64 bytes (nothing for an
// empty source), appended to `out`.
void AppendRepeated(SecretBytes& out, const ByteString& source) {
  const size_t n = size_t(source.getLength());
  if (n == 0) return;
  // Rounds up to whole blocks: a 20-octet source fills 64 bytes (three copies and part of a
  // fourth), and a 70-octet source fills 128.
  const size_t filled = (n + kBlockLength - 1) / kBlockLength * kBlockLength;
  const size_t start = out.size();
  out.resize(start + filled);
  for (size_t i = 0; i < filled; ++i) out.data()[start + i] = source.getBytes()[i % n];
}

// I_j = (I_j + B + 1) mod 2^512 for every 64-byte block of I, B being A
// repeated to 64 bytes.
void AddToBlocks(SecretBytes& i, const ByteString& a) {
  for (size_t block = 0; block < i.size(); block += kBlockLength) {
    // The carry starts at 1 for the "+ 1". Walking from the last octet to the first adds B's octet
    // at the same index, and the carry out of the first octet is dropped, which makes the sum mod
    // 2^512.
    unsigned carry = 1;
    for (int k = kBlockLength - 1; k >= 0; --k) {
      uint8_t* byte = i.data() + block + size_t(k);
      // B is A repeated, so octet k of B is A[k % 20] for a SHA-1 digest.
      carry += unsigned(*byte) + a.getBytes()[k % a.getLength()];
      *byte = uint8_t(carry);
      carry >>= 8;
    }
  }
}

}  // namespace

// Defaults: certificate bags use the "1 12 1 6" entry (RC2 with a 5-octet key) and key bags "1 12
// 1 3" (Triple DES, 24 octets). Bags use 2000 iterations and the MAC 1024, and passwords are read
// byte-wise.
PPKCS12::PPKCS12()
    : m_nKeyCount(0),
      m_pPKCS12Key(new PKCS12KeyEntry[kMaxKeyEntries]),
      m_pASNOtherCert(new ASN1Sequence()),
      m_bsCertBagEncOID("1 2 840 113549 1 12 1 6"),
      m_bsPkcs8KeyBagEncOID("1 2 840 113549 1 12 1 3"),
      m_nIteration(2000),
      m_nMacIteration(1024),
      m_bAllowNoMac(false),
      m_passwordForm(PasswordForm::kByteWise) {}

PPKCS12::~PPKCS12() = default;

int PPKCS12::asc2uniWithByteString(const ByteString& password, ByteString& out) {
  int status = ByteString::kNoMemory;
  try {
    // Each password byte becomes the low octet of a two-octet character, and the buffer holds two
    // more octets for the closing character.
    SecretBytes uni(size_t(password.getLength()) * 2 + 2);
    for (int k = 0; k < password.getLength(); ++k) uni.data()[2 * k + 1] = password.getBytes()[k];
    status = out.setData(uni.data(), int(uni.size()));
  } catch (const std::bad_alloc&) {
  }
  if (status != 0) return SET_ERROR(kClass, "asc2uniWithByteString", "ucUni", 1, "new failed.");
  return 0;
}

int PPKCS12::keyGenAsc(const ByteString& password, const ByteString& salt, int diversifier, int iterations,
                       int length, ByteString& out) {
  ByteString p;
  if (!passwordBmp(password, p)) return SET_ERROR(kClass, "keyGenAsc", "this", 1, m_bsErrorMsg.getString());
  try {
    SecretBytes i;
    AppendRepeated(i, salt);
    AppendRepeated(i, p);
    SecretBytes d(kBlockLength);
    for (auto k = 0; k < kBlockLength; ++k) d.data()[k] = uint8_t(diversifier);
    ByteString result;
    WQHash hash;
    while (result.getLength() < length) {
      ByteString input(d.data(), int(d.size()));
      input.append(i.data(), int(i.size()));
      ByteString a;
      // Hashes D||I `iterations` times to give this round's A.
      if (hash.DigestData(ALGID_SHA1, input, a, iterations) != 0) {
        return SET_ERROR(kClass, "keyGenAsc", "hash.DigestData", 1, hash.getErrorMessage().getString());
      }
      result += a;
      if (result.getLength() < length) AddToBlocks(i, a);
    }
    out = result.subString(0, length);
  } catch (const std::bad_alloc&) {
    return SET_ERROR(kClass, "keyGenAsc", "this", 1, "new failed.");
  }
  return 0;
}

bool PPKCS12::passwordBmp(const ByteString& password, ByteString& p) {
  if (m_passwordForm == PasswordForm::kByteWise) {
    // An empty password stays empty in this form and adds nothing to I.
    return password.getLength() == 0 || asc2uniWithByteString(password, p) == 0;
  }
  try {
    // Code page 949 text becomes UTF-16, written high octet first, with room for a closing
    // character. An empty password gives just those two octets.
    std::u16string text =
        cp949::ToUtf16(std::string_view(reinterpret_cast<const char*>(password.getBytes()), size_t(password.getLength())));
    SecretBytes uni(text.size() * 2 + 2);
    for (size_t k = 0; k < text.size(); ++k) {
      uni.data()[2 * k] = uint8_t(text[k] >> 8);
      uni.data()[2 * k + 1] = uint8_t(text[k]);
    }
    // The UTF-16 copy holds the password, so it is wiped before the string releases it.
    SecureWipe(text.data(), text.size() * sizeof(char16_t));
    if (p.setData(uni.data(), int(uni.size())) == 0) return true;
  } catch (const std::bad_alloc&) {
  }
  // The error carries asc2uniWithByteString's label, whichever form failed.
  SET_ERROR(kClass, "asc2uniWithByteString", "ucUni", 1, "new failed.");
  return false;
}

int PPKCS12::readingForms(const ByteString& password, PasswordForm (&forms)[2]) {
  // m_passwordForm is switched to compute each form and then restored, so the caller's setting
  // survives.
  const PasswordForm held = m_passwordForm;
  ByteString byteWise, unicode;
  m_passwordForm = PasswordForm::kUnicode;
  const bool unicodeOk = passwordBmp(password, unicode);
  m_passwordForm = PasswordForm::kByteWise;
  const bool byteWiseOk = passwordBmp(password, byteWise);
  m_passwordForm = held;
  if (!unicodeOk || !byteWiseOk) return 0;
  forms[0] = PasswordForm::kByteWise;
  forms[1] = PasswordForm::kUnicode;
  // Two encodings that give the same octets return 1, meaning one form to try. An empty password
  // gives nothing byte-wise but two octets in UTF-16, so it returns 2. When either conversion
  // fails, 0 is returned and `forms` is not touched.
  return byteWise == unicode ? 1 : 2;
}

int PPKCS12::getAlgorithm(const ByteString& oid, int& algId, int& encMode, int& keyLength) {
  // The outputs are zeroed first, so an unknown identifier leaves 0 in all three.
  algId = 0;
  encMode = 0;
  keyLength = 0;
  for (const Pkcs12Cipher& c : kCiphers) {
    if (oid == c.oid) {
      algId = c.algId;
      encMode = c.encMode;
      keyLength = c.keyLength;
      return 0;
    }
  }
  ByteString text;
  text.format("The bsAlgorithm(%s) is not supported.", oid.getString());
  return SET_ERROR(kClass, "getAlgorithm", "bsAlgorithm", 7, text.getString());
}

int PPKCS12::runCipher(bool decrypt, const ByteString& oid, const ByteString& password, const ByteString& salt,
                       int iterations, const ByteString& input, ByteString& output) {
  const char* method = decrypt ? "decrypt" : "encrypt";
  int algId = 0, encMode = 0, keyLength = 0;
  if (getAlgorithm(oid, algId, encMode, keyLength) != 0) {
    ByteString text;
    text.format("bsAlgorithm(%s) is unknown algorithm.", oid.getString());
    return SET_ERROR(kClass, method, "getAlgorithm", 1, text.getString());
  }
  ByteString key, iv;
  // Key and IV come from the same password, salt and count, kept apart only by their diversifiers.
  if (keyGenAsc(password, salt, kKeyMaterial, iterations, keyLength, key) != 0) {
    return SET_ERROR(kClass, method, "this", 2, m_bsErrorMsg.getString());
  }
  // RC4 is a stream cipher: it takes no IV.
  if (algId != ALGID_RC4 && keyGenAsc(password, salt, kIVMaterial, iterations, kIVLength, iv) != 0) {
    return SET_ERROR(kClass, method, "this", 3, m_bsErrorMsg.getString());
  }
  // RC4 has no mode, and the cipher layer wants one that it then ignores;
  // nor does it pad.
  const int mode = encMode == 0 ? ENCMODE_ECB : encMode;
  const int padding = algId == ALGID_RC4 ? PADDING_NONE : PADDING_PKCS5;
  WQEncrypt encrypt;
  ByteString out;
  const int result = decrypt ? encrypt.DecryptData(algId, mode, key, iv, input, out, padding)
                             : encrypt.EncryptData(algId, mode, key, iv, input, out, padding);
  if (result != 0) {
    // Decryption failures report POBJECT_PKCS12_DECRYPT and encryption failures 4; in both cases
    // `output` stays untouched.
    const int code = decrypt ? int(POBJECT_PKCS12_DECRYPT) : 4;
    return SET_ERROR(kClass, method, decrypt ? "encrypt->DecryptData" : "encrypt->EncryptData", code,
                     encrypt.getErrorMessage().getString());
  }
  output = out;
  return 0;
}

int PPKCS12::drawSalt(const char* method, int length, int code, ByteString& salt) {
  WQRandom random;
  if (random.GenerateRandom(ALGID_RANDOM_SHA1, length, salt) != 0) {
    return SET_ERROR(kClass, method, "random.GenerateRandom", code, random.getErrorMessage().getString());
  }
  return 0;
}

int PPKCS12::refuseIterations(const char* method, int iterations, int code) {
  if (wqprocess_internal::IterationCountAccepted(iterations)) return 0;
  ByteString text;
  text.format("The iteration count(%d) is out of range.", iterations);
  return SET_ERROR(kClass, method, "nIterations", code, text.getString());
}

int PPKCS12::encrypt(const ByteString& oid, const ByteString& password, int iterations, const ByteString& plain,
                     ByteString& cipher, ByteString& salt) {
  // A salt derived from the plaintext would give the same ciphertext for the
  // same key every time and fingerprint it; a fresh one per bag does not.
  ByteString freshSalt;
  if (drawSalt("encrypt", kBagSaltLength, 5, freshSalt) != 0) return 5;
  const int result = runCipher(false, oid, password, freshSalt, iterations, plain, cipher);
  // The salt goes out only together with a ciphertext made under it.
  if (result == 0) salt = freshSalt;
  return result;
}

int PPKCS12::decrypt(const ByteString& oid, const ByteString& password, const ByteString& salt, int iterations,
                     const ByteString& cipher, ByteString& plain) {
  // The count is checked before any derivation, because it sets how many SHA-1 passes keyGenAsc
  // runs per round.
  if (refuseIterations("decrypt", iterations, 5) != 0) return 5;
  return runCipher(true, oid, password, salt, iterations, cipher, plain);
}

int PPKCS12::makeMac(const ByteString& password, int iterations, ByteString& data, ByteString& mac,
                     ByteString& macSalt) {
  ByteString freshSalt;
  // A fresh 20-octet salt is drawn for each MAC; if drawing it fails, 3 is returned.
  if (drawSalt("makeMac", kMacSaltLength, 3, freshSalt) != 0) return 3;
  ByteString key;
  // The MAC key is a single 20-octet round under the MAC diversifier.
  if (keyGenAsc(password, freshSalt, kMacMaterial, iterations, kHashLength, key) != 0) {
    return SET_ERROR(kClass, "makeMac", "this", 1, m_bsErrorMsg.getString());
  }
  WQMac pMac;
  ByteString out;
  if (pMac.GenerateMAC(ALGID_HMAC_SHA1, key, data, out) != 0) {
    return SET_ERROR(kClass, "makeMac", "pMac->GenerateMAC", 2, pMac.getErrorMessage().getString());
  }
  mac = out;
  // mac and macSalt are written together, only after the MAC is made.
  macSalt = freshSalt;
  return 0;
}

int PPKCS12::verifyMac(const ByteString& password, const ByteString& macSalt, int iterations, ByteString& data,
                       const ByteString& mac) {
  if (refuseIterations("verifyMac", iterations, 3) != 0) return 3;
  ByteString key;
  if (keyGenAsc(password, macSalt, kMacMaterial, iterations, kHashLength, key) != 0) {
    return SET_ERROR(kClass, "verifyMac", "this", 1, m_bsErrorMsg.getString());
  }
  WQMac pMac;
  // The MAC is recomputed under the derived key and compared with `mac`, so a wrong password, salt
  // or count fails here with code 2.
  if (pMac.VerifyMAC(ALGID_HMAC_SHA1, key, data, mac) != 0) {
    return SET_ERROR(kClass, "verifyMac", "pMac->VerifyMAC", 2, pMac.getErrorMessage().getString());
  }
  return 0;
}
