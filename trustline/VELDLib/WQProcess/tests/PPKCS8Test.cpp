// PKCS#8 password protection: every PBE type round-trips through our writer
// and reader and, where openssl has the scheme, through `openssl pkcs8` both
// ways; the national SEED and ARIA schemes are checked against an oracle
// built here from Python's hashlib (rhash for HAS-160) and `openssl enc`;
// and one table shows each deliberate decision and failure code.
#include "ASN1OctetString.h"
#include "PPKCS8.h"
#include "PasswordTestUtil.h"
#include "RAlgorithmIdentifier.h"
#include "REncryptedPrivateKeyInfo.h"
#include "RPBEParameter.h"
#include "RPBES2_params.h"
#include "RPBKDF2_params.h"
#include "RRC2_CBC_Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using pbetest::FromHex;
using pbetest::hex;
using pbetest::Openssl;
using pbetest::PrivateKeyInfo;
using pbetest::ScopedSetting;
using pbetest::ShellQuote;
using rectest::chain;
using rectest::text;

// The library reads these two settings: the fixed SEED IV that only type 8 uses, and the largest
// iteration count a reader accepts.
constexpr const char* kFixedIVSetting = "TRUSTLINE_PBE_SEED_FIXED_IV";
constexpr const char* kMaxIterationsSetting = "TRUSTLINE_PBE_MAX_ITERATIONS";

// Sets type, count and password, then the data, and writes. setPrivateKeyInfo must return 0, so
// data must parse as a PrivateKeyInfo. When code is given, the result is handed back unchecked so
// callers can test refusals.
ByteString Protect(int type, const char* password, int iterations, const ByteString& data, int* code = nullptr) {
  PPKCS8 p8;
  p8.setPBEAlgorithm(type);
  p8.setIterationCount(iterations);
  p8.setPassword(password);
  EXPECT_EQ(p8.setPrivateKeyInfo(data), 0);
  ByteString out;
  const int result = p8.getPKCS8Data(out);
  if (code != nullptr) {
    *code = result;
  } else {
    EXPECT_EQ(result, 0) << chain(p8.getErrorMessage());
  }
  return out;
}

struct Recovered {
  int code;
  ByteString key;
  std::string trace;
};

// Only the password is set. The reader takes scheme, salt and count from the DER it is given.
Recovered Recover(const char* password, const ByteString& encrypted) {
  PPKCS8 p8;
  p8.setPassword(password);
  Recovered r;
  r.code = p8.getPrivateKeyInfo(encrypted, r.key);
  r.trace = chain(p8.getErrorMessage());
  return r;
}

// Our output with its algorithm's parameters changed by `edit`.
ByteString EditAlgorithm(const ByteString& der, const std::function<void(RAlgorithmIdentifier&)>& edit) {
  // The identifier is copied through an encode/decode round trip, edited and put back.
  // encryptedData is left as it was, so the ciphertext still matches the original parameters, and
  // any edit that changes key derivation makes decryption fail.
  REncryptedPrivateKeyInfo info;
  EXPECT_EQ(info.fromASN1Object(der), 0);
  RAlgorithmIdentifier algorithm;
  EXPECT_EQ(algorithm.fromASN1Object(info.getEncryptionAlgorithm().toASN1Object()), 0);
  edit(algorithm);
  EXPECT_EQ(info.setEncryptionAlgorithm(algorithm), 0);
  return info.toASN1Object();
}

// The PBEParameter's iteration count replaced.
ByteString WithPbeIterations(const ByteString& der, int count) {
  // Only the count changes; the salt and the outer identifier stay as written.
  return EditAlgorithm(der, [count](RAlgorithmIdentifier& a) {
    RPBEParameter parameter;
    EXPECT_EQ(parameter.fromASN1Object(a.getParameters()), 0);
    parameter.setIterationCount(count);
    a.setParameters(parameter.toASN1Object());
  });
}

// The PBES2 parameters edited: the PBKDF2-params, then the encryption
// scheme.
ByteString WithPbes2(const ByteString& der, const std::function<void(RPBKDF2_params&)>& editKdf,
                     const std::function<void(RAlgorithmIdentifier&)>& editScheme) {
  // Both parts are decoded, edited and put back into a fresh PBES2 parameter set. The KDF edit
  // runs before the scheme edit, and the KDF parameters are re-encoded before the outer
  // parameters.
  return EditAlgorithm(der, [&](RAlgorithmIdentifier& a) {
    RPBES2_params pbes2;
    EXPECT_EQ(pbes2.fromASN1Object(a.getParameters()), 0);
    RAlgorithmIdentifier kdf, scheme;
    EXPECT_EQ(kdf.fromASN1Object(pbes2.getKeyDerivationFunc().toASN1Object()), 0);
    EXPECT_EQ(scheme.fromASN1Object(pbes2.getEncryptionScheme().toASN1Object()), 0);
    RPBKDF2_params params;
    EXPECT_EQ(params.fromASN1Object(kdf.getParameters()), 0);
    editKdf(params);
    editScheme(scheme);
    kdf.setParameters(params.toASN1Object());
    pbes2.setKeyDerivationFunc(kdf);
    pbes2.setEncryptionScheme(scheme);
    a.setParameters(pbes2.toASN1Object());
  });
}

ByteString WithPbkdf2(const ByteString& der, const std::function<void(RPBKDF2_params&)>& edit) {
  // The scheme edit does nothing, so the encryption scheme and its IV survive unchanged.
  return WithPbes2(der, edit, [](RAlgorithmIdentifier&) {});
}

