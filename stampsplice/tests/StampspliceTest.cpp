// libStampsplice.so through its exports, on signatures and tokens made by the
// openssl command line and on DER that pyasn1 encoded. After an insertion
// openssl must still verify the signature and show the attribute; taking the
// token out must give back the token and the signature byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Stampsplice.h"
#include "TestSupport.h"

namespace {

using testing_support::BinDir;
using testing_support::Bytes;
using testing_support::FromHex;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::ScratchDir;
using testing_support::ShellQuote;
using testing_support::SourceDir;
using testing_support::ToHex;
using testing_support::WriteFile;

constexpr char kTimeStampTokenOid[] = "1.2.840.113549.1.9.16.2.14";

std::string FixtureDir() {
  const char* dir = std::getenv("STAMP_FIXTURES");
  return dir ? dir : "";
}

Bytes Fixture(const std::string& relative) { return ReadFile(FixtureDir() + "/" + relative); }

// The names of the signatures the fixture script made.
std::vector<std::string> SignatureNames() {
  std::ifstream in(FixtureDir() + "/names");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

std::string Input(const std::string& name, bool wrapped) {
  return (wrapped ? "sd/" : "bare/") + name + ".der";
}

struct Inserted {
  int code = -1;
  Bytes out;
};

Inserted Insert(bool wrapped, const Bytes& signedData, const Bytes& token) {
  unsigned char* out = nullptr;
  int outLen = -1;
  Inserted result;
  result.code = VXTInsertTokenToSignData(wrapped, signedData.data(), static_cast<int>(signedData.size()),
                                         token.data(), static_cast<int>(token.size()), &out, &outLen);
  if (result.code == VXT_OK) {
    result.out.assign(out, out + outLen);
    VXTFree(out);
  }
  return result;
}

struct Taken {
  int code = -1;
  Bytes signedData;
  Bytes token;
};

Taken Get(bool wrapped, const Bytes& signedData) {
  unsigned char* sd = nullptr;
  unsigned char* token = nullptr;
  int sdLen = -1, tokenLen = -1;
  Taken result;
  result.code = VXTGetTokenFromSignedData(wrapped, signedData.data(), static_cast<int>(signedData.size()), &sd,
                                          &sdLen, &token, &tokenLen);
  if (result.code == VXT_OK) {
    result.signedData.assign(sd, sd + sdLen);
    result.token.assign(token, token + tokenLen);
    VXTFree(sd);
    VXTFree(token);
  }
  return result;
}

// A bare SignedData in a ContentInfo of indefinite length, which needs no
// length computed, so that openssl can read it.
Bytes Wrap(const Bytes& bare) {
  Bytes out = FromHex("30 80 06 09 2A 86 48 86 F7 0D 01 07 02 A0 80");
  out.insert(out.end(), bare.begin(), bare.end());
  out.insert(out.end(), 4, 0x00);
  return out;
}

std::string Save(const std::string& dir, const std::string& file, const Bytes& bytes) {
  const std::string path = dir + "/" + file;
  WriteFile(path, bytes.data(), bytes.size());
  return path;
}

// openssl cms -verify -noverify: the signature over the content still holds.
int OpensslVerify(const std::string& dir, const Bytes& contentInfo, bool detached) {
  const std::string path = Save(dir, "verify.der", contentInfo);
  std::string command = "openssl cms -verify -noverify -binary -inform DER -in " + ShellQuote(path) +
                        " -out " + ShellQuote(dir + "/content.out");
  if (detached) command += " -content " + ShellQuote(FixtureDir() + "/msg.txt");
  return RunCommand(command + " 2>/dev/null").exit_code;
}

testing_support::CommandResult Asn1Parse(const std::string& dir, const Bytes& der) {
  return RunCommand("openssl asn1parse -inform DER -in " + ShellQuote(Save(dir, "parse.der", der)));
}

struct Probe {
  std::string path;
  bool wrapped;
};

// For each file, "<signer> <oid> <value hex>" per unsigned attribute value,
// read by the fixture tool's own BER walker and pyasn1 (one Python for all).
std::vector<std::vector<std::string>> UnsignedAttributeLines(const std::vector<Probe>& files) {
  std::string commands;
  for (const Probe& f : files) commands += "probe " + ShellQuote(f.path) + (f.wrapped ? " 1\n" : " 0\n");
  const auto result =
      RunCommand(testing_support::OraclePython() + " " + ShellQuote(SourceDir() + "/stampsplice/tests/stamp_fixture.py") + " -", commands);
  EXPECT_EQ(result.exit_code, 0);
  std::vector<std::vector<std::string>> perFile(1);
  std::istringstream in(result.output);
  for (std::string line; std::getline(in, line);) {
    if (line == "--") {
      perFile.emplace_back();
    } else {
      perFile.back().push_back(line);
    }
  }
  perFile.pop_back();
  return perFile;
}

// Every signature openssl made, DER and BER, attached and detached, with and
// without signed attributes, bare and in its ContentInfo.
TEST(Stampsplice, PutsTheTokenInAndTakesItOutOnOpensslSignatures) {
  const std::vector<std::string> names = SignatureNames();
  ASSERT_GE(names.size(), 9u) << "fixtures missing in " << FixtureDir();
  const std::string dir = ScratchDir("roundtrip");
  std::vector<Probe> probes;
  std::vector<std::string> expected;
  for (const std::string& name : names) {
    for (const bool wrapped : {true, false}) {
      SCOPED_TRACE(name + (wrapped ? " wrapped" : " bare"));
      const Bytes original = Fixture(Input(name, wrapped));
      const Bytes token = Fixture("tok/" + name + ".der");
      const bool detached = name.rfind("detached", 0) == 0;

      const Inserted inserted = Insert(wrapped, original, token);
      ASSERT_EQ(inserted.code, VXT_OK);
      const Bytes contentInfo = wrapped ? inserted.out : Wrap(inserted.out);
      EXPECT_EQ(OpensslVerify(dir, contentInfo, detached), 0);
      const auto parsed = Asn1Parse(dir, inserted.out);
      EXPECT_EQ(parsed.exit_code, 0);
      EXPECT_NE(parsed.output.find(":id-smime-aa-timeStampToken"), std::string::npos);
      probes.push_back({Save(dir, name + (wrapped ? ".wrapped" : ".bare"), inserted.out), wrapped});
      expected.push_back("0 " + std::string(kTimeStampTokenOid) + " " + ToHex(token));
      // BER stays BER: only lengths above the signer were written anew.
      if (name.find("ber") != std::string::npos) {
        EXPECT_NE(parsed.output.find("l=inf"), std::string::npos);
      }

      const Taken taken = Get(wrapped, inserted.out);
      ASSERT_EQ(taken.code, VXT_OK);
      EXPECT_EQ(ToHex(taken.token), ToHex(token));
      EXPECT_EQ(ToHex(taken.signedData), ToHex(original));

      EXPECT_EQ(Insert(wrapped, inserted.out, token).code, VXT_ERR_TOKEN_ATTRIBUTE);
      EXPECT_EQ(Get(wrapped, original).code, VXT_ERR_NO_TOKEN);
    }
  }
  // Each token went into the first signer, and nowhere else.
  const auto lines = UnsignedAttributeLines(probes);
  ASSERT_EQ(lines.size(), probes.size());
  for (size_t i = 0; i < probes.size(); ++i) {
    SCOPED_TRACE(probes[i].path);
    EXPECT_EQ(lines[i], std::vector<std::string>{expected[i]});
  }
}

// pyasn1 encoded each signature before and after the token joined the first
// signer: our insertion must give its bytes exactly (DER, set order
// included), and taking the token out must give the bytes before.
TEST(Stampsplice, MatchesDerThatPyasn1Encoded) {
  struct Case {
    const char* name;
    const char* meaning;
  };
  const Case cases[] = {
      {"none", "first signer without unsigned attributes"},
      {"between", "the token sorts between a smaller and a larger attribute"},
      {"first", "the token sorts in front of the other attribute"},
      {"second", "only the second signer held a token"},
  };
  const Bytes token = Fixture("tok/attached_der.der");
  const std::string dir = ScratchDir("pairs");
  for (const Case& c : cases) {
    for (const bool wrapped : {true, false}) {
      SCOPED_TRACE(std::string(c.meaning) + (wrapped ? ", wrapped" : ", bare"));
      const std::string base = wrapped ? std::string("pair/") + c.name : std::string("bare/pair_") + c.name;
      const Bytes without = Fixture(base + ".without.der");
      const Bytes with = Fixture(base + ".with.der");

      const Inserted inserted = Insert(wrapped, without, token);
      ASSERT_EQ(inserted.code, VXT_OK);
      EXPECT_EQ(ToHex(inserted.out), ToHex(with));

      const Taken taken = Get(wrapped, with);
      ASSERT_EQ(taken.code, VXT_OK);
      EXPECT_EQ(ToHex(taken.token), ToHex(token));
      EXPECT_EQ(ToHex(taken.signedData), ToHex(without));
      if (wrapped) {
        EXPECT_EQ(OpensslVerify(dir, taken.signedData, false), 0);
      }
    }
  }
}

// One attribute with the tokens of two TSAs beside a large attribute: each Get
// hands out one token and leaves the rest, in the order pyasn1 gives (the
// shortened token attribute moves in front of the large one).
TEST(Stampsplice, TakesOneTokenAtATimeFromAnAttributeWithSeveral) {
  const Bytes a = Fixture("tok/attached_der.der");
  const Bytes b = Fixture("tok/two_signers.der");
  const Taken first = Get(true, Fixture("other/two_tokens.der"));
  ASSERT_EQ(first.code, VXT_OK);
  ASSERT_TRUE(first.token == a || first.token == b);
  const bool aFirst = first.token == a;
  EXPECT_EQ(ToHex(first.signedData), ToHex(Fixture(aFirst ? "other/token_b.der" : "other/token_a.der")));

  const Taken second = Get(true, first.signedData);
  ASSERT_EQ(second.code, VXT_OK);
  EXPECT_EQ(ToHex(second.token), ToHex(aFirst ? b : a));
  EXPECT_EQ(ToHex(second.signedData), ToHex(Fixture("pair/first.without.der")));
}

// What cannot be decoded as SignedData gives 5, whatever the call; a
// signature without a usable token gives 12 on Get. Outputs stay untouched.
TEST(Stampsplice, RefusesInputThatIsNotATimeStampableSignature) {
  const Bytes der = Fixture("sd/attached_der.der");
  const Bytes ber = Fixture("sd/attached_ber.der");
  const Bytes token = Fixture("tok/attached_der.der");
  Bytes trailing = der;
  trailing.push_back(0x00);
  struct Case {
    const char* name;
    Bytes input;
    bool wrapped;
    int insertCode;
    int getCode;
  };
  const Case cases[] = {
      {"ContentInfo of id-data", FromHex("30 0F 06 09 2A 86 48 86 F7 0D 01 07 01 A0 02 04 00"), true, VXT_ERR_DECODE,
       VXT_ERR_DECODE},
      {"bare SignedData said to be wrapped", Fixture("bare/attached_der.der"), true, VXT_ERR_DECODE, VXT_ERR_DECODE},
      {"ContentInfo said to be bare", der, false, VXT_ERR_DECODE, VXT_ERR_DECODE},
      {"no SignerInfo (openssl crl2pkcs7)", Fixture("other/no_signer.der"), true, VXT_ERR_DECODE, VXT_ERR_DECODE},
      {"DER cut short", Bytes(der.begin(), der.end() - 1), true, VXT_ERR_DECODE, VXT_ERR_DECODE},
      {"BER without its last end-of-contents", Bytes(ber.begin(), ber.end() - 2), true, VXT_ERR_DECODE,
       VXT_ERR_DECODE},
      {"a byte after the signature", trailing, true, VXT_ERR_DECODE, VXT_ERR_DECODE},
      {"header only", Bytes(der.begin(), der.begin() + 4), true, VXT_ERR_DECODE, VXT_ERR_DECODE},
      {"unsigned attributes but no token", Fixture("other/no_token.der"), true, VXT_OK, VXT_ERR_NO_TOKEN},
      {"token attribute without a value", Fixture("other/empty_token.der"), true, VXT_ERR_TOKEN_ATTRIBUTE,
       VXT_ERR_NO_TOKEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char* const sentinel = reinterpret_cast<unsigned char*>(0x1);
    unsigned char *out = sentinel, *outToken = sentinel;
    int outLen = -7, outTokenLen = -7;
    const int insertCode = VXTInsertTokenToSignData(c.wrapped, c.input.data(), static_cast<int>(c.input.size()),
                                                    token.data(), static_cast<int>(token.size()), &out, &outLen);
    EXPECT_EQ(insertCode, c.insertCode);
    if (insertCode == VXT_OK) {
      VXTFree(out);
    } else {
      EXPECT_EQ(out, sentinel);
      EXPECT_EQ(outLen, -7);
    }
    out = sentinel;
    outLen = -7;
    EXPECT_EQ(VXTGetTokenFromSignedData(c.wrapped, c.input.data(), static_cast<int>(c.input.size()), &out, &outLen,
                                        &outToken, &outTokenLen),
              c.getCode);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(outToken, sentinel);
    EXPECT_EQ(outLen, -7);
    EXPECT_EQ(outTokenLen, -7);
  }
}

TEST(Stampsplice, RefusesLengthsOfZeroAndBelow) {
  const Bytes sd = Fixture("sd/attached_der.der");
  const Bytes token = Fixture("tok/attached_der.der");
  unsigned char *out = nullptr, *outToken = nullptr;
  int outLen = 0, outTokenLen = 0;
  for (const int length : {0, -1, -static_cast<int>(sd.size())}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(VXTInsertTokenToSignData(1, sd.data(), length, token.data(), static_cast<int>(token.size()), &out,
                                       &outLen),
              VXT_ERR_DECODE);
    EXPECT_EQ(VXTGetTokenFromSignedData(1, sd.data(), length, &out, &outLen, &outToken, &outTokenLen),
              VXT_ERR_DECODE);
    EXPECT_EQ(VXTInsertTokenToSignData(1, sd.data(), static_cast<int>(sd.size()), token.data(), length, &out,
                                       &outLen),
              VXT_ERR_TOKEN_ATTRIBUTE);
  }
}

// The token is put in as given, so it must be exactly one DER element of the
// length the caller names.
TEST(Stampsplice, TakesOnlyATokenThatIsOneDerElement) {
  const Bytes sd = Fixture("sd/attached_der.der");
  const Bytes token = Fixture("tok/attached_der.der");
  Bytes twice = token;
  twice.insert(twice.end(), token.begin(), token.end());
  Bytes trailing = token;
  trailing.push_back(0x00);
  // The same token with an indefinite outer length, as BER allows.
  ASSERT_EQ(token[1], 0x82);
  Bytes indefinite = {0x30, 0x80};
  indefinite.insert(indefinite.end(), token.begin() + 4, token.end());
  indefinite.insert(indefinite.end(), {0x00, 0x00});
  // ... and with a length in more octets than needed.
  Bytes longLength = {0x30, 0x83, 0x00, token[2], token[3]};
  longLength.insert(longLength.end(), token.begin() + 4, token.end());
  struct Case {
    const char* name;
    Bytes token;
    int code;
  };
  const Case cases[] = {
      {"the token from openssl ts", token, VXT_OK},
      {"any single DER element", FromHex("30 03 02 01 05"), VXT_OK},
      {"cut short", Bytes(token.begin(), token.end() - 1), VXT_ERR_TOKEN_ATTRIBUTE},
      {"a byte after it", trailing, VXT_ERR_TOKEN_ATTRIBUTE},
      {"two tokens", twice, VXT_ERR_TOKEN_ATTRIBUTE},
      {"indefinite length", indefinite, VXT_ERR_TOKEN_ATTRIBUTE},
      {"non-minimal length", longLength, VXT_ERR_TOKEN_ATTRIBUTE},
      {"not ASN.1", FromHex("DE AD BE EF"), VXT_ERR_TOKEN_ATTRIBUTE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Inserted inserted = Insert(true, sd, c.token);
    EXPECT_EQ(inserted.code, c.code);
    if (inserted.code == VXT_OK) {
      const Taken taken = Get(true, inserted.out);
      EXPECT_EQ(ToHex(taken.token), ToHex(c.token));
    }
  }
  // Given a shorter length, the same bytes are a token cut short.
  unsigned char* out = nullptr;
  int outLen = 0;
  EXPECT_EQ(VXTInsertTokenToSignData(1, sd.data(), static_cast<int>(sd.size()), token.data(),
                                     static_cast<int>(token.size()) - 10, &out, &outLen),
            VXT_ERR_TOKEN_ATTRIBUTE);
}

TEST(Stampsplice, NullPointersGiveOneBeforeAnythingIsRead) {
  // Garbage input: a 1 shows the pointers were checked before decoding.
  const Bytes garbage = FromHex("FF FF FF");
  const unsigned char* in = garbage.data();
  unsigned char* out = nullptr;
  unsigned char* outToken = nullptr;
  int len = 0, tokenLen = 0;
  struct InsertCase {
    const char* name;
    const unsigned char* signedData;
    const unsigned char* token;
    unsigned char** out;
    int* outLen;
  };
  const InsertCase inserts[] = {
      {"signedData", nullptr, in, &out, &len},
      {"token", in, nullptr, &out, &len},
      {"out", in, in, nullptr, &len},
      {"outLen", in, in, &out, nullptr},
  };
  for (const InsertCase& c : inserts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VXTInsertTokenToSignData(1, c.signedData, 3, c.token, 3, c.out, c.outLen), VXT_ERR_NULL_ARGUMENT);
  }
  struct GetCase {
    const char* name;
    const unsigned char* signedData;
    unsigned char** outSignedData;
    int* outSignedDataLen;
    unsigned char** outToken;
    int* outTokenLen;
  };
  const GetCase gets[] = {
      {"signedData", nullptr, &out, &len, &outToken, &tokenLen},
      {"outSignedData", in, nullptr, &len, &outToken, &tokenLen},
      {"outSignedDataLen", in, &out, nullptr, &outToken, &tokenLen},
      {"outToken", in, &out, &len, nullptr, &tokenLen},
      {"outTokenLen", in, &out, &len, &outToken, nullptr},
  };
  for (const GetCase& c : gets) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VXTGetTokenFromSignedData(1, c.signedData, 3, c.outSignedData, c.outSignedDataLen, c.outToken,
                                        c.outTokenLen),
              VXT_ERR_NULL_ARGUMENT);
  }
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(outToken, nullptr);
  VXTFree(nullptr);
}

}  // namespace
