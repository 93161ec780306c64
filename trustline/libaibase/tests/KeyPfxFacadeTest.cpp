// The private-key and PFX facade: encrypted keys and PFX files through
// `openssl pkcs8` and `openssl pkcs12` in both directions, the random-number
// attribute as `openssl asn1parse` sees it, one table per class with every
// reachable code and its trace line, and no password or key left in memory
// handed back or in a trace.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AllocationProbe.h"
#include "CLPFX.h"
#include "CLPrivateKey.h"
#include "FacadeTestSupport.h"
#include "PGenKeyPair.h"
#include "PPKCS12.h"

namespace {

using facadetest::CheckTrace;
using facadetest::Expected;
using facadetest::Line;
using facadetest::Load;
using facadetest::Save;
using testing_support::ShellQuote;
using wiretest::Cp949;
using wiretest::FromHex;
using wiretest::Hex;
using wiretest::Str;

// The fixture files are encrypted under this password, and CheckTrace is given it as the secret
// that no trace may contain.
const char kPassword[] = "facade-pass-7301";  // as make_crypto_facade_fixtures.sh has it

// A shell pipeline over openssl whose standard output is DER; its hex, or ""
// and a failure.
std::string OpensslDer(const std::string& pipeline) {
  // Nothing is piped in. A nonzero exit fails the test, but the hex of whatever was printed is
  // still returned.
  const auto run = testing_support::RunCommand(pipeline);
  EXPECT_EQ(run.exit_code, 0) << pipeline;
  return testing_support::ToHex(reinterpret_cast<const uint8_t*>(run.output.data()), run.output.size());
}

std::string Asn1Parse(const std::string& path) {
  // In asn1parse's text dump, object identifiers openssl knows appear by name, and unknown ones
  // appear as dotted numbers after a colon.
  return testing_support::Shell("openssl asn1parse -inform DER -in " + ShellQuote(path));
}

// Added to each openssl pkcs8 and pkcs12 read: the password, and the legacy provider alongside the
// default one for the older ciphers such as DES and SEED.
const std::string kPass = std::string(" -passin pass:") + kPassword + " -provider legacy -provider default";

TEST(PrivateKeyFacade, EncryptedKeysRoundTripWithOpenssl) {
  struct Case {
    const char* name;
    int pbeCode;
    const char* theirs;                   // openssl's file of the scheme; "" when openssl has none
    std::vector<const char*> identifiers; // as asn1parse names them in our file
  };
  // The SEED scheme in the PBES1 manner has no openssl file. For it only the dotted identifier and
  // the facade's own round trip are checked.
  const Case cases[] = {
      {"PBES1 SHA-1 DES", CLPrivateKey::kPbeSha1Des, "p8_pbe_sha1_des.der", {"pbeWithSHA1AndDES-CBC"}},
      {"SEED in the PBES1 manner", CLPrivateKey::kPbeSha1Seed, "", {":1.2.410.200004.1.15"}},
      {"PBES2 DES", CLPrivateKey::kPbes2Des, "p8_pbes2_des.der", {"PBES2", "PBKDF2", "des-cbc"}},
      {"PBES2 triple DES", CLPrivateKey::kPbes2TripleDes, "p8_pbes2_des3.der", {"PBES2", "PBKDF2", "des-ede3-cbc"}},
      {"PBES2 SEED", CLPrivateKey::kPbes2Seed, "p8_pbes2_seed.der", {"PBES2", "PBKDF2", "seed-cbc"}},
  };
  const ByteString key = Load("user_key.der");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLPrivateKey mine;
    ASSERT_EQ(mine.Encrypt(c.pbeCode, key, ByteString(kPassword)), 0) << Str(mine.GetErrorTrace());
    const ByteString ours = mine.GetKeyData();
    const std::string path = Save("ours.der", ours);
    const std::string parsed = Asn1Parse(path);
    for (const char* id : c.identifiers) EXPECT_NE(parsed.find(id), std::string::npos) << id << "\n" << parsed;

    CLPrivateKey back;
    ASSERT_EQ(back.Decrypt(ours, ByteString(kPassword)), 0) << Str(back.GetErrorTrace());
    EXPECT_EQ(Hex(back.GetKeyData()), Hex(key));
    if (c.theirs[0] == '\0') continue;

    // openssl decrypts the facade's file, and the second pkcs8 writes the key as unencrypted
    // PKCS#8 DER, the form of the fixture key, so the two compare byte for byte.
    EXPECT_EQ(OpensslDer("openssl pkcs8 -inform DER -in " + ShellQuote(path) + kPass +
                         " -outform DER | openssl pkcs8 -topk8 -nocrypt -inform DER -outform DER"),
              Hex(key));
    CLPrivateKey theirs;
    // The reverse direction: openssl's file of the same scheme opens with the facade.
    ASSERT_EQ(theirs.Decrypt(Load(c.theirs), ByteString(kPassword)), 0) << Str(theirs.GetErrorTrace());
    EXPECT_EQ(Hex(theirs.GetKeyData()), Hex(key));
  }
}

