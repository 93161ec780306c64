// The card reader stand-in: card presence, files up to their size, the PIN
// and its retry counter.
#include "SKCommIC.h"

#include "AsciiText.h"
#include "TestSupport.h"
#include "WinPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;

struct Card {
  std::string root = testing_support::ScratchDir("card");
  winpath::ScopedMachine machine{[this] {
    winpath::Machine m;
    m.root = root;
    return m;
  }()};
  std::string Folder() const { return root + "/smartcard"; }
};

// Reads or writes named files of one map, one 2,048-byte buffer each.
struct Files {
  std::vector<std::string> names;
  std::vector<std::vector<unsigned char>> buffers;
  std::vector<int32_t> lengths;
  explicit Files(std::vector<std::string> n) : names(std::move(n)), buffers(names.size()), lengths(names.size(), 0) {
    for (auto& b : buffers) b.assign(SCARD_FILE_MAX, 0);
  }
  void Set(size_t i, const std::string& text) {
    buffers[i].assign(text.begin(), text.end());
    lengths[i] = static_cast<int32_t>(text.size());
  }
  std::string Get(size_t i) const {
    return lengths[i] < 0 ? "<error>" : std::string(buffers[i].begin(), buffers[i].begin() + lengths[i]);
  }
  int Run(bool put, const char* pin, const char* map) {
    std::vector<const char*> n;
    for (const auto& s : names) n.push_back(s.c_str());
    n.push_back(nullptr);
    std::vector<unsigned char*> b;
    for (auto& v : buffers) {
      if (!put) v.assign(SCARD_FILE_MAX, 0);
      b.push_back(v.data());
    }
    ScardFileRequest request{pin, map, n.data()};
    return put ? scard_PutFile_Multi_Ex(&request, b.data(), lengths.data())
               : scard_GetFile_Multi_Ex(&request, b.data(), lengths.data());
  }
};

TEST(SKCommIC, FilesRoundTripUpToTheirSize) {
  Card card;
  Files none({"signcert"});
  EXPECT_NE(scard_CheckCardExist(), 0);
  EXPECT_EQ(none.Run(false, "card-pin", "map00"), SCARD_ERR_NO_CARD);
  EXPECT_EQ(scard_GetLastErrorCode(), SCARD_ERR_NO_CARD);
  ASSERT_EQ(scard_FormatCard("card-pin", 3), 0);
  EXPECT_EQ(scard_CheckCardExist(), 0);

  Files put({"signkey", "signcert", "dn"});
  put.Set(0, "key bytes");
  put.Set(1, std::string(SCARD_FILE_MAX, 'c'));
  put.Set(2, "");
  ASSERT_EQ(put.Run(true, "card-pin", "map00"), 0);
  Files got({"signkey", "signcert", "dn", "emp01"});
  ASSERT_EQ(got.Run(false, "card-pin", "map00"), 0);
  EXPECT_EQ(got.Get(0), "key bytes");
  EXPECT_EQ(got.Get(1), std::string(SCARD_FILE_MAX, 'c'));
  EXPECT_EQ(got.Get(2), "");
  EXPECT_EQ(got.Get(3), "") << "a file never written reads as empty";

  // One byte too many: nothing of the call is written.
  Files over({"signkey", "signcert"});
  over.Set(0, "new key");
  over.buffers[1].assign(SCARD_FILE_MAX + 1, 'x');
  over.lengths[1] = SCARD_FILE_MAX + 1;
  EXPECT_EQ(over.Run(true, "card-pin", "map00"), SCARD_ERR_FILE_SIZE);
  ASSERT_EQ(got.Run(false, "card-pin", "map00"), 0);
  EXPECT_EQ(got.Get(0), "key bytes");

  // A name twice in one write is refused before anything is written: the
  // second copy would take the first one's place and the call could not
  // write all or nothing.
  Files twice({"signkey", "signkey"});
  twice.Set(0, "first");
  twice.Set(1, "second");
  EXPECT_EQ(twice.Run(true, "card-pin", "map00"), SCARD_ERR_REQUEST);
  ASSERT_EQ(got.Run(false, "card-pin", "map00"), 0);
  EXPECT_EQ(got.Get(0), "key bytes");
  Files read_twice({"signkey", "signkey"});
  EXPECT_EQ(read_twice.Run(false, "card-pin", "map00"), 0) << "reading a name twice is harmless";
  EXPECT_EQ(read_twice.Get(1), "key bytes");

  // A card file that grew past its size (written behind the reader's back)
  // fails the read with -1 for that file; the others are read.
  testing_support::WriteFile(card.Folder() + "/map00/signcert", std::string(SCARD_FILE_MAX + 1, 'z'));
  EXPECT_EQ(got.Run(false, "card-pin", "map00"), SCARD_ERR_FILE_SIZE);
  EXPECT_EQ(got.lengths[1], -1);
  EXPECT_EQ(got.Get(0), "key bytes");

  // Names that would reach outside the card are refused.
  for (const char* bad : {"../x", "", "a/b", "a.b", "abcdefghijabcdefghijabcdefghijabc"}) {
    SCOPED_TRACE(bad);
    Files f({bad});
    f.Set(0, "x");
    EXPECT_EQ(f.Run(true, "card-pin", "map00"), SCARD_ERR_REQUEST);
    Files m({"signkey"});
    m.Set(0, "x");
    EXPECT_EQ(m.Run(true, "card-pin", bad), SCARD_ERR_REQUEST);
  }
  EXPECT_FALSE(fs::exists(card.root + "/x"));
}

