// The identity random number (R) of a private key: taking it out of the
// key's PKCS#8 attributes and putting it back. A smart card keeps the key
// without R and R in a file of its own, so that the card never holds the
// two together in one piece.
#include "internal/Core.h"
#include "internal/Credentials.h"
#include "internal/RandomNumber.h"

#include "PrivateKey.h"

using namespace vxtcore;

namespace {

int RequireInit() { return Initialised() ? 0 : Fail(QX_ERR_NOT_INITIALISED); }

// Opens the encrypted key with the password only to get its decrypted bytes in plain; the opened
// key object itself is dropped.
int OpenKey(const char* password, const unsigned char* key, int length, pki::SecretBytes& plain) {
  pki::PkeyPtr opened;
  return KeyResult(pki::OpenPrivateKey(key, static_cast<size_t>(length), password, opened, &plain));
}

// Seals plain again under the same password, with the original encrypted key (key, length) passed
// alongside, and writes the sealed bytes to out.
int Reseal(const char* password, const unsigned char* key, int length, const pki::SecretBytes& plain,
           pki::Bytes& out) {
  return KeyResult(pki::ResealPrivateKey(key, static_cast<size_t>(length), password, plain, out));
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int QXGetRNumberAndNewPriKey(const char* password, const unsigned char* key, int length,
                                           unsigned char** r, int* rLength, unsigned char** newKey,
                                           int* newLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!password || !key || length <= 0 || !r || !rLength || !newKey || !newLength) return Fail(QX_ERR_ARGUMENT);
    pki::SecretBytes plain;
    if (int rc = OpenKey(password, key, length, plain)) return rc;
    pki::Bytes random_number;
    pki::SecretBytes stripped;
    // Separates R from the decrypted key, leaving the key bytes without R in stripped.
    if (int rc = SplitRandomNumber(plain, random_number, stripped)) return rc;
    pki::Bytes sealed;
    if (int rc = Reseal(password, key, length, stripped, sealed)) return rc;
    unsigned char* r_block = nullptr;
    int r_size = 0;
    // R goes into a local block first, so *r and *rLength are set only once both blocks exist; if
    // handing out the key fails, R's block is freed and the caller receives neither.
    if (int rc = HandOut(random_number.data(), random_number.size(), &r_block, &r_size)) return rc;
    if (int rc = HandOut(sealed.data(), sealed.size(), newKey, newLength)) {
      QXFree(r_block);
      return rc;
    }
    *r = r_block;
    *rLength = r_size;
    return 0;
  });
}

BUNDLE_EXPORT int QXGetPriKeyFromRNumber(const char* password, const unsigned char* key, int length,
                                         const unsigned char* r, int rLength, unsigned char** fullKey,
                                         int* fullLength) {
  return Guard([&] {
    if (int rc = RequireInit()) return rc;
    if (!password || !key || length <= 0 || !r || rLength <= 0 || !fullKey || !fullLength)
      return Fail(QX_ERR_ARGUMENT);
    pki::SecretBytes plain;
    if (int rc = OpenKey(password, key, length, plain)) return rc;
    pki::SecretBytes joined;
    // Puts the rLength bytes of R back into the decrypted key; an empty or null R has already been
    // refused above.
    if (int rc = JoinRandomNumber(plain, r, static_cast<size_t>(rLength), joined)) return rc;
    pki::Bytes sealed;
    if (int rc = Reseal(password, key, length, joined, sealed)) return rc;
    return HandOut(sealed.data(), sealed.size(), fullKey, fullLength);
  });
}

}  // extern "C"