// The random number rides in the attribute 1.2.410.200004.10.1.1.3 as a BIT
// STRING; removing it gives the key openssl wrote, byte for byte.
TEST(PrivateKeyFacade, RandomNumberAttribute) {
  const ByteString original = Load("user_key.der");
  const ByteString random = FromHex("00112233445566778899aabbccddeeff01020304");
  ByteString key = original;
  CLPrivateKey maker;
  // MakePrivateKeyV2 rewrites the caller's key in place and also keeps the result, as GetKeyData
  // shows.
  ASSERT_EQ(maker.MakePrivateKeyV2(random, key), 0) << Str(maker.GetErrorTrace());
  EXPECT_EQ(Hex(maker.GetKeyData()), Hex(key));
  EXPECT_NE(Hex(key), Hex(original));
  const std::string parsed = Asn1Parse(Save("v2.der", key));
  EXPECT_NE(parsed.find(":1.2.410.200004.10.1.1.3"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("BIT STRING"), std::string::npos) << parsed;
  // With the extra attribute the key still loads as a private key in openssl.
  EXPECT_EQ(testing_support::RunCommand("openssl pkey -inform DER -noout -in " + ShellQuote(Save("v2k.der", key)))
                .exit_code,
            0);

  // A second number replaces the first.
  const ByteString second = FromHex("cafebabe");
  ByteString twice = key;
  CLPrivateKey again;
  ASSERT_EQ(again.MakePrivateKeyV2(second, twice), 0);

  // keep 1 leaves the caller's key with its attribute. keep 0 rewrites it without the attribute.
  struct Case {
    const char* name;
    const ByteString* key;
    unsigned char keep;
    const ByteString* random;
    const ByteString* left;  // the caller's key afterwards
  };
  const Case cases[] = {
      {"kept", &key, 1, &random, &key},
      {"removed", &key, 0, &random, &original},
      {"replaced, then removed", &twice, 0, &second, &original},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteString caller = *c.key;
    CLPrivateKey reader;
    // Removing the number after it was replaced still gives back the original fixture key, so a
    // replacement leaves no trace of the first number.
    ASSERT_EQ(reader.ParseRValue(caller, c.keep), 0) << Str(reader.GetErrorTrace());
    EXPECT_EQ(Hex(reader.GetRandomNumber()), Hex(*c.random));
    EXPECT_EQ(Hex(caller), Hex(*c.left));
  }
}

TEST(PrivateKeyFacade, CodesAndTraceLines) {
  const ByteString key = Load("user_key.der");
  const ByteString encrypted = Load("p8_pbe_sha1_des.der");
  const ByteString junk = FromHex("300302010a");
  // The step text the facade writes for a refused scheme code, as CP949 bytes, the form the trace
  // compares against.
  const std::string badPbe = Cp949("지원되지 않는 PBE 알고리즘 입니다");
  struct Case {
    const char* name;
    std::function<int(CLPrivateKey&)> call;
    Expected expected;
  };
  // A refused scheme code fails before any PKCS#8 work, so resultCode stays 0 and no detail
  // follows. Failures inside PPKCS8 carry its result code, such as 4103 for a wrong password, and
  // its detail.
  const Case cases[] = {
      {"scheme code 3", [&](CLPrivateKey& k) { return k.Encrypt(3, key, ByteString(kPassword)); },
       {61, 0, Line("CLPrivateKey::Encrypt", badPbe, 61, ""), ""}},
      {"scheme code 14 (a type number, not a code)",
       [&](CLPrivateKey& k) { return k.Encrypt(14, key, ByteString(kPassword)); },
       {61, 0, Line("CLPrivateKey::Encrypt", badPbe, 61, ""), ""}},
      {"no PrivateKeyInfo to encrypt", [&](CLPrivateKey& k) { return k.Encrypt(13, junk, ByteString(kPassword)); },
       {62, 1, Line("CLPrivateKey::Encrypt", "pkcs8.setPrivateKeyInfo", 62, ""), "PPKCS8::"}},
      {"wrong password", [&](CLPrivateKey& k) { return k.Decrypt(encrypted, ByteString("not-the-password")); },
       {60, 4103, Line("CLPrivateKey::Decrypt", "pkcs8.getPrivateKeyInfo", 60, ""), "PPKCS8::"}},
      {"the password ends at its first zero byte",
       [&](CLPrivateKey& k) {
         // Byte 4 becomes zero, so only the first four characters count, and the call fails just
         // like a wrong password.
         ByteString cut(kPassword);
         cut.setAt(4, 0);
         return k.Decrypt(encrypted, cut);
       },
       {60, 4103, Line("CLPrivateKey::Decrypt", "pkcs8.getPrivateKeyInfo", 60, ""), "PPKCS8::"}},
      {"no EncryptedPrivateKeyInfo", [&](CLPrivateKey& k) { return k.Decrypt(junk, ByteString(kPassword)); },
       {60, Expected::kFailed, Line("CLPrivateKey::Decrypt", "pkcs8.getPrivateKeyInfo", 60, ""), "PPKCS8::"}},
      {"no random number in the key",
       [&](CLPrivateKey& k) {
         // The plain fixture key has no random-number attribute to read.
         ByteString caller = key;
         return k.ParseRValue(caller, 1);
       },
       {65, 4096, Line("CLPrivateKey::ParseRValue", "privateKeyInfo.getRandomNumber", 65, ""), "::getRandom"}},
      {"random number of no PrivateKeyInfo",
       [&](CLPrivateKey& k) {
         ByteString caller = junk;
         return k.ParseRValue(caller, 0);
       },
       {65, 4108, Line("CLPrivateKey::ParseRValue", "privateKeyInfo.getRandomNumber", 65, ""), "::getRandom"}},
      {"random number into no PrivateKeyInfo",
       [&](CLPrivateKey& k) {
         ByteString caller = junk;
         return k.MakePrivateKeyV2(FromHex("01"), caller);
       },
       {64, 1, Line("CLPrivateKey::MakePrivateKeyV2", "privateKeyInfo.setRandomNumber", 64, ""), "PPrivateKey::"}},
  };
  // On a fresh object a failed call leaves both the key data and the random number empty, and the
  // password never reaches the trace.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLPrivateKey mine;
    const int code = c.call(mine);
    CheckTrace(mine, code, c.expected, kPassword);
    EXPECT_EQ(mine.GetKeyData().getLength(), 0);
    EXPECT_EQ(mine.GetRandomNumber().getLength(), 0);
  }

  // A refused scheme code runs nothing: resultCode keeps the earlier call's
  // code, and an earlier result stays.
  CLPrivateKey twice;
  // A wrong password sets resultCode to 4103. The refused Encrypt that follows changes neither
  // that code nor the key kept from the first Decrypt.
  ASSERT_EQ(twice.Decrypt(encrypted, ByteString(kPassword)), 0);
  EXPECT_EQ(twice.Decrypt(encrypted, ByteString("wrong")), 60);
  EXPECT_EQ(twice.GetResultCode(), 4103);
  EXPECT_EQ(twice.Encrypt(3, key, ByteString(kPassword)), 61);
  EXPECT_EQ(twice.GetResultCode(), 4103);
  EXPECT_EQ(Hex(twice.GetKeyData()), Hex(key));
}