TEST(SKCommIC, ThePinCountsDownAndLocks) {
  Card card;
  ASSERT_EQ(scard_FormatCard("card-pin", 3), 0);
  Files f({"signkey"});
  struct Step {
    const char* pin;
    int expected;
  } steps[] = {
      {"0000", SCARD_ERR_PIN}, {"0000", SCARD_ERR_PIN}, {"card-pin", 0},  // the right PIN sets the count back
      {"0000", SCARD_ERR_PIN}, {"0000", SCARD_ERR_PIN}, {"0000", SCARD_ERR_PIN_LOCKED},
      {"card-pin", SCARD_ERR_PIN_LOCKED},
  };
  for (const Step& s : steps) EXPECT_EQ(f.Run(false, s.pin, "map00"), s.expected) << s.pin;
  EXPECT_EQ(scard_Verify_Pin("card-pin"), SCARD_ERR_PIN_LOCKED);
  // The card keeps no PIN in clear.
  const Bytes record = testing_support::ReadFile(card.Folder() + "/pin");
  EXPECT_EQ(std::string(record.begin(), record.end()).find("card-pin"), std::string::npos);
  // A new card opens again.
  ASSERT_EQ(scard_FormatCard("5678", 3), 0);
  EXPECT_EQ(scard_Verify_Pin("5678"), 0);
  EXPECT_EQ(f.Run(false, "5678", "map00"), 0);
}

// The PIN record ("v1 <salt> <hash> <left> <max>") holds its salt and hash
// as two hex digits a byte. Digits of either case read; anything that only
// a lenient number reader would take for a digit pair is no card.
TEST(SKCommIC, ThePinRecordTakesOnlyHexDigits) {
  Card card;
  ASSERT_EQ(scard_FormatCard("card-pin", 3), 0);
  const Bytes written = testing_support::ReadFile(card.Folder() + "/pin");
  const std::string record(written.begin(), written.end());
  ASSERT_EQ(record.compare(0, 3, "v1 "), 0);
  const size_t salt = 3, hash = salt + 32 + 1;
  struct Case {
    const char* name;
    size_t at;         // where two characters of the record are replaced
    const char* pair;  // by these; null: the record upper-cased
    int exists;        // scard_CheckCardExist
    int verify;        // scard_Verify_Pin("card-pin")
  };
  const Case cases[] = {
      {"the record as written", salt, "", 0, 0},
      {"upper-case digits", salt, nullptr, 0, 0},
      {"minus sign in the salt", salt, "-1", SCARD_ERR_NO_CARD, SCARD_ERR_NO_CARD},
      {"plus sign in the salt", salt, "+f", SCARD_ERR_NO_CARD, SCARD_ERR_NO_CARD},
      {"0x in the salt", salt + 2, "0x", SCARD_ERR_NO_CARD, SCARD_ERR_NO_CARD},
      {"blank in the salt", salt + 30, " f", SCARD_ERR_NO_CARD, SCARD_ERR_NO_CARD},
      {"minus sign in the hash", hash + 62, "-1", SCARD_ERR_NO_CARD, SCARD_ERR_NO_CARD},
      {"plus sign in the hash", hash, "+0", SCARD_ERR_NO_CARD, SCARD_ERR_NO_CARD},
      {"0X in the hash", hash + 10, "0X", SCARD_ERR_NO_CARD, SCARD_ERR_NO_CARD},
      {"letter past f in the hash", hash + 4, "0g", SCARD_ERR_NO_CARD, SCARD_ERR_NO_CARD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = record;
    if (!c.pair) {
      text.replace(salt, 32 + 1 + 64, ascii::UpperText(record.substr(salt, 32 + 1 + 64)));
    } else {
      text.replace(c.at, std::string(c.pair).size(), c.pair);
    }
    testing_support::WriteFile(card.Folder() + "/pin", text);
    EXPECT_EQ(scard_CheckCardExist(), c.exists);
    EXPECT_EQ(scard_Verify_Pin("card-pin"), c.verify);
  }
}

}  // namespace
