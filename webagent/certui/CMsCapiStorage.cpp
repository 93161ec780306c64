/*
 * Lists the certificates of the store named "MY" through the provider's library, keeping only
 * those whose subject DN matches the text option. Each entry keeps its store index, which
 * CertTextAt uses to fetch the DER again as base64 text. Open accepts only a type-2 provider whose
 * inner provider is a CKestrelProvider. Until one is set, listing adds nothing and reading returns
 * 0.
 */
#include "CMsCapiStorage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "AsciiText.h"
#include "Base64.h"
#include "CKestrelProvider.h"
#include "Cp949.h"

namespace {

constexpr const char* kStore = "MY";

}  // namespace

// Filter words are separated by "$" and compared case-insensitively as substrings, and one match
// is enough. For "kim$lee" the words are "kim" and "lee"; a trailing "$" adds an empty word, which
// is skipped. A null dn is matched as empty text.
bool DnMatchesFilter(const char* dn, const char* filter) {
  if (!filter || !*filter) return true;
  const std::string name = ascii::LowerText(dn ? dn : "");
  const std::string words = ascii::LowerText(filter);
  size_t start = 0;
  while (start <= words.size()) {
    const size_t end = std::min(words.find('$', start), words.size());
    // An empty word between two "$" would match every name.
    if (end > start && name.find(words.data() + start, 0, end - start) != std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

int CMsCapiStorage::Open(CCryptoProvider* given, int, void*, const char*) {
  if (!given || given->GetType() != 2) return -1;
  provider_ = dynamic_cast<CKestrelProvider*>(given->GetProvider());
  if (!provider_) return -1;
  opened = 1;
  return 0;
}

int CMsCapiStorage::Close() {
  opened = 0;
  return 0;
}

int CMsCapiStorage::SetOption(int flags, void* value) {
  return TakeOptions(flags & kOptionText, value, nullptr, false);
}

std::string CMsCapiStorage::CertTextAt(int index) {
  if (!provider_ || !provider_->lib.QXMGetCert || index < 0) return {};
  const std::u16string store = cp949::ToUtf16(kStore);
  int length = 0;
  // Asks twice: first without a buffer to get the length, then for the bytes. A second length
  // larger than the buffer is refused.
  if (!provider_->lib.QXMGetCert(index, store.c_str(), nullptr, &length) || length <= 0) return {};
  std::vector<unsigned char> der(static_cast<size_t>(length));
  if (!provider_->lib.QXMGetCert(index, store.c_str(), der.data(), &length) || length <= 0 ||
      static_cast<size_t>(length) > der.size())
    return {};
  // One extra byte is allowed for the encoder's terminating zero, and the string is then cut to
  // the written length.
  std::string text(static_cast<size_t>(Base64EncodedLength(length)) + 1, '\0');
  int written = 0;
  if (text.size() < 2 || Base64Encode(der.data(), length, text.data(), &written) != 0) return {};
  text.resize(static_cast<size_t>(written));
  return text;
}

int CMsCapiStorage::LoadCertList() {
  if (!provider_ || !provider_->lib.QXMEnumCertDN) return GetCount();
  const std::u16string store = cp949::ToUtf16(kStore);
  // Enumeration stops at the first index the library does not answer. Entries skipped below do not
  // stop it, and each added entry keeps its store index in keyLocation[0].
  for (int index = 0;; ++index) {
    char dn[513] = {};
    // 512 is passed for a 513-byte zeroed buffer, which leaves the last byte zero.
    if (!provider_->lib.QXMEnumCertDN(store.c_str(), index, dn, 512)) break;
    if (!DnMatchesFilter(dn, optionText)) continue;
    const std::string text = CertTextAt(index);
    if (text.empty()) continue;
    CCertItem entry;
    entry.keyLocation[0] = std::to_string(index);
    entry.certLocation[0] = kStore;
    entry.certText = text;
    if (entry.SetFromCert(provider_, 0, text.c_str()) != 0) continue;
    AddEntry(entry, "MSCAPI");
  }
  return GetCount();
}

int CMsCapiStorage::ReadCertKeyText(int index, CertKeyText* out) {
  const std::string text = CertTextAt(index);
  // Returns 1 when the signing certificate was set and 0 otherwise; no key text is given.
  if (text.empty() || !out) return 0;
  return out->Set(CertKeyText::kSignCert, text.c_str()) ? 1 : 0;
}
