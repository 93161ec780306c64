// The selection cache: sealed entries in three groups switched by option bits.
#include <gtest/gtest.h>

#include "CipherRoutines.h"
#include "PageDriver.h"
#include "CWebAgentCtrl.h"
#include "internal/SelectionCache.h"

namespace {

// Each entry's text differs by index and ends in two bytes above 0x7F, so the cache is exercised
// with non-ASCII bytes too.
std::string EntryText(int i) { return "entry-" + std::to_string(i) + "-\xC7\xD1"; }

TEST(SelectionCache, GroupsFollowTheOptionBits) {
  page::ScopedRoot root("cache");
  struct Case {
    const char* name;
    // Each group's bit switches it on or off. Clearing a bit empties that group's entries, and the
    // last value set becomes select_option.
    std::vector<int16_t> flags;   // SetSelectCertOption calls after filling with 7
    int32_t groups_kept;          // bits of the groups still holding entries
  };
  const Case cases[] = {
      {"5 keeps signing and opening, empties the recipient", {5}, kCacheSign | kCacheOpen},
      {"5 then 1 keeps signing only", {5, 1}, kCacheSign},
      {"the same value twice keeps everything", {7, 7}, 7},
      {"0 empties everything", {0}, 0},
      {"2 keeps the recipient", {2}, kCacheRecipient},
  };
  // Maps each entry index to its group bit: indices 0–4 are group 1, index 5 is group 2, and 6–10
  // are group 4. From the cases, kCacheSign is 1, kCacheRecipient 2 and kCacheOpen 4.
  const int group_of[kCacheEntries] = {1, 1, 1, 1, 1, 2, 4, 4, 4, 4, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWebAgentCtrl* ctl = new CWebAgentCtrl();
    IDispatch* disp = nullptr;
    ctl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp));
    EXPECT_EQ(ctl->select_option(), 0);
    page::Reply r;
    // Turns every group on first, so that each entry can be stored before the case's calls.
    page::Call(disp, "SetSelectCertOption", {page::Num(7)}, &r);
    for (int i = 0; i < kCacheEntries; ++i) ASSERT_TRUE(ctl->PutCacheEntry(i, EntryText(i)));
    for (int16_t f : c.flags) {
      page::Call(disp, "SetSelectCertOption", {page::Num(f)}, &r);
      EXPECT_EQ(r.hr, S_OK);
      EXPECT_EQ(r.value.v.vt, VT_EMPTY);
    }
    // The option holds the last value set. For {5, 1}, setting 5 empties group 2, then 1 empties
    // group 4, so only entries 0–4 keep their text.
    EXPECT_EQ(ctl->select_option(), c.flags.back());
    for (int i = 0; i < kCacheEntries; ++i) {
      const auto text = ctl->GetCacheEntry(i);
      // An entry survives only when its group's bit is still set after the case's calls.
      if (c.groups_kept & group_of[i])
        EXPECT_EQ(text.value_or("<none>"), EntryText(i)) << i;
      else
        EXPECT_FALSE(text.has_value()) << i;
    }
    disp->Release();
  }
}

// An entry is a sealed envelope: opening it under the list key gives the
// text; an altered entry does not open.
TEST(SelectionCache, EntriesAreSealed) {
  page::ScopedRoot root("cache-sealed");
  unsigned char* entry = nullptr;
  int entry_length = 0;
  const std::string secret = "P@ssw0rd";
  // The free-function form returns 1 on success, unlike OpenWithListKey, which returns 0.
  ASSERT_EQ(PutCacheEntry(secret.data(), static_cast<int>(secret.size()), &entry, &entry_length), 1);
  // The secret must not appear in clear anywhere in the stored bytes.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(entry), static_cast<size_t>(entry_length)).find(secret),
            std::string::npos);
  unsigned char* opened = nullptr;
  int opened_length = 0;
  // An entry is a plain list-key envelope, so the envelope routine opens it directly.
  ASSERT_EQ(OpenWithListKey(entry, entry_length, &opened, &opened_length), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(opened), static_cast<size_t>(opened_length)), secret);
  // A buffer from the cipher routines goes back through FreeCipherBuffer, while the text from
  // GetCacheEntry is released with std::free.
  FreeCipherBuffer(opened);
  char* text = nullptr;
  int text_length = 0;
  ASSERT_EQ(GetCacheEntry(entry, entry_length, &text, &text_length), 1);
  EXPECT_EQ(std::string(text, static_cast<size_t>(text_length)), secret);
  // The returned text carries a terminating NUL one past its length, so it can be used as a C
  // string.
  EXPECT_EQ(text[text_length], '\0');
  std::free(text);
  // Altering one sealed byte must make GetCacheEntry return 0 and hand back no text.
  entry[entry_length - 20] ^= 1;
  text = nullptr;
  EXPECT_EQ(GetCacheEntry(entry, entry_length, &text, &text_length), 0);
  EXPECT_EQ(text, nullptr);
  FreeCipherBuffer(entry);
}

}  // namespace
