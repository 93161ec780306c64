// The selection cache: the last chosen certificate's paths and password,
// kept sealed in memory while the page switches its group on.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "CipherRoutines.h"
#include "SecureWipe.h"
#include "CWebAgentCtrl.h"
#include "internal/SelectionCache.h"

// Seals `text` with the list key into a new buffer; the caller's old `*entry` is freed and
// replaced only once sealing has succeeded, so on failure it stays as it was and 0 is returned.
int PutCacheEntry(const char* text, int length, unsigned char** entry, int* entry_length) {
  if (!entry || !entry_length) return 0;
  unsigned char* sealed = nullptr;
  int sealed_length = 0;
  if (SealWithListKey(reinterpret_cast<const unsigned char*>(text), length, &sealed, &sealed_length) != 0)
    return 0;
  FreeCipherBuffer(*entry);
  *entry = sealed;
  *entry_length = sealed_length;
  return 1;
}

int GetCacheEntry(const unsigned char* entry, int entry_length, char** text, int* text_length) {
  if (!text || !text_length) return 0;
  unsigned char* content = nullptr;
  int content_length = 0;
  if (OpenWithListKey(entry, entry_length, &content, &content_length) != 0) {
    FreeCipherBuffer(content);
    return 0;
  }
  // One extra zeroed byte after the content keeps the copy NUL-terminated, so a reader that stops
  // at the first NUL never runs past it.
  auto* copy = static_cast<char*>(std::calloc(static_cast<size_t>(content_length) + 1, 1));
  if (!copy) {
    FreeCipherBuffer(content);
    return 0;
  }
  std::memcpy(copy, content, static_cast<size_t>(content_length));
  // The opened plain text is wiped before its buffer goes back; only the caller's copy holds it
  // afterwards.
  SecureWipe(content, static_cast<size_t>(content_length));
  FreeCipherBuffer(content);
  *text = copy;
  *text_length = content_length;
  return 1;
}

bool CWebAgentCtrl::PutCacheEntry(int index, std::string_view text) {
  // Besides the index range, the length is kept 64 below INT_MAX so the cast to int below cannot
  // overflow.
  if (index < 0 || index >= kCacheEntries || text.size() > INT_MAX - 64) return false;
  unsigned char* entry = nullptr;
  int entry_length = 0;
  if (!::PutCacheEntry(text.data(), static_cast<int>(text.size()), &entry, &entry_length)) return false;
  // The slot holds only the sealed bytes; the cipher buffer is released right after they are
  // copied. On any failure above the slot keeps its earlier entry.
  cache_[static_cast<size_t>(index)].assign(entry, entry + entry_length);
  FreeCipherBuffer(entry);
  return true;
}

// An empty slot and a slot that will not open both give nullopt; the heap copy of the opened text
// is wiped before it is freed.
std::optional<std::string> CWebAgentCtrl::GetCacheEntry(int index) const {
  if (index < 0 || index >= kCacheEntries) return std::nullopt;
  const ControlBuffer& entry = cache_[static_cast<size_t>(index)];
  if (entry.empty()) return std::nullopt;
  char* text = nullptr;
  int length = 0;
  if (!::GetCacheEntry(entry.data(), static_cast<int>(entry.size()), &text, &length)) return std::nullopt;
  std::string out(text, static_cast<size_t>(length));
  SecureWipe(text, static_cast<size_t>(length));
  std::free(text);
  return out;
}

void CWebAgentCtrl::ClearCacheGroup(int first, int count) {
  for (int i = first; i < first + count; ++i) {
    // `shrink_to_fit` after `clear` releases the sealed bytes' storage as well as emptying the
    // slot.
    cache_[static_cast<size_t>(i)].clear();
    cache_[static_cast<size_t>(i)].shrink_to_fit();
  }
}

bool CWebAgentCtrl::ReadCachedChoice(int first, CertChoice* choice) const {
  auto entry = [&](int offset) -> const ControlBuffer& { return cache_[static_cast<size_t>(first + offset)]; };
  // Only the key path, certificate path and password slots must be filled; issuer and serial may
  // be empty, and any slot that fails to open reads as an empty string.
  if (entry(0).empty() || entry(1).empty() || entry(2).empty()) return false;
  auto text = [&](int offset) { return GetCacheEntry(first + offset).value_or(std::string()); };
  choice->key_path = text(0);
  choice->cert_path = text(1);
  std::string password = text(2);
  choice->password.Assign(password);
  SecureWipe(password.data(), password.size());
  choice->issuer = text(3);
  choice->serial = text(4);
  return true;
}

// Each put's result is ignored: a slot that fails to seal keeps its previous content while the
// others are replaced.
void CWebAgentCtrl::PutCachedChoice(int first, const CertChoice& choice) {
  PutCacheEntry(first, choice.key_path);
  PutCacheEntry(first + 1, choice.cert_path);
  PutCacheEntry(first + 2, choice.password.view());
  PutCacheEntry(first + 3, choice.issuer);
  PutCacheEntry(first + 4, choice.serial);
}

void CWebAgentCtrl::SetSelectCertOption(int16_t flag) {
  select_option_ = flag;
  // A cleared option bit empties its whole group at once: five slots for signing and for opening,
  // one for the recipient certificate.
  if (!(select_option_ & kCacheSign)) ClearCacheGroup(kSignKeyPath, 5);
  if (!(select_option_ & kCacheRecipient)) ClearCacheGroup(kRecipientCertPath, 1);
  if (!(select_option_ & kCacheOpen)) ClearCacheGroup(kOpenKeyPath, 5);
}