TEST(PfxFacade, RoundTripsWithOpenssl) {
  const ByteString key = Load("user_key.der"), cert = Load("user_cert.der");
  CLPFX theirs;
  // The legacy.p12 fixture, made by openssl, must open with the facade's password.
  ASSERT_EQ(theirs.ParsePFX(Load("legacy.p12"), ByteString(kPassword)), 0) << Str(theirs.GetErrorTrace());
  EXPECT_EQ(Hex(theirs.GetPrivateKeyInfo()), Hex(key));
  EXPECT_EQ(Hex(theirs.GetCert()), Hex(cert));

  CLPFX mine;
  ASSERT_EQ(mine.MakePFX(cert, key, ByteString(kPassword)), 0) << Str(mine.GetErrorTrace());
  const std::string path = ShellQuote(Save("ours.p12", mine.GetPFX()));
  // -nodes makes openssl write the key unencrypted in PEM. It is then re-encoded as PKCS#8 DER to
  // compare with the fixture, and -clcerts keeps only the client certificate.
  EXPECT_EQ(OpensslDer("openssl pkcs12 -in " + path + kPass + " -nocerts -nodes | openssl pkcs8 -topk8 -nocrypt "
                       "-outform DER"),
            Hex(key));
  EXPECT_EQ(OpensslDer("openssl pkcs12 -in " + path + kPass + " -nokeys -clcerts | openssl x509 -outform DER"),
            Hex(cert));
  CLPFX back;
  ASSERT_EQ(back.ParsePFX(mine.GetPFX(), ByteString(kPassword)), 0) << Str(back.GetErrorTrace());
  EXPECT_EQ(Hex(back.GetPrivateKeyInfo()), Hex(key));
  EXPECT_EQ(Hex(back.GetCert()), Hex(cert));
}

