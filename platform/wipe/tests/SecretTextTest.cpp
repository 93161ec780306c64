#include "SecretText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "AllocationProbe.h"

namespace {

// True when `n` bytes at `p` are all zero.
bool AllZero(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

const std::string kLong(40, 'S');   // past any inline buffer
const std::string kShort = "pw";    // inside one

// The buffer a secret lived in is zero after each way of letting it go,
// while the object (and so the buffer) is still ours to look at.
TEST(SecretText, BytesAreWipedWhenEmptiedReplacedOrMovedFrom) {
  struct Case {
    const char* name;
    std::string secret;
    void (*let_go)(SecretText& s, SecretText& other);
    const char* left;   // what the text holds afterwards
  };
  const Case cases[] = {
      {"wiped", kLong, [](SecretText& s, SecretText&) { s.Wipe(); }, ""},
      {"replaced by a shorter text", kLong, [](SecretText& s, SecretText&) { s.Assign("ab"); }, "ab"},
      {"short text moved away", kShort, [](SecretText& s, SecretText& o) { o = std::move(s); }, ""},
      {"long text move-assigned over", kLong, [](SecretText& s, SecretText& o) { s = std::move(o); }, "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecretText s(c.secret);
    SecretText other("other");
    const char* bytes = s.c_str();
    const size_t size = s.size();
    c.let_go(s, other);
    EXPECT_EQ(s.view(), c.left);
    // The buffer stayed with the object (the inline one always does, a
    // heap one when it was large enough to reuse): past the new text, zero.
    if (s.c_str() == bytes) EXPECT_TRUE(AllZero(bytes + s.size(), size - s.size()));
    else ADD_FAILURE() << "the text let its buffer go; nothing left to check";
  }
}

// Taking a part of its own text is safe: the copy is made before the wipe.
TEST(SecretText, AssignFromItsOwnBytes) {
  SecretText s(kLong + "tail");
  s.Assign(s.view().substr(kLong.size()));
  EXPECT_EQ(s.view(), "tail");
  SecretText copy(s);
  EXPECT_EQ(copy.view(), "tail");
}

// No heap block that held the secret goes back unwiped, however the text
// grows, is copied, moved and destroyed. A plain string shows the probe sees
// what it must.
TEST(SecretText, NoReleasedBlockHoldsTheSecret) {
  // Not at the start: emptying a string writes its first byte anyway.
  constexpr const char* kSecret = "pw Zq8!secret-pattern-that-is-long-enough-for-the-heap";
  constexpr const char* kLonger =
      "pw Zq8!secret-pattern-that-is-long-enough-for-the-heap and then some more so the buffer must grow";
  {
    allocation_probe::WatchReleases watch("Zq8!secret");
    { std::string plain(kSecret); }
    EXPECT_EQ(watch.releasedWithPattern(), 1u);
  }
  allocation_probe::WatchReleases watch("Zq8!secret");
  {
    SecretText s(kSecret);
    s.Assign(kLonger);                  // grows into a new buffer
    SecretText copy(s);
    SecretText moved(std::move(copy));
    SecretText assigned;
    assigned = moved;
    s.Assign(s.view().substr(1));       // from its own bytes
    moved.Wipe();
  }
  EXPECT_EQ(watch.releasedWithPattern(), 0u);
}

}  // namespace
