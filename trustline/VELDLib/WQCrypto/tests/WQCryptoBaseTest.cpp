// The crypto classes' common base: the identifier maps, the AlgID
// accessors, the trace builder and the Base64 utilities.
#include <gtest/gtest.h>

#include <string>

#include "ByteStringTestSupport.h"
#include "ECSP.h"
#include "TestSupport.h"
#include "WQAlgID.h"
#include "WQBase.h"
#include "WQCryptoBase.h"

namespace {

using bytestring_tests::Str;

// The AlgIDs 3090 and 3091 map to the same engine identifier, 11828. Engine identifiers such as
// 11001, when given as AlgIDs, are refused like any unknown value.
TEST(WQCryptoBase, AlgIDMap) {
  struct Case {
    int algId;
    int ecsp;
  };
  // Every public AlgID with the engine's identifier, then values outside the set.
  const Case cases[] = {
      {1000, 1000},     {1001, 1100},     {1002, 1200},     {1011, 1400},     {1012, 1500},
      {1020, 1800},     {2000, 3400},     {2010, 3410},     {2020, 3420},     {3000, 11001},
      {3010, 11002},    {3011, 11003},    {3020, 11110},    {3050, 11240},    {3051, 11264},
      {3052, 11228},    {3053, 11292},    {3054, 11256},    {3060, 11400},    {3090, 11828},
      {3091, 11828},    {4000, 12000},    {4001, 12001},    {4002, 12002},    {4010, 120301},
      {4011, 120402},   {4021, 13101},    {4022, 13102},    {5010, 31001},    {5020, 31200},
      {5030, 31400},    {6010, 42001},    {6011, 42004},    {6012, 42002},    {7000, 121200},
      {7001, 121201},   {7002, 121202},   {7010, 121400},   {7011, 121401},   {7012, 121402},
      {7030, 140000},   {7031, 141400},   {7032, 141401},   {7033, 141402},   {7040, 141800},
      {7041, 141801},   {7042, 141802},   {7050, 171401},   {7051, 171404},   {7052, 171402},
      {7060, 131401},   {7061, 131402},   {7070, 121501},   {7071, 121502},   {4003, -1},
      {7020, -1},       {0, -1},          {3092, -1},       {-1000, -1},      {11001, -1},
  };
  // SCOPED_TRACE labels each failure with its AlgID, so a wrong entry names its own row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.algId);
    EXPECT_EQ(WQCryptoBase::toECSPAlgID(c.algId), c.ecsp);
  }
}