TEST(PfxFacade, CodesAndTraceLines) {
  const ByteString key = Load("user_key.der"), cert = Load("user_cert.der");
  // MakePFX takes one certificate and one key, so the two-pair file is built through PPKCS12
  // directly. ParsePFX must refuse it with code 51.
  ByteString twoPairs;
  {
    PPKCS12 both;
    both.setPassword(kPassword);
    ASSERT_EQ(both.setKeyAndCert(key, cert), 0);
    ASSERT_EQ(both.setKeyAndCert(Load("other_key.der"), Load("other_cert.der")), 0);
    ASSERT_EQ(both.makePKCS12Data(twoPairs), 0);
  }
  // openssl reads the two pairs as two keys.
  const std::string keys = testing_support::Shell("openssl pkcs12 -in " + ShellQuote(Save("two.p12", twoPairs)) +
                                                  kPass + " -nocerts -nodes | grep -c 'BEGIN PRIVATE KEY'");
  // grep -c counts the PEM private-key headers. Two of them show the file really holds both pairs.
  EXPECT_EQ(keys, "2");
  const std::string notOne = Cp949("한쌍 이상의 인증서, 개인키 쌍이 있습니다.");
  struct Case {
    const char* name;
    std::function<int(CLPFX&)> call;
    Expected expected;
  };
  const Case cases[] = {
      {"wrong password", [&](CLPFX& p) { return p.ParsePFX(Load("legacy.p12"), ByteString("wrong")); },
       {50, 36, Line("CLPFX::ParsePFX", "pkcs12.setPKCS12Data", 50, ""), "PPKCS12::"}},
      // openssl's current defaults put a SHA-256 MAC on the file, which the
      // PKCS#12 layer does not check and so refuses.
      {"a SHA-256 MAC", [&](CLPFX& p) { return p.ParsePFX(Load("current.p12"), ByteString(kPassword)); },
       {50, 38, Line("CLPFX::ParsePFX", "pkcs12.setPKCS12Data", 50, ""), "PPKCS12::setPKCS12Data"}},
      {"no PFX", [&](CLPFX& p) { return p.ParsePFX(FromHex("300302010a"), ByteString(kPassword)); },
       {50, Expected::kFailed, Line("CLPFX::ParsePFX", "pkcs12.setPKCS12Data", 50, ""), "PPKCS12::"}},
      {"certificates only", [&](CLPFX& p) { return p.ParsePFX(Load("certs_only.p12"), ByteString(kPassword)); },
       {51, 0, Line("CLPFX::ParsePFX", notOne, 51, ""), ""}},
      {"two pairs", [&](CLPFX& p) { return p.ParsePFX(twoPairs, ByteString(kPassword)); },
       {51, 0, Line("CLPFX::ParsePFX", notOne, 51, ""), ""}},
      {"no PrivateKeyInfo to store",
       [&](CLPFX& p) { return p.MakePFX(cert, FromHex("300302010a"), ByteString(kPassword)); },
       {53, 2, Line("CLPFX::MakePFX", "pkcs12.setKeyAndCert", 53, ""), "PPKCS12::setKeyAndCert"}},
      {"a certificate of neither X.509 nor WTLS form",
       [&](CLPFX& p) { return p.MakePFX(FromHex("0201"), key, ByteString(kPassword)); },
       {54, Expected::kFailed, Line("CLPFX::MakePFX", "pkcs12.makePKCS12Data", 54, ""), "PPKCS12::makePKCS12Data"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLPFX mine;
    const int code = c.call(mine);
    CheckTrace(mine, code, c.expected, kPassword);
    // The sum is zero only if all three getters are empty after the failure.
    EXPECT_EQ(mine.GetPFX().getLength() + mine.GetCert().getLength() + mine.GetPrivateKeyInfo().getLength(), 0);
  }
}

// Whatever the facade and the layers under it release has been wiped: no
// block handed back holds the password or a piece of the private key. Both
// are made here and nowhere else in the program, so that no stale copy in
// reused memory (a command line, a file read) can count.
TEST(KeyFacadeSecrets, NothingReleasedHoldsThePasswordOrTheKey) {
  // A password used nowhere else, so a match can only come from these flows.
  const ByteString password("wipe-watch-0527");
  ByteString key, publicKey;
  {
    PGenKeyPair generator;
    ASSERT_EQ(generator.genKeyPair(2, ByteString(), key, publicKey), 0);  // RSA-1024
  }
  const ByteString cert = Load("user_cert.der");
  // 24 bytes from the middle of the key, inside the private exponent.
  const std::string piece(key.getString() + key.getLength() / 2, 24);
  const std::function<void()> flows[] = {
      [&] {
        // All five scheme codes are encrypted and then decrypted, so every path that handles the
        // password and the key runs under the watch.
        for (int code : {1, 2, 11, 12, 13}) {
          CLPrivateKey k;
          ASSERT_EQ(k.Encrypt(code, key, password), 0);
          CLPrivateKey d;
          ASSERT_EQ(d.Decrypt(k.GetKeyData(), password), 0);
        }
      },
      [&] {
        CLPFX p;
        ASSERT_EQ(p.MakePFX(cert, key, password), 0);
        CLPFX q;
        ASSERT_EQ(q.ParsePFX(p.GetPFX(), password), 0);
      },
  };
  // Each secret is watched on its own across both flows, so a failure names which secret leaked
  // and where.
  for (const std::string& pattern : {std::string(password.getString()), piece}) {
    for (const auto& flow : flows) {
      SCOPED_TRACE(pattern == password.getString() ? "password" : "key");
      SCOPED_TRACE(&flow == &flows[0] ? "PKCS#8" : "PFX");
      // The watch lives for one flow. releasedWithPattern counts the blocks released in that time
      // that still held the pattern.
      const allocation_probe::WatchReleases watch(pattern);
      flow();
      EXPECT_EQ(watch.releasedWithPattern(), 0u);
    }
  }
}

}  // namespace
