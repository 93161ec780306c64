// The file cipher: the page has a file enciphered into another under a key
// text it supplies, and deciphered back, through the crypto core (mode 0) or
// the government PKI library (any other mode). Key and IV come from a digest
// of the key text alone: there is no salt and every file under one key text
// gets the same IV. That derivation is what files already written depend on,
// so it stays as it is; both libraries seal the files they write with an
// HMAC, so a wrong key text or a changed file fails with their cipher code.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "ControlErrors.h"
#include "FileUtil.h"
#include "GpkiUse.h"
#include "SecretText.h"
#include "SecureWipe.h"
#include "VXTCore.h"
#include "CWebAgentCtrl.h"
#include "gpkiapi.h"
#include "internal/ArgText.h"
#include "internal/CryptoCore.h"

namespace {

constexpr size_t kInputPathMax = 260;

// The crypto core: SHA-1 of the key text, its first 16 bytes as the SEED
// key; the IV is the core's own setting.
constexpr int kCoreDigestSha1 = 4;
constexpr int kCoreCipherSeed = 10;
constexpr int kCoreKeyLength = 16;

// The government library: SHA-256 of the key text, bytes 0-15 the key and
// bytes 16-31 the IV of its cipher 48 (SEED-CBC).
constexpr int kGovDigestSha256 = 4;
constexpr int kGovCipherSeed = 48;
constexpr size_t kGovKeyLength = 16;
constexpr size_t kGovIvLength = 16;

enum class Direction { kEncipher, kDecipher };

int32_t CipherWithCore(CWebAgentCtrl& ctl, Direction direction, const SecretText& key_text,
                       const std::string& in_path, const std::string& out_path) {
  // The core may not have been set up by an earlier call of this page.
  if (!crypto_core::Init()) return ctl.FailFromCore();
  unsigned char* digest = nullptr;
  int digest_length = 0;
  const int hashed = crypto_core::RetryUninitialised([&] {
    QXFree(digest);
    digest = nullptr;
    return QXHash(kCoreDigestSha1, 0, reinterpret_cast<const unsigned char*>(key_text.c_str()),
                  static_cast<int>(key_text.size()), &digest, &digest_length);
  });
  if (hashed != 0) {
    QXFree(digest);
    return ctl.FailFromCore();
  }
  // A digest shorter than the key is the core's to refuse (key length).
  const int key_length = std::min(digest_length, kCoreKeyLength);
  const int rc = direction == Direction::kEncipher
                     ? QXEncryptFile(kCoreCipherSeed, 0, digest, key_length, in_path.c_str(), out_path.c_str())
                     : QXDecryptFile(kCoreCipherSeed, 0, digest, key_length, in_path.c_str(), out_path.c_str());
  if (digest && digest_length > 0) SecureWipe(digest, static_cast<size_t>(digest_length));
  QXFree(digest);
  return rc == 0 ? 0 : ctl.FailFromCore();
}

int32_t CipherWithGovernment(CWebAgentCtrl& ctl, Direction direction, const SecretText& key_text,
                             const std::string& in_path, const std::string& out_path) {
  enum { kKeyText, kDigest, kKey, kIv, kCount };
  GpkiUse gpki;
  int rc = gpki.Start(kCount);
  if (rc == 0)
    rc = GPKI_BINSTR_SetData(reinterpret_cast<const unsigned char*>(key_text.c_str()),
                             static_cast<int>(key_text.size()), gpki.string(kKeyText));
  if (rc == 0) rc = GPKI_CRYPT_Hash(gpki.context(), kGovDigestSha256, gpki.string(kKeyText), gpki.string(kDigest));
  if (rc == 0) {
    // Key and IV are cut from the digest; one too short for them is
    // refused by the library when they are set.
    const BINSTR* digest = gpki.string(kDigest);
    const size_t size = digest->pData ? digest->nLen : 0;
    const size_t key_length = std::min(size, kGovKeyLength);
    const size_t iv_length = std::min(size - key_length, kGovIvLength);
    rc = GPKI_BINSTR_SetData(digest->pData, static_cast<int>(key_length), gpki.string(kKey));
    if (rc == 0)
      rc = GPKI_BINSTR_SetData(iv_length ? digest->pData + key_length : nullptr, static_cast<int>(iv_length),
                               gpki.string(kIv));
  }
  // A cipher that was not set would leave the file call without a key.
  if (rc == 0) rc = GPKI_CRYPT_SetKeyAndIV(gpki.context(), kGovCipherSeed, gpki.string(kKey), gpki.string(kIv));
  if (rc == 0)
    rc = direction == Direction::kEncipher
             ? GPKI_CRYPT_Encrypt_File(gpki.context(), in_path.c_str(), out_path.c_str())
             : GPKI_CRYPT_Decrypt_File(gpki.context(), in_path.c_str(), out_path.c_str());
  if (rc == 0) return 0;
  ctl.SetErrCode(rc);
  ctl.SetErrText(gpki.ErrorText());
  return -1;
}

int32_t CipherFile(CWebAgentCtrl& ctl, Direction direction, int16_t mode, BSTR key_text, BSTR in_path,
                   BSTR out_path) {
  const std::string input = CText(in_path).value_or("");
  if (input.empty() || input.size() > kInputPathMax || !FileExists(input.c_str()))
    return ctl.Fail(ctl_err::kFileMissing);
  std::optional<std::string> given_key = CText(key_text);
  const SecretText key(given_key.value_or(""));
  if (given_key) SecureWipe(given_key->data(), given_key->size());
  const std::string output = CText(out_path).value_or("");
  return mode == 0 ? CipherWithCore(ctl, direction, key, input, output)
                   : CipherWithGovernment(ctl, direction, key, input, output);
}

}  // namespace

int32_t CWebAgentCtrl::ExecEncryptFile(int16_t mode, BSTR key_text, BSTR org_file, BSTR enc_file) {
  return CipherFile(*this, Direction::kEncipher, mode, key_text, org_file, enc_file);
}

int32_t CWebAgentCtrl::ExecDecryptFile(int16_t mode, BSTR key_text, BSTR enc_file, BSTR dec_file) {
  return CipherFile(*this, Direction::kDecipher, mode, key_text, enc_file, dec_file);
}