// One small integer goes through both maps. The mode map refuses 0, 7 and negatives. The padding
// map gives 0 for 0 and refuses 5 and above and negatives.
TEST(WQCryptoBase, ModeAndPaddingMaps) {
  struct Case {
    int value;
    int mode;
    int padding;
  };
  const Case cases[] = {
      {0, -1, 0}, {1, 7, 3}, {2, 6, 8}, {3, 2, 10}, {4, 3, 10}, {5, 4, -1}, {6, 5, -1}, {7, -1, -1}, {-1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(WQCryptoBase::toECSPMode(c.value), c.mode);
    EXPECT_EQ(WQCryptoBase::toECSPPadding(c.value), c.padding);
  }
}

// Each accessor is a function returning the public AlgID; ARIA128 and ARIA_128 both give 3091.
TEST(WQAlgID, Accessors) {
  struct Case {
    const char* name;
    int (*accessor)();
    int value;
  };
  const Case cases[] = {
      {"MD2", WQAlgID::ALGID_MD2, 1000},
      {"MD4", WQAlgID::ALGID_MD4, 1001},
      {"MD5", WQAlgID::ALGID_MD5, 1002},
      {"SHA1", WQAlgID::ALGID_SHA1, 1011},
      {"SHA256", WQAlgID::ALGID_SHA256, 1012},
      {"HAS160", WQAlgID::ALGID_HAS160, 1020},
      {"RANDOM_X917", WQAlgID::ALGID_RANDOM_X917, 2000},
      {"RANDOM_MD5", WQAlgID::ALGID_RANDOM_MD5, 2010},
      {"RANDOM_SHA1", WQAlgID::ALGID_RANDOM_SHA1, 2020},
      {"DES", WQAlgID::ALGID_DES, 3000},
      {"DES_EDE2", WQAlgID::ALGID_DES_EDE2, 3010},
      {"DES_EDE3", WQAlgID::ALGID_DES_EDE3, 3011},
      {"SEED", WQAlgID::ALGID_SEED, 3020},
      {"RC2_40", WQAlgID::ALGID_RC2_40, 3050},
      {"RC2_64", WQAlgID::ALGID_RC2_64, 3051},
      {"RC2_128", WQAlgID::ALGID_RC2_128, 3052},
      {"RC2_192", WQAlgID::ALGID_RC2_192, 3053},
      {"RC2_256", WQAlgID::ALGID_RC2_256, 3054},
      {"RC4", WQAlgID::ALGID_RC4, 3060},
      {"ARIA128", WQAlgID::ALGID_ARIA128, 3091},
      {"ARIA_128", WQAlgID::ALGID_ARIA_128, 3091},
      {"RSA512", WQAlgID::ALGID_RSA512, 4000},
      {"RSA1024", WQAlgID::ALGID_RSA1024, 4001},
      {"RSA2048", WQAlgID::ALGID_RSA2048, 4002},
      {"RSA1024_3PRIME", WQAlgID::ALGID_RSA1024_3PRIME, 4010},
      {"RSA2048_4PRIME", WQAlgID::ALGID_RSA2048_4PRIME, 4011},
      {"RSA1024_OAEP", WQAlgID::ALGID_RSA1024_OAEP, 4021},
      {"RSA2048_OAEP", WQAlgID::ALGID_RSA2048_OAEP, 4022},
      {"DES_MAC", WQAlgID::ALGID_DES_MAC, 5010},
      {"HMAC_MD5", WQAlgID::ALGID_HMAC_MD5, 5020},
      {"HMAC_SHA1", WQAlgID::ALGID_HMAC_SHA1, 5030},
      {"ECDH_SECT163K1", WQAlgID::ALGID_ECDH_SECT163K1, 6010},
      {"ECDH_C2PNB163V1", WQAlgID::ALGID_ECDH_C2PNB163V1, 6011},
      {"ECDH_SECP160R1", WQAlgID::ALGID_ECDH_SECP160R1, 6012},
      {"RSA512_SHA1", WQAlgID::ALGID_RSA512_SHA1, 7010},
      {"RSA1024_SHA1", WQAlgID::ALGID_RSA1024_SHA1, 7011},
      {"RSA2048_SHA1", WQAlgID::ALGID_RSA2048_SHA1, 7012},
      {"KCDSA512_SHA1", WQAlgID::ALGID_KCDSA512_SHA1, 7031},
      {"KCDSA1024_SHA1", WQAlgID::ALGID_KCDSA1024_SHA1, 7032},
      {"KCDSA2048_SHA1", WQAlgID::ALGID_KCDSA2048_SHA1, 7033},
      {"KCDSA512_HAS160", WQAlgID::ALGID_KCDSA512_HAS160, 7040},
      {"KCDSA1024_HAS160", WQAlgID::ALGID_KCDSA1024_HAS160, 7041},
      {"KCDSA2048_HAS160", WQAlgID::ALGID_KCDSA2048_HAS160, 7042},
      {"ECDSA_SHA1_SECT163K1", WQAlgID::ALGID_ECDSA_SHA1_SECT163K1, 7050},
      {"ECDSA_SHA1_C2PNB163V1", WQAlgID::ALGID_ECDSA_SHA1_C2PNB163V1, 7051},
      {"ECDSA_SHA1_SECP160R1", WQAlgID::ALGID_ECDSA_SHA1_SECP160R1, 7052},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.accessor(), c.value);
  }
}

// A test object with the base's protected parts in reach.
class Traced : public WQCryptoBase {};