TEST(PPKCS8, EveryTypeRoundTripsAndOpensslAgrees) {
  struct Case {
    const char* name;
    int type;  // 0: a scheme we only read
    const char* password;
    int iterations;
    // An empty string means openssl is not asked to write or read this scheme.
    const char* openssl;  // the options that make openssl write the scheme; "" when it has none
  } cases[] = {
      {"PBES1 MD5 DES", 3, "secret", 2048, "-v1 PBE-MD5-DES"},
      {"PBES1 SHA-1 DES", 5, "Kim 1234!", 1, "-v1 PBE-SHA1-DES"},
      {"MD5 with 40-bit RC2 (5-byte key, kept)", 4, "secret", 7, ""},
      {"SHA-1 with 40-bit RC2 (5-byte key, kept)", 6, "x", 1024, ""},
      {"SEED, IV hashed again", 7, "secret", 3, ""},
      {"ARIA, IV hashed again", 11, "secret", 1024, ""},
      {"ARIA over HAS-160", 12, "pass phrase", 2, ""},
      {"PBES2 DES", 14, "secret", 2048, "-v2 des-cbc -v2prf hmacWithSHA1"},
      {"PBES2 triple DES", 15, "Kim 1234!", 1024, "-v2 des3 -v2prf hmacWithSHA1"},
      {"PBES2 RC2 40", 16, "secret", 5, "-v2 rc2-40-cbc -v2prf hmacWithSHA1"},
      {"PBES2 RC2 64", 17, "secret", 1, "-v2 rc2-64-cbc -v2prf hmacWithSHA1"},
      {"PBES2 RC2 128", 18, "secret", 2048, "-v2 rc2-cbc -v2prf hmacWithSHA1"},
      {"PBES2 RC2 256-bit key", 19, "secret", 3, ""},
      {"PBES2 SEED", 24, "a", 1024, "-v2 seed-cbc -v2prf hmacWithSHA1"},
      {"PBES2 ARIA", 26, "secret", 1024, ""},
      {"PKCS#12 three-key triple DES", 0, "secret", 2048, "-v1 PBE-SHA1-3DES"},
      {"PKCS#12 two-key triple DES", 0, "secret", 5, "-v1 PBE-SHA1-2DES"},
      // openssl keys the empty password as the BMPString 00 00.
      {"PKCS#12 three-key triple DES, empty password", 0, "", 2048, "-v1 PBE-SHA1-3DES"},
      {"PKCS#12 two-key triple DES, empty password", 0, "", 5, "-v1 PBE-SHA1-2DES"},
      // openssl writes the PBES1 RC2 identifiers as RFC 8018 has them: 64
      // effective bits, key DK[0..8), IV DK[8..16).
      {"PBES1 SHA-1 RC2 as openssl writes it", 0, "secret", 2048, "-v1 PBE-SHA1-RC2-64"},
      {"PBES1 MD5 RC2 as openssl writes it", 0, "Kim 1234!", 5, "-v1 PBE-MD5-RC2-64"},
  };
  const ByteString& key = PrivateKeyInfo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Quoting keeps the space and "!" of passwords intact in the shell. An empty password still
    // yields the single argument "pass:".
    const std::string pass = ShellQuote(std::string("pass:") + c.password);
    // Type 0 rows are schemes we only read, so our writer is skipped and only openssl's output is
    // opened.
    if (c.type != 0) {
      const ByteString ours = Protect(c.type, c.password, c.iterations, key);
      const Recovered back = Recover(c.password, ours);
      ASSERT_EQ(back.code, 0) << back.trace;
      EXPECT_EQ(hex(back.key), hex(key));
      // Any failure code other than POBJECT_PKCS8_DECRYPT, or a success, fails here.
      EXPECT_EQ(Recover("wrong", ours).code, POBJECT_PKCS8_DECRYPT);
      // openssl deciphers our output, and a second openssl rewraps the result so it compares byte
      // for byte with the unencrypted key.
      if (*c.openssl != '\0') {
        // openssl hands EC keys out in their own form; pkcs8 -nocrypt wraps
        // them again.
        EXPECT_EQ(hex(Openssl("pkcs8 -inform DER -passin " + pass, ours, "openssl pkcs8 -topk8 -nocrypt -outform DER")),
                  hex(key));
      }
    }
    if (*c.openssl != '\0') {
      // openssl writes with the same count and password, and our reader must open it.
      const ByteString theirs = Openssl("pkcs8 -topk8 -inform DER -outform DER -passout " + pass + " -iter " +
                                            std::to_string(c.iterations) + " " + c.openssl,
                                        key);
      const Recovered back = Recover(c.password, theirs);
      ASSERT_EQ(back.code, 0) << back.trace;
      EXPECT_EQ(hex(back.key), hex(key));
    }
  }
}

