/*
 * Checks the list-key envelope both ways against an independent recipe. Sealing must match the
 * recipe byte for byte, and opening must give back the content. Opening must refuse damaged or
 * wrongly keyed envelopes with a nonzero code and leave the output pointer null. The plaintext
 * under the cipher is a 20-byte check value followed by the content. The list key comes from a
 * registry setting when one is present and from the built-in key otherwise. Each test gets its own
 * scratch machine so that the setting starts out absent.
 */
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "CipherRoutines.h"
#include "ControlTestSupport.h"
#include "Registry.h"
#include "TestSupport.h"
#include "WinPath.h"

namespace {

using testing_support::ToHex;

constexpr char kSettingsKey[] = "Software\\NVL\\WebAgent";

using oracles::Buffer;
using oracles::IndependentEnvelope;
using oracles::L;
using oracles::U;

// Every test gets a machine of its own, so the registry setting starts absent.
winpath::Machine FreshMachine(const std::string& name) {
  // The root is a per-test scratch folder, so registry values written by one test are never seen
  // by another.
  winpath::Machine m;
  m.root = testing_support::ScratchDir(name);
  return m;
}

// Gives the hex of whichever key BuildListKey currently yields: the registry setting when it is
// valid, else the built-in key.
std::string ListKeyHex() {
  unsigned char key[16];
  EXPECT_TRUE(BuildListKey(key));
  return ToHex(key, 16);
}

TEST(SealedEnvelope, SealsAsTheIndependentRecipeDoesAndOpens) {
  winpath::ScopedMachine machine(FreshMachine("seal"));
  // A fixed seed makes the random contents the same on every run, so a failure can be reproduced.
  std::mt19937 rng(20);
  // The plaintext is n + 20 bytes. For n = 11, 12 and 13 it is 31, 32 and 33 bytes, around two
  // whole blocks. For n = 27, 28 and 29 it is 47, 48 and 49 bytes, around three.
  for (size_t n : {0, 1, 11, 12, 13, 27, 28, 29, 500}) {   // around the block edges of n + 20
    SCOPED_TRACE(n);
    std::string content(n, '\0');
    for (char& c : content) c = static_cast<char>(rng());
    Buffer sealed;
    ASSERT_EQ(SealWithListKey(U(content), L(content), &sealed.p, &sealed.length), 0);
    // Sealing is deterministic for a given key and content, so the bytes must equal the oracle's
    // exactly, not merely open to the same text.
    EXPECT_EQ(sealed.str(), IndependentEnvelope(content, ListKeyHex()));
    Buffer opened;
    ASSERT_EQ(OpenWithListKey(sealed.p, sealed.length, &opened.p, &opened.length), 0);
    EXPECT_EQ(opened.str(), content);
  }
}

// Every damaged case must fail and leave the output pointer null. The codes show which check
// refused it: 2 when the ciphertext does not decrypt to a usable plaintext, 5 when it does but the
// check value does not match.
TEST(SealedEnvelope, OpeningRefusesDamagedEnvelopes) {
  winpath::ScopedMachine machine(FreshMachine("open"));
  const std::string key = ListKeyHex();
  const std::string content = "PrinterList=HP LaserJet 4;Samsung ML-1610;";
  const std::string good = IndependentEnvelope(content, key);
  // A content altered after sealing, with the padding intact: the check value
  // of the original goes with a different content.
  std::string altered_plain = content;
  // Flips the low bit of one content byte. The padding is untouched, so only the check value can
  // catch the change.
  altered_plain[3] ^= 1;
  const std::string dir = testing_support::ScratchDir("damaged");
  auto seal_raw = [&](const std::string& plain) {
    // Encrypts an arbitrary plaintext under the list key and the fixed IV with no check value
    // added. This lets the cases forge plaintexts with a chosen layout.
    return oracles::OpensslSeed("seed-cbc", key, oracles::kIvHex, plain);
  };
  const std::string good_plain = [&] {
    Buffer b;
    // Decrypts the good envelope to recover its plaintext: the 20-byte check value, then the
    // content.
    SeedCbcDecrypt(kFormBytes, testing_support::FromHex(key).data(), 16, U(good), L(good), &b.p, &b.length);
    return b.str();
  }();
  // Keeps the check value of the original but swaps in the altered content, so decryption and
  // padding succeed while the check value no longer matches.
  std::string swapped = good_plain.substr(0, 20) + altered_plain;

  struct Case {
    const char* name;
    std::string envelope;
    int result;
  };
  const Case cases[] = {
      {"content altered, padding intact", seal_raw(swapped), 5},
      {"check value altered", seal_raw(std::string(1, good_plain[0] ^ 1) + good_plain.substr(1)), 5},
      {"last block cut off", good.substr(0, good.size() - 16), 2},
      {"not whole blocks", good.substr(0, good.size() - 1), 2},
      {"empty", "", 2},
      {"opened text shorter than the check value", seal_raw(std::string(19, 'x')), 2},
      {"sealed under another key",
       oracles::OpensslSeed("seed-cbc", "000102030405060708090a0b0c0d0e0f", oracles::kIvHex, good_plain), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer out;
    const int r = OpenWithListKey(U(c.envelope), L(c.envelope), &out.p, &out.length);
    if (std::string(c.name) == "sealed under another key") {
      // Wrong keys almost always break the padding; should it hold by chance,
      // the check value still refuses.
      EXPECT_TRUE(r == 2 || r == 5) << r;
    } else {
      EXPECT_EQ(r, c.result);
    }
    // A refused envelope must hand back no buffer, whichever check failed.
    EXPECT_EQ(out.p, nullptr);
  }
}

// The registry setting changes the key for both sealing and opening. A malformed setting makes
// both refuse rather than quietly use the built-in key. Deleting the setting brings the built-in
// key back.
TEST(SealedEnvelope, TheListKeyComesFromTheSettingWhenThereIsOne) {
  winpath::ScopedMachine machine(FreshMachine("setting"));
  const std::string builtin = ListKeyHex();
  const std::string content = "list";
  Buffer before;
  // Sealed under the built-in key before any setting exists; used later to show that the new key
  // cannot open it.
  ASSERT_EQ(SealWithListKey(U(content), L(content), &before.p, &before.length), 0);

  namespace reg = winpath::registry;
  ASSERT_TRUE(reg::CreateKey(winpath::Hive::kLocalMachine, kSettingsKey));
  const auto site_key = testing_support::FromHex("0f0e0d0c0b0a09080706050403020100");
  ASSERT_TRUE(reg::SetValue(winpath::Hive::kLocalMachine, kSettingsKey, "ListKey",
                            {winpath::kRegBinary, site_key}));
  // A 16-byte binary value is taken as the key verbatim.
  EXPECT_EQ(ListKeyHex(), "0f0e0d0c0b0a09080706050403020100");
  Buffer sealed;
  ASSERT_EQ(SealWithListKey(U(content), L(content), &sealed.p, &sealed.length), 0);
  EXPECT_EQ(sealed.str(), IndependentEnvelope(content, "0f0e0d0c0b0a09080706050403020100"));
  Buffer out;
  EXPECT_NE(OpenWithListKey(before.p, before.length, &out.p, &out.length), 0);   // the old key no longer fits

  // A setting that is no key refuses both ways rather than falling back.
  ASSERT_TRUE(reg::SetValue(winpath::Hive::kLocalMachine, kSettingsKey, "ListKey",
                            {winpath::kRegBinary, testing_support::FromHex("0102")}));
  // A two-byte value is not a key, so BuildListKey reports failure.
  unsigned char key[16];
  EXPECT_FALSE(BuildListKey(key));
  // With no usable key, sealing returns 1 and opening returns 2, even for an envelope that was
  // valid under the previous setting.
  EXPECT_EQ(SealWithListKey(U(content), L(content), &out.p, &out.length), 1);
  EXPECT_EQ(OpenWithListKey(sealed.p, sealed.length, &out.p, &out.length), 2);

  ASSERT_TRUE(reg::DeleteValue(winpath::Hive::kLocalMachine, kSettingsKey, "ListKey"));
  EXPECT_EQ(ListKeyHex(), builtin);
}

}  // namespace