// Each case sets an earlier error first, so the expected text shows that a second setError
// replaces the trace instead of adding to it. Only the name after the last slash or backslash of
// the file is kept. A null or empty message adds nothing after the code, and any other message
// follows a comma.
TEST(WQCryptoBase, TraceLines) {
  struct Case {
    const char* name;
    const char* file;
    const char* message;
    const char* trace;
  };
  const Case cases[] = {
      {"slashes", "/src/trustline/WQHash.cpp", nullptr, "[WQHash.cpp:42]WQHash::DigestData-ECSP_DigestData(4)"},
      {"mixed separators", "c:\\src/WQCrypto\\WQMac.cpp", "", "[WQMac.cpp:42]WQHash::DigestData-ECSP_DigestData(4)"},
      {"no separator", "WQRandom.cpp", " Staged operation failed.(110)",
       "[WQRandom.cpp:42]WQHash::DigestData-ECSP_DigestData(4), Staged operation failed.(110)"},
      {"leading separator", "/WQEncrypt.cpp", nullptr, "[WQEncrypt.cpp:42]WQHash::DigestData-ECSP_DigestData(4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Traced t;
    t.setError(c.file, 41, "Old", "old", "old", 9, "earlier text");
    t.setError(c.file, 42, "WQHash", "DigestData", "ECSP_DigestData", 4, c.message);
    EXPECT_EQ(Str(t.getErrorMessage()), c.trace);
    EXPECT_EQ(t.getError(), 0) << "the trace leaves the code alone";
  }

  // A method may hand its own trace on as the inner message.
  Traced t;
  t.setError("a/WQEncrypt.cpp", 7, "WQEncrypt", "GenerateKey", "ECSP_GenerateKey", 3, " Invalid key value.(107)");
  // The object's own message is passed as the inner message, so setError must read it before
  // replacing it. The new frame comes first, then a comma, then the old trace whole.
  t.setError("a/WQEncrypt.cpp", 9, "WQEncrypt", "EncryptData_Update", "this", 1, t.getErrorMessage().getString());
  EXPECT_EQ(Str(t.getErrorMessage()),
            "[WQEncrypt.cpp:9]WQEncrypt::EncryptData_Update-this(1),"
            "[WQEncrypt.cpp:7]WQEncrypt::GenerateKey-ECSP_GenerateKey(3), Invalid key value.(107)");

  // setErrorCode builds the message from the code alone: 2110 gives the Update-stage text and
  // discards the chained trace.
  t.setErrorCode(2110);
  EXPECT_EQ(t.getError(), 2110);
  EXPECT_EQ(Str(t.getErrorMessage()), "Update stage; Staged operation failed.(2110)");
}

// Python supplies both the 258 input bytes (every byte value, then 0x00 and 0xFF) and the
// reference text. 258 is a multiple of 3, so the expected text has no '=' pad. Both encoders and
// the decoder are checked against it.
TEST(WQBase, Base64AgainstPython) {
  const std::string bytes = testing_support::Python(
      "import sys; sys.stdout.buffer.write(bytes(range(256)) + b'\\x00\\xff')");
  const std::string expected = testing_support::Python(
      "import base64, sys; print(base64.b64encode(bytes(range(256)) + b'\\x00\\xff').decode())");
  ByteString text;
  ASSERT_EQ(WQBase::base64Encode(ByteString(bytes.data(), int(bytes.size())), text), 0);
  EXPECT_EQ(Str(text), expected);
  ByteString legacy;
  WQBase::base64EncodeLegacy(ByteString(bytes.data(), int(bytes.size())), legacy);
  EXPECT_EQ(Str(legacy), expected);
  ByteString back;
  ASSERT_EQ(WQBase::base64Decode(text, back), 0);
  EXPECT_EQ(Str(back), bytes);

  // A failed decode must leave the output as it was. 'YWJjZ' has five characters, a length of 1
  // mod 4 that no Base64 text has, and gives 1. An '=' followed by a data character is refused
  // with some nonzero code.
  ByteString kept("kept");
  EXPECT_EQ(WQBase::base64Decode(ByteString("YWJjZ"), kept), 1);
  EXPECT_EQ(Str(kept), "kept");
  EXPECT_NE(WQBase::base64Decode(ByteString("YW=j"), kept), 0);
  EXPECT_EQ(Str(kept), "kept");
}

}  // namespace