// The oracle's digest of bytes: hashlib for SHA-1, rhash for HAS-160.
std::string OracleDigest(bool has160, const std::string& hexBytes) {
  // hashlib has no HAS-160, so rhash hashes stdin. --simple prints the digest before other text,
  // and the first 40 hex digits are the 160-bit digest.
  if (has160) {
    const testing_support::Bytes b = testing_support::FromHex(hexBytes);
    const auto run = testing_support::RunCommand("rhash --has160 --simple -",
                                                 std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    EXPECT_EQ(run.exit_code, 0) << "rhash --has160";
    return run.output.substr(0, 40);
  }
  // The bytes go in as hex in argv, so any byte value passes through unharmed.
  return testing_support::Python("import hashlib,sys;print(hashlib.sha1(bytes.fromhex(sys.argv[1])).hexdigest())",
                                 {hexBytes});
}

// For the PBES1-style rows, the oracle hashes password||salt once and then rehashes the digest
// until the count is reached. The key is the first 16 bytes. The IV is the first 16 bytes of a
// digest of the remaining 4 bytes, or the fixed IV for type 8. For type 26, PBKDF2-HMAC-SHA1 gives
// a 16-byte key and the IV is read from the parameters.
TEST(PPKCS8, NationalSchemesMatchAnOracle) {
  struct Case {
    const char* name;
    int type;
    bool has160;
    const char* cipher;  // openssl enc's name
    int iterations;
  } cases[] = {
      {"SEED, IV hashed again", 7, false, "seed-cbc", 3},
      {"SEED, fixed IV", 8, false, "seed-cbc", 2},
      {"ARIA, IV hashed again", 11, false, "aria-128-cbc", 4},
      {"ARIA over HAS-160", 12, true, "aria-128-cbc", 3},
      {"PBES2 ARIA", 26, false, "aria-128-cbc", 1000},
  };
  const char* fixedIV = "1234567890123456";
  // The setting holds for the whole test. Only type 8 reads it, and the IV is the 16 ASCII bytes
  // of the string themselves.
  ScopedSetting setting(kFixedIVSetting, fixedIV);
  const ByteString& key = PrivateKeyInfo();
  const std::string password = "Kim 1234!";
  const std::string passwordHex = hex(ByteString(password.c_str()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteString ours = Protect(c.type, password.c_str(), c.iterations, key);
    REncryptedPrivateKeyInfo info;
    ASSERT_EQ(info.fromASN1Object(ours), 0);
    std::string cipherKey, iv;
    // Type 26 is PBES2, so it has no PBEParameter; the salt and count sit in the PBKDF2 parameters
    // instead.
    if (c.type == 26) {
      RPBES2_params pbes2;
      ASSERT_EQ(pbes2.fromASN1Object(info.getEncryptionAlgorithm().getParameters()), 0);
      RPBKDF2_params kdf;
      ASSERT_EQ(kdf.fromASN1Object(pbes2.getKeyDerivationFunc().getParameters()), 0);
      EXPECT_EQ(kdf.getIterationCount(), c.iterations);
      cipherKey = testing_support::Python(
          "import hashlib,sys;print(hashlib.pbkdf2_hmac('sha1',bytes.fromhex(sys.argv[1]),bytes.fromhex(sys.argv[2]),"
          "int(sys.argv[3]),16).hex())",
          {passwordHex, hex(kdf.getSpecified()), std::to_string(c.iterations)});
      // The IV travels in the parameters: an OCTET STRING of 16.
      const std::string ivElement = hex(pbes2.getEncryptionScheme().getParameters());
      // 04 is the OCTET STRING tag and 10 the length 16. Dropping these four hex digits leaves the
      // 32-digit IV.
      ASSERT_EQ(ivElement.substr(0, 4), "0410");
      iv = ivElement.substr(4);
    } else {
      RPBEParameter parameter;
      ASSERT_EQ(parameter.fromASN1Object(info.getEncryptionAlgorithm().getParameters()), 0);
      EXPECT_EQ(parameter.getIterationCount(), c.iterations);
      std::string t = OracleDigest(c.has160, passwordHex + hex(parameter.getSalt()));
      // The first digest counts as iteration one, so the loop adds count-1 more. Count 3, for
      // example, gives three digests in all.
      for (int i = 1; i < c.iterations; ++i) t = OracleDigest(c.has160, t);
      // A SHA-1 or HAS-160 digest is 40 hex digits. The first 32 are the key, and substr(32)
      // passes the last 8, i.e. 4 bytes, to the IV digest.
      cipherKey = t.substr(0, 32);
      iv = c.type == 8 ? hex(ByteString(fixedIV)) : OracleDigest(c.has160, t.substr(32)).substr(0, 32);
    }
    const ByteString& encrypted = info.getEncryptedData();
    const std::string plain = testing_support::RunCommand(
                                  std::string("openssl enc -d -") + c.cipher +
                                      " -provider legacy -provider default -K " + cipherKey + " -iv " + iv,
                                  std::string_view(reinterpret_cast<const char*>(encrypted.getBytes()),
                                                   size_t(encrypted.getLength())))
                                  .output;
    // Comparing hex keeps a failure readable, since the plaintext is binary DER.
    EXPECT_EQ(testing_support::ToHex(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()), hex(key));
  }
}

TEST(PPKCS8, DecisionsAndFailureCodes) {
  const ByteString& key = PrivateKeyInfo();
  // Both reference files use count 16, which the bound rows below compare with limits of 15 and
  // 16.
  const ByteString pbes1 = Protect(5, "pw", 16, key);
  const ByteString pbes2 = Protect(15, "pw", 16, key);
  // A PBKDF2 under the three-key PKCS#12 identifier, as older writers made
  // it: 32 bytes of PBKDF2 give the 24-byte key and the 8-byte IV.
  const std::string salt = "0102030405060708";
  // 32 bytes of PBKDF2: the first 24 bytes (48 hex digits) are the key and the last 8 bytes (16
  // hex digits) are the IV.
  const std::string derived = testing_support::Python(
      "import hashlib,sys;print(hashlib.pbkdf2_hmac('sha1',b'pw',bytes.fromhex(sys.argv[1]),16,32).hex())", {salt});
  const std::string legacyCipher = testing_support::RunCommand(
      "openssl enc -des-ede3-cbc -K " + derived.substr(0, 48) + " -iv " + derived.substr(48),
      std::string_view(reinterpret_cast<const char*>(key.getBytes()), size_t(key.getLength()))).output;
  // The outer identifier becomes three-key PKCS#12 triple DES with salt 0102030405060708 and count
  // 16. The ciphertext is then swapped for openssl's encryption under the PBKDF2 key.
  const ByteString legacy = EditAlgorithm(pbes1, [&](RAlgorithmIdentifier& a) {
    a.setAlgorithm("1 2 840 113549 1 12 1 3", true);
    RPBEParameter parameter;
    parameter.setSalt(FromHex(salt));
    parameter.setIterationCount(16);
    a.setParameters(parameter.toASN1Object());
  });
  REncryptedPrivateKeyInfo legacyInfo;
  ASSERT_EQ(legacyInfo.fromASN1Object(legacy), 0);
  legacyInfo.setEncryptedData(ByteString(legacyCipher.data(), int(legacyCipher.size())));
  const ByteString legacyDer = legacyInfo.toASN1Object();

  struct Case {
    const char* name;
    ByteString input;
    const char* bound;  // TRUSTLINE_PBE_MAX_ITERATIONS, or null
    int code;
    const char* traceHas;
  } cases[] = {
      {"PBES1 count 0 refused", WithPbeIterations(pbes1, 0), nullptr, 13, "iterationCount(0) is out of range."},
      {"PBES1 negative count refused", WithPbeIterations(pbes1, -5), nullptr, 13, "iterationCount(-5)"},
      {"PBES1 count past the default bound", WithPbeIterations(pbes1, 10000001), nullptr, 13, "(10000001)"},
      {"PBES1 count past a set bound", pbes1, "15", 13, "iterationCount(16) is out of range."},
      {"PBES1 count at a set bound", pbes1, "16", 0, ""},
      {"PBES2 count 0 refused", WithPbkdf2(pbes2, [](RPBKDF2_params& p) { p.setIterationCount(0); }), nullptr, 6,
       "parseKeyDerivationFunc-pbkdf2Params(5),iterationCount(0) is out of range."},
      {"PBES2 count past the default bound",
       WithPbkdf2(pbes2, [](RPBKDF2_params& p) { p.setIterationCount(10000001); }), nullptr, 6, "(10000001)"},
      {"hmacWithSHA1 spelled the PKCS#5 way is taken", WithPbkdf2(pbes2, [](RPBKDF2_params& p) {
         RAlgorithmIdentifier prf;
         prf.setAlgorithm("1 2 840 113549 2 7", true);
         prf.setParameters(FromHex("0500"));
         p.setPRF(prf);
       }), nullptr, 0, ""},
      {"another PRF fails", WithPbkdf2(pbes2, [](RPBKDF2_params& p) {
         RAlgorithmIdentifier prf;
         prf.setAlgorithm("1 2 840 113549 2 9", true);
         p.setPRF(prf);
       }), nullptr, 6, "Only support HMAC-SHA-1 Pseudorandom function."},
      {"MD2 refused on reading", EditAlgorithm(pbes1, [](RAlgorithmIdentifier& a) {
         a.setAlgorithm("1 2 840 113549 1 5 1", false);
       }), nullptr, 10, "MD2 is not supported"},
      {"three-key PKCS#12 identifier, older PBKDF2 reading", legacyDer, nullptr, 0, ""},
      {"not an EncryptedPrivateKeyInfo", FromHex("0500"), nullptr, 2, "decryptData-encryptedPrivateKeyInfo(2)"},
      {"unknown outer identifier", EditAlgorithm(pbes1, [](RAlgorithmIdentifier& a) {
         a.setAlgorithm("1 2 3 4", false);
       }), nullptr, 8, "bsOID(1 2 3 4) is unknown OID."},
  };
  // Each row gets a fresh reader, the password "pw" and its own bound setting.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedSetting bound(kMaxIterationsSetting, c.bound);
    const Recovered r = Recover("pw", c.input);
    EXPECT_EQ(r.code, c.code) << r.trace;
    // An empty traceHas matches any trace, since find("") returns 0. Success rows therefore check
    // only the code and the recovered key.
    EXPECT_NE(r.trace.find(c.traceHas), std::string::npos) << r.trace;
    if (c.code == 0) {
      EXPECT_EQ(hex(r.key), hex(key));
    }
  }
}

// Covers the writer: fresh salt per write, then the refusal codes of getPKCS8Data.
TEST(PPKCS8, WritingDecisionsAndFailureCodes) {
  const ByteString& key = PrivateKeyInfo();
  // Fresh salt per write (and a fresh IV for PBES2): equal inputs no longer
  // give equal outputs.
  for (int type : {5, 7, 24}) {
    SCOPED_TRACE(type);
    // The lengths match because salt and IV sizes are fixed per type. Only their content, and so
    // the ciphertext, differs.
    const ByteString first = Protect(type, "pw", 4, key), second = Protect(type, "pw", 4, key);
    EXPECT_NE(hex(first), hex(second));
    EXPECT_EQ(first.getLength(), second.getLength());
  }
  struct Case {
    const char* name;
    int type;
    bool password;
    bool data;
    const char* fixedIV;
    int code;
    const char* traceHas;
  } cases[] = {
      {"no password", 24, false, true, nullptr, 1, "getPKCS8Data-Password(1),The Password does not setted."},
      {"no data", 24, true, false, nullptr, 2, "The PrivateKeyInfo or Data does not setted."},
      {"type outside the table", 9, true, true, nullptr, 14, "The PBE type(9) is not supported."},
      {"MD2 with DES", 1, true, true, nullptr, 3, "MD2 is not supported"},
      {"MD2 with RC2", 2, true, true, nullptr, 3, "MD2 is not supported"},
      {"two-key triple DES from one digest", 13, true, true, nullptr, 3, "PBKDF1-m_nKeyLen(3)"},
      {"fixed IV not set", 8, true, true, nullptr, 3, "PBE_Initialize-m_nFixedIV(4)"},
      {"fixed IV not 16 digits", 8, true, true, "12345678901234ab", 3, "TRUSTLINE_PBE_SEED_FIXED_IV"},
      {"fixed IV set", 8, true, true, "0000111122223333", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the type 8 rows depend on this setting: unset, non-digit and valid values give 3, 3 and
    // 0.
    ScopedSetting setting(kFixedIVSetting, c.fixedIV);
    PPKCS8 p8;
    p8.setPBEAlgorithm(c.type);
    if (c.password) p8.setPassword("pw");
    if (c.data) p8.setPrivateKeyInfo(key);
    // On every refusal, the preloaded output must come back unchanged.
    ByteString out("untouched");
    EXPECT_EQ(p8.getPKCS8Data(out), c.code);
    const std::string trace = chain(p8.getErrorMessage());
    EXPECT_NE(trace.find(c.traceHas), std::string::npos) << trace;
    if (c.code != 0) {
      EXPECT_EQ(text(out), "untouched");
    }
  }
}

// decryptData never succeeds without a plaintext. Empty encryptedData under
// a PKCS#12 identifier (the fuzz target's find) or a PBES1 one is refused as
// a bad pad is, by the cipher: no padded encryption ends empty. Data that
// was empty when enciphered opens to nothing, which is refused too.
TEST(PPKCS8, EmptyPlaintextsAreRefused) {
  const ByteString& key = PrivateKeyInfo();
  // Writes type 5 under the empty password, then relabels the outer identifier. The type 5 salt
  // and count are kept, and withData later empties the ciphertext.
  const auto emptied = [&](const char* oid) {
    return EditAlgorithm(Protect(5, "", 16, key), [&](RAlgorithmIdentifier& a) { a.setAlgorithm(oid, false); });
  };
  const auto withData = [](const ByteString& der, const ByteString& data) {
    REncryptedPrivateKeyInfo info;
    EXPECT_EQ(info.fromASN1Object(der), 0);
    info.setEncryptedData(data);
    return info.toASN1Object();
  };
  // Empty data under the empty password, enciphered by our writer.
  const auto sealedEmpty = [](int type) {
    PPKCS8 writer;
    writer.setPBEAlgorithm(type);
    writer.setIterationCount(16);
    writer.setPassword("");
    writer.setData(ByteString());
    ByteString out;
    EXPECT_EQ(writer.getPKCS8Data(out), 0) << chain(writer.getErrorMessage());
    return out;
  };
  const char* kEmptyCiphertext = "Final stage; Invalid encrypted data.(3114)";
  const char* kEmptyPlaintext = "Decrypted data length zero.";
  struct Case {
    const char* name;
    ByteString input;      // under the empty password
    // -1 accepts any nonzero result, since the record reader may refuse before decryption.
    int code;              // -1: any refusal (the record reader decides where)
    const char* traceHas;  // part of the trace, when the code is given
  } cases[] = {
      // fuzz_pkcs8_password's input after its first octet (80: the empty
      // password): an EncryptedPrivateKeyInfo under another outer tag with
      // a PKCS#12 identifier and empty encryptedData.
      {"the fuzz target's input",
       FromHex("8080301b060a2a864886f70d010c0104300d04089f8a698f7ac006fc02012604000000a9"), -1, ""},
      {"PKCS#12 two-key triple DES", withData(emptied("1 2 840 113549 1 12 1 4"), ByteString()),
       POBJECT_PKCS8_DECRYPT, kEmptyCiphertext},
      {"PKCS#12 three-key triple DES", withData(emptied("1 2 840 113549 1 12 1 3"), ByteString()),
       POBJECT_PKCS8_DECRYPT, kEmptyCiphertext},
      {"PBES1 SHA-1 DES", withData(Protect(5, "", 16, key), ByteString()), POBJECT_PKCS8_DECRYPT,
       kEmptyCiphertext},
      {"PBES1 SHA-1 RC2", withData(Protect(6, "", 16, key), ByteString()), POBJECT_PKCS8_DECRYPT,
       kEmptyCiphertext},
      {"PBES1 SHA-1 DES, empty data", sealedEmpty(5), 12, kEmptyPlaintext},
      {"PBES1 SHA-1 RC2, empty data", sealedEmpty(6), 12, kEmptyPlaintext},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PPKCS8 raw;
    raw.setPassword("");
    ByteString out("kept");
    // decryptData is called directly, so what is checked is the decryption step's own refusal, not
    // the later PrivateKeyInfo parse.
    const int code = raw.decryptData(c.input, out);
    if (c.code < 0) {
      EXPECT_NE(code, 0);
    } else {
      EXPECT_EQ(code, c.code) << chain(raw.getErrorMessage());
      EXPECT_NE(chain(raw.getErrorMessage()).find(c.traceHas), std::string::npos);
    }
    // No refusal may leave partial plaintext in the output.
    EXPECT_EQ(text(out), "kept");
  }
}

// Wrong passwords against PBES1 RC2 files. The second (RFC 8018) reading is
// taken only when it gives a PrivateKeyInfo, so garbage passes no more often
// than under a scheme with one reading, where a wrong password passes exactly
// when the last block it deciphers happens to end in a valid pad: with 8-byte
// blocks p = 256^-1 + ... + 256^-8, about 1/255. Over 30,000 tries (10,000
// per identifier) such a scheme's passes have mean 117.6 and standard
// deviation 10.8; two readings that each stand on their pad pass about twice
// as often (mean 235, deviation 15.3). The bound lies six deviations above
// the one-reading mean: one reading crosses it with a chance below 1e-8, two
// readings stay under it with a chance of about 3e-4. The floor, six
// deviations below, shows the tries reach the pad check at all.
TEST(PPKCS8, WrongPasswordsPassRc2NoMoreOftenThanOneReading) {
  // Worked numbers: p = 0.0039216, n = 30000, mean = 117.6 and deviation = 10.8. That gives bound
  // = int(117.6 + 65.0) = 182 and floor = int(117.6 - 65.0) = 52.
  const ByteString& key = PrivateKeyInfo();
  // One iteration keeps 60,000 derivations quick; the count plays no part.
  const auto openssl = [&](const std::string& scheme) {
    return Openssl("pkcs8 -topk8 -inform DER -outform DER -passout pass:secret -iter 1 " + scheme, key);
  };
  struct File {
    const char* name;
    ByteString der;
  };
  const File rc2[] = {
      {"openssl SHA1-RC2-64", openssl("-v1 PBE-SHA1-RC2-64")},
      {"openssl MD5-RC2-64", openssl("-v1 PBE-MD5-RC2-64")},
      {"our type 6, SHA-1 with 40-bit RC2", Protect(6, "secret", 1, key)},
  };
  const File oneReading[] = {
      {"openssl SHA1-DES", openssl("-v1 PBE-SHA1-DES")},
      {"openssl MD5-DES", openssl("-v1 PBE-MD5-DES")},
      {"our type 3, MD5 with DES", Protect(3, "secret", 1, key)},
  };
  constexpr int kTries = 10000;
  const auto passes = [](const File* files, size_t count) {
    int total = 0;
    for (size_t f = 0; f < count; ++f) {
      SCOPED_TRACE(files[f].name);
      PPKCS8 right;
      right.setPassword("secret");
      ByteString opened;
      // Opening with the right password first shows that each file is sound, so later failures
      // come from the password alone.
      EXPECT_EQ(right.getPrivateKeyInfo(files[f].der, opened), 0) << chain(right.getErrorMessage());
      EXPECT_EQ(hex(opened), hex(PrivateKeyInfo()));
      for (int i = 0; i < kTries; ++i) {
        char password[16];
        // For example, i = 42 gives "wrong 00042", 11 characters within the 16-byte buffer. Every
        // try uses a distinct password and so derives a distinct key.
        std::snprintf(password, sizeof password, "wrong %05d", i);
        PPKCS8 p8;
        p8.setPassword(password);
        ByteString out;
        // Counts every wrong password decryptData accepts, whether or not the bytes that come out
        // parse as a PrivateKeyInfo.
        if (p8.decryptData(files[f].der, out) == 0) ++total;
      }
    }
    return total;
  };
  double p = 0;
  for (int k = 1; k <= 8; ++k) p += std::pow(256.0, -k);
  const double n = 3.0 * kTries;
  const double mean = n * p;
  const double deviation = std::sqrt(n * p * (1 - p));
  const int bound = int(mean + 6 * deviation);
  const int floor = int(mean - 6 * deviation);
  // The one-reading count is held to the same window, which shows the binomial model fits before
  // it is applied to RC2.
  const int single = passes(oneReading, 3);
  EXPECT_LE(single, bound);
  EXPECT_GE(single, floor);
  const int rc2Passes = passes(rc2, 3);
  EXPECT_LE(rc2Passes, bound) << "one-reading schemes: " << single;
  EXPECT_GE(rc2Passes, floor);
  // Both counts go into the test's XML report, so the rates can be followed across runs.
  RecordProperty("one_reading_passes", single);
  RecordProperty("rc2_passes", rc2Passes);
}

TEST(PPKCS8, DataThatIsNoPrivateKeyInfo) {
  PPKCS8 writer;
  writer.setPassword("pw");
  // setPrivateKeyInfo refuses bytes that are not a PrivateKeyInfo with 1. setData then takes any
  // bytes, so encryption still succeeds.
  EXPECT_EQ(writer.setPrivateKeyInfo(FromHex("0500")), 1);
  writer.setData(ByteString("plain bytes"));
  ByteString encrypted;
  ASSERT_EQ(writer.getPKCS8Data(encrypted), 0) << chain(writer.getErrorMessage());
  PPKCS8 reader;
  reader.setPassword("pw");
  ByteString out;
  // getPrivateKeyInfo deciphers successfully but refuses the non-key plaintext. It still leaves
  // that plaintext in out, as the next line checks.
  EXPECT_EQ(reader.getPrivateKeyInfo(encrypted, out), POBJECT_PKCS8_DECRYPT);
  EXPECT_EQ(text(out), "plain bytes");
  PPKCS8 raw;
  raw.setPassword("pw");
  ASSERT_EQ(raw.decryptData(encrypted, out), 0);
  EXPECT_EQ(text(out), "plain bytes");
  PPKCS8 noPassword;
  // Without a password, decryptData refuses with 1 before touching the ciphertext.
  EXPECT_EQ(noPassword.decryptData(encrypted, out), 1);

  // A PrivateKeyInfo under another outer tag (the fuzz target's find: the
  // record reads any tag as an implicit one) is no PrivateKeyInfo.
  std::string retagged = hex(PrivateKeyInfo());
  // The first byte, the outer tag (30 for a DER SEQUENCE), becomes d6. The content is unchanged.
  retagged.replace(0, 2, "d6");
  PPKCS8 tagWriter;
  tagWriter.setPassword("pw");
  EXPECT_EQ(tagWriter.setPrivateKeyInfo(FromHex(retagged)), 1);
  tagWriter.setData(FromHex(retagged));
  ASSERT_EQ(tagWriter.getPKCS8Data(encrypted), 0);
  PPKCS8 tagReader;
  tagReader.setPassword("pw");
  EXPECT_EQ(tagReader.getPrivateKeyInfo(encrypted, out), POBJECT_PKCS8_DECRYPT);
  // As above, the refused reading still hands back the plaintext, here the retagged bytes.
  EXPECT_EQ(hex(out), retagged);
}

}  // namespace

namespace {

// Looks at what an operation leaves of its derived key and IV.
class SecretsProbe : public PPKCS8 {
 public:
  // The key counts as cleared when every byte is zero, which also holds for an empty key. The IV
  // must be gone entirely, with length 0.
  bool keyCleared() const {
    for (int i = 0; i < m_bsDerivedKey.getLength(); ++i) {
      if (m_bsDerivedKey.getBytes()[i] != 0) return false;
    }
    return true;
  }
  bool ivDropped() const { return m_bsIV.getLength() == 0; }
};

// Types 5, 7 and 24 cover a PBES1, a national and a PBES2 scheme. The writer and the reader are
// each probed after one operation.
TEST(PPKCS8, NoDerivedKeyOrIVOutlivesAnOperation) {
  for (int type : {5, 7, 24}) {
    SCOPED_TRACE(type);
    SecretsProbe writer;
    writer.setPBEAlgorithm(type);
    writer.setPassword("pw");
    ASSERT_EQ(writer.setPrivateKeyInfo(PrivateKeyInfo()), 0);
    ByteString encrypted;
    ASSERT_EQ(writer.getPKCS8Data(encrypted), 0);
    EXPECT_TRUE(writer.keyCleared());
    EXPECT_TRUE(writer.ivDropped());
    SecretsProbe reader;
    reader.setPassword("pw");
    ByteString out;
    ASSERT_EQ(reader.getPrivateKeyInfo(encrypted, out), 0);
    EXPECT_TRUE(reader.keyCleared());
    EXPECT_TRUE(reader.ivDropped());
  }
}

}  // namespace

namespace {

// Writes each type with count 1000 and checks the parameters stored for it. PBES1-style types
// carry an 8-byte salt and the count. PBES2 types carry PBKDF2 with an 8-byte salt, no PRF, a
// keyLength only for RC2, and an IV of the cipher's block size.
TEST(PPKCS8, WrittenParametersFollowTheTypeTable) {
  struct Case {
    int type;
    const char* oid;  // outer identifier (PBES1 style) or encryption scheme (PBES2)
    int keyLength;    // PBKDF2 keyLength, -1 when absent
    int rc2Version;   // -1 when the scheme is no RC2
    int ivLength;     // PBES2: the IV in the parameters
  } cases[] = {
      {3, "1 2 840 113549 1 5 3", 0, 0, 0},
      {4, "1 2 840 113549 1 5 6", 0, 0, 0},
      {5, "1 2 840 113549 1 5 10", 0, 0, 0},
      {6, "1 2 840 113549 1 5 11", 0, 0, 0},
      {7, "1 2 410 200004 1 15", 0, 0, 0},
      {11, "1 2 410 200004 5 100 2 2", 0, 0, 0},
      {12, "1 2 410 200004 5 100 2 3", 0, 0, 0},
      {14, "1 3 14 3 2 7", -1, -1, 8},
      {15, "1 2 840 113549 3 7", -1, -1, 8},
      {16, "1 2 840 113549 3 2", 5, 160, 8},
      {17, "1 2 840 113549 3 2", 8, 120, 8},
      {18, "1 2 840 113549 3 2", 16, 58, 8},
      {19, "1 2 840 113549 3 2", 32, 256, 8},
      {24, "1 2 410 200004 1 4", -1, -1, 16},
      {26, "1 2 410 200004 5 100 2 1", -1, -1, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    REncryptedPrivateKeyInfo info;
    ASSERT_EQ(info.fromASN1Object(Protect(c.type, "pw", 1000, PrivateKeyInfo())), 0);
    RAlgorithmIdentifier& outer = info.getEncryptionAlgorithm();
    // Types below 14 use a PBEParameter under their own identifier; the table has no type 13.
    if (c.type < 14) {
      EXPECT_EQ(text(outer.getAlgorithm()), c.oid);
      RPBEParameter parameter;
      ASSERT_EQ(parameter.fromASN1Object(outer.getParameters()), 0);
      EXPECT_EQ(parameter.getSalt().getLength(), 8);
      EXPECT_EQ(parameter.getIterationCount(), 1000);
      continue;
    }
    EXPECT_EQ(text(outer.getAlgorithm()), "1 2 840 113549 1 5 13");
    RPBES2_params pbes2;
    ASSERT_EQ(pbes2.fromASN1Object(outer.getParameters()), 0);
    EXPECT_EQ(text(pbes2.getKeyDerivationFunc().getAlgorithm()), "1 2 840 113549 1 5 12");
    RPBKDF2_params kdf;
    ASSERT_EQ(kdf.fromASN1Object(pbes2.getKeyDerivationFunc().getParameters()), 0);
    EXPECT_EQ(kdf.getSpecified().getLength(), 8);
    EXPECT_EQ(kdf.getIterationCount(), 1000);
    // The PRF bit is clear, so no PRF is written and a reader falls back on the PBKDF2 default.
    EXPECT_EQ(kdf.getBitMask() & RPBKDF2_params::kPRF, 0);
    // A keyLength is written only for the RC2 rows, where it is paired with a version: 5 with 160,
    // 8 with 120, 16 with 58 and 32 with 256.
    EXPECT_EQ((kdf.getBitMask() & RPBKDF2_params::kKeyLength) ? kdf.getKeyLength() : -1, c.keyLength);
    RAlgorithmIdentifier& scheme = pbes2.getEncryptionScheme();
    EXPECT_EQ(text(scheme.getAlgorithm()), c.oid);
    if (c.rc2Version >= 0) {
      RRC2_CBC_Parameter rc2;
      ASSERT_EQ(rc2.fromASN1Object(scheme.getParameters()), 0);
      EXPECT_EQ(rc2.getRC2ParameterVersion(), c.rc2Version);
      EXPECT_EQ(rc2.getIV().getLength(), c.ivLength);
    } else {
      ASN1OctetString iv;
      ASSERT_EQ(iv.fromASN1Object(scheme.getParameters()), 0);
      EXPECT_EQ(iv.getValue().getLength(), c.ivLength);
    }
  }
}

TEST(PPKCS8, ReadingEncryptionSchemes) {
  const ByteString& key = PrivateKeyInfo();
  // Type 18 is RC2 with keyLength 16, which lets the key size be known even after the version is
  // removed.
  const ByteString rc2 = Protect(18, "pw", 8, key);
  // The RC2 parameters again, without their version.
  const auto withoutVersion = [](RAlgorithmIdentifier& scheme) {
    RRC2_CBC_Parameter old, fresh;
    EXPECT_EQ(old.fromASN1Object(scheme.getParameters()), 0);
    fresh.setIV(old.getIV());
    scheme.setParameters(fresh.toASN1Object());
  };
  const auto version = [](int v) {
    return [v](RAlgorithmIdentifier& scheme) {
      RRC2_CBC_Parameter p;
      EXPECT_EQ(p.fromASN1Object(scheme.getParameters()), 0);
      p.setRC2ParameterVersion(v);
      scheme.setParameters(p.toASN1Object());
    };
  };
  const auto keep = [](RPBKDF2_params&) {};
  const auto keyLength = [](int n) { return [n](RPBKDF2_params& p) { p.setKeyLength(n); }; };
  // Rebuilds PBKDF2 with just salt and count, then parses it back into p so the caller's object
  // loses keyLength.
  const auto withoutKeyLength = [](RPBKDF2_params& p) {
    RPBKDF2_params fresh;
    fresh.setSpecified(p.getSpecified());
    fresh.setIterationCount(p.getIterationCount());
    p.fromASN1Object(fresh.toASN1Object());
  };

  // SEED under PBES2 with empty scheme parameters: the IV is the tail of
  // the 32 derived bytes (made here with hashlib and openssl enc).
  const ByteString seed = Protect(24, "pw", 8, key);
  std::string salt;
  // Called only for its side effect of capturing the salt; the re-encoded DER it returns is
  // discarded.
  WithPbes2(seed, [&salt](RPBKDF2_params& p) { salt = hex(p.getSpecified()); }, [](RAlgorithmIdentifier&) {});
  // 8 iterations and the password "pw" match the Protect(24, "pw", 8, ...) call above.
  const std::string derived = testing_support::Python(
      "import hashlib,sys;print(hashlib.pbkdf2_hmac('sha1',b'pw',bytes.fromhex(sys.argv[1]),8,32).hex())", {salt});
  const std::string cipher = testing_support::RunCommand(
      "openssl enc -seed-cbc -provider legacy -provider default -K " + derived.substr(0, 32) + " -iv " +
          derived.substr(32),
      std::string_view(reinterpret_cast<const char*>(key.getBytes()), size_t(key.getLength()))).output;
  REncryptedPrivateKeyInfo derivedIV;
  ASSERT_EQ(derivedIV.fromASN1Object(
                WithPbes2(seed, keep, [](RAlgorithmIdentifier& s) { s.setAlgorithm("1 2 410 200004 1 4", true); })),
            0);
  derivedIV.setEncryptedData(ByteString(cipher.data(), int(cipher.size())));

  struct Case {
    const char* name;
    ByteString input;
    int code;
    const char* traceHas;
  } cases[] = {
      {"RC2 without version, keyLength 16", WithPbes2(rc2, keep, withoutVersion), 0, ""},
      {"RC2 with neither version nor keyLength", WithPbes2(rc2, withoutKeyLength, withoutVersion), 7,
       "GetAlgorithm-m_nKeyInfo & m_nKeyLength(1),Key information does not enough."},
      {"RC2 version unknown", WithPbes2(rc2, keep, version(99)), 7, "RC2ParameterVersion(99) is not supported."},
      {"RC2 keyLength unknown", WithPbes2(rc2, keyLength(7), withoutVersion), 7,
       "RC2KeyLength(7) is not supported."},
      {"RC5", WithPbes2(rc2, keep, [](RAlgorithmIdentifier& s) { s.setAlgorithm("1 2 840 113549 3 9", false); }), 7,
       "The RC5 algorithm is not supported."},
      {"IV derived when the scheme has no parameters", derivedIV.toASN1Object(), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Recovered r = Recover("pw", c.input);
    EXPECT_EQ(r.code, c.code) << r.trace;
    // As in the failure-code tests, an empty traceHas places no demand on the trace of a success
    // row.
    EXPECT_NE(r.trace.find(c.traceHas), std::string::npos) << r.trace;
    if (c.code == 0) {
      EXPECT_EQ(hex(r.key), hex(key));
    }
  }
}

}  // namespace
