// PKCS#12 bag encryption and the integrity MAC: what we encrypt, openssl
// decrypts with keys from its own PKCS12KDF; what we MAC, Python's hmac
// confirms; and the failure codes of each step.
#include "PPKCS12.h"
#include "PasswordTestUtil.h"
#include "WQAlgID.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pbetest::FromHex;
using pbetest::hex;
using pbetest::ScopedSetting;
using rectest::chain;
using rectest::text;

// The PKCS#12 derivation as openssl computes it (the password as a
// BMPString ended by 00 00).
std::string OpensslKdf(const std::string& password, const std::string& saltHex, int id, int iterations,
                       int length) {
  // Each password byte becomes a zero byte followed by the byte itself, so "Kim" gives
  // 004b0069006d. The 0000 terminator then follows, as the BMPString form requires.
  std::string bmp;
  for (unsigned char ch : password) bmp += "00" + testing_support::ToHex(&ch, 1);
  bmp += "0000";
  // openssl prints colon-separated uppercase hex. The two tr filters strip the colons and
  // lowercase the digits, so the result compares with hex() and can go straight to enc -K or -iv.
  // The id selects the material: the tests use 1 for the cipher key, 2 for the IV and 3 for the
  // MAC key.
  std::string out = testing_support::Shell(
      "openssl kdf -keylen " + std::to_string(length) + " -kdfopt digest:SHA1 -kdfopt hexpass:" + bmp +
      " -kdfopt hexsalt:" + saltHex + " -kdfopt id:" + std::to_string(id) + " -kdfopt iter:" +
      std::to_string(iterations) + " PKCS12KDF | tr -d ':' | tr A-F a-f");
  return out;
}

// Each case pairs a PKCS#12 identifier with openssl's cipher name and key length in bytes. The
// test first checks our own decrypt round trip. It then derives the key and IV separately through
// openssl and deciphers our ciphertext with them. A round trip alone would pass even if both
// directions derived the same wrong key; the openssl check catches that.
TEST(PPKCS12, BagCiphersAgreeWithOpenssl) {
  struct Case {
    const char* oid;
    const char* cipher;  // openssl enc's name
    int keyLength;
    // False for the two RC4 cases: a stream cipher takes no IV, so none is derived or passed to
    // openssl.
    bool iv;
  } cases[] = {
      {"1 2 840 113549 1 12 1 1", "rc4", 16, false},
      {"1 2 840 113549 1 12 1 2", "rc4-40", 5, false},
      {"1 2 840 113549 1 12 1 3", "des-ede3-cbc", 24, true},
      {"1 2 840 113549 1 12 1 4", "des-ede-cbc", 16, true},
      {"1 2 840 113549 1 12 1 5", "rc2-cbc", 16, true},
      {"1 2 840 113549 1 12 1 6", "rc2-40-cbc", 5, true},
  };
  // An odd length is never a multiple of the 8-byte block, so the CBC ciphers must pad and openssl
  // must strip that pad.
  const ByteString plain("a shrouded key bag, or any other bytes of odd length");
  const std::string password = "Kim 1234!";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oid);
    PPKCS12 pkcs12;
    ByteString cipher, salt;
    // salt is an output: encrypt makes it, and the same 2048 must be handed back to decrypt and to
    // the openssl derivation.
    ASSERT_EQ(pkcs12.encrypt(c.oid, password.c_str(), 2048, plain, cipher, salt), 0)
        << chain(pkcs12.getErrorMessage());
    // The writer's salt is 8 bytes for every identifier in the table.
    ASSERT_EQ(salt.getLength(), 8);
    ByteString back;
    ASSERT_EQ(pkcs12.decrypt(c.oid, password.c_str(), salt, 2048, cipher, back), 0)
        << chain(pkcs12.getErrorMessage());
    EXPECT_EQ(text(back), text(plain));

    // keyLength comes from the case, e.g. 24 bytes for des-ede3-cbc and 5 for the two 40-bit
    // ciphers.
    const std::string key = OpensslKdf(password, hex(salt), 1, 2048, c.keyLength);
    // RC2 and RC4 live in openssl's legacy provider; default is named too so the DES ciphers stay
    // available.
    std::string command = std::string("openssl enc -d -") + c.cipher + " -provider legacy -provider default -K " + key;
    // The IV is 8 bytes, the block size of both DES and RC2.
    if (c.iv) command += " -iv " + OpensslKdf(password, hex(salt), 2, 2048, 8);
    // The ciphertext goes in on stdin. openssl enc removes the PKCS pad by default and fails on a
    // bad one, so exit code 0 together with equal output shows the key, IV and pad all agree.
    const auto run = testing_support::RunCommand(
        command, std::string_view(reinterpret_cast<const char*>(cipher.getBytes()), size_t(cipher.getLength())));
    EXPECT_EQ(run.exit_code, 0) << command;
    EXPECT_EQ(run.output, text(plain));

    // A fresh salt per bag: the same plaintext is never enciphered alike.
    ByteString cipher2, salt2;
    // The same object encrypts again, so state left by the first call must not reuse the salt.
    ASSERT_EQ(pkcs12.encrypt(c.oid, password.c_str(), 2048, plain, cipher2, salt2), 0);
    EXPECT_NE(hex(salt2), hex(salt));
    EXPECT_NE(hex(cipher2), hex(cipher));
  }
}

// getAlgorithm maps a PKCS#12 identifier to our algorithm id, mode and key length, and returns 0.
// The PBES2 identifier is not in its table and is refused with 7.
TEST(PPKCS12, CipherSelection) {
  struct Case {
    const char* oid;
    int code;
    int algId, encMode, keyLength;
  } cases[] = {
      {"1 2 840 113549 1 12 1 1", 0, ALGID_RC4, 0, 16},
      {"1 2 840 113549 1 12 1 4", 0, ALGID_DES_EDE2, ENCMODE_CBC, 16},
      {"1 2 840 113549 1 12 1 6", 0, ALGID_RC2_40, ENCMODE_CBC, 5},
      {"1 2 840 113549 1 5 13", 7, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oid);
    PPKCS12 pkcs12;
    // Starting every output at -1 shows getAlgorithm writes all three even when it refuses, where
    // each comes back 0.
    int algId = -1, encMode = -1, keyLength = -1;
    EXPECT_EQ(pkcs12.getAlgorithm(c.oid, algId, encMode, keyLength), c.code);
    EXPECT_EQ(algId, c.algId);
    EXPECT_EQ(encMode, c.encMode);
    EXPECT_EQ(keyLength, c.keyLength);
  }
  // A fresh object, so the message chain holds this call's trace alone; the whole string is
  // compared, not a prefix.
  PPKCS12 pkcs12;
  int a, m, k;
  pkcs12.getAlgorithm("1 2 840 113549 1 5 13", a, m, k);
  EXPECT_EQ(chain(pkcs12.getErrorMessage()),
            "PPKCS12::getAlgorithm-bsAlgorithm(7),The bsAlgorithm(1 2 840 113549 1 5 13) is not supported.");
}

// One ciphertext is made under three-key triple DES with count 10. Each case then reopens it with
// a single input changed.
TEST(PPKCS12, DecryptFailures) {
  const char* oid = "1 2 840 113549 1 12 1 3";
  PPKCS12 writer;
  ByteString cipher, salt;
  ASSERT_EQ(writer.encrypt(oid, "pw", 10, ByteString("secret bytes"), cipher, salt), 0);
  struct Case {
    const char* name;
    const char* oid;
    const char* password;
    int iterations;
    const char* bound;
    int code;
    const char* trace;
  } cases[] = {
      {"unknown identifier", "1 2 3", "pw", 10, nullptr, 1,
       "PPKCS12::decrypt-getAlgorithm(1),bsAlgorithm(1 2 3) is unknown algorithm."},
      {"wrong password", oid, "wp", 10, nullptr, 4104, "PPKCS12::decrypt-encrypt->DecryptData(4104),"},
      {"count 0", oid, "pw", 0, nullptr, 5, "PPKCS12::decrypt-nIterations(5),The iteration count(0) is out of range."},
      {"count past a set bound", oid, "pw", 10, "9", 5,
       "PPKCS12::decrypt-nIterations(5),The iteration count(10) is out of range."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bound case sets the maximum to 9. Count 10 is then refused with the same code 5 as count
    // 0. The setting lasts for one pass of the loop.
    ScopedSetting bound("TRUSTLINE_PBE_MAX_ITERATIONS", c.bound);
    PPKCS12 pkcs12;
    // Preloading the output shows decrypt leaves it as it was on every failure, including a wrong
    // password, where the cipher step itself fails with 4104.
    ByteString out("untouched");
    EXPECT_EQ(pkcs12.decrypt(c.oid, c.password, salt, c.iterations, cipher, out), c.code);
    // rfind(prefix, 0) == 0 is a starts-with test. The wrong-password trace stops at the comma, so
    // the cipher's own text after it is not pinned.
    EXPECT_EQ(chain(pkcs12.getErrorMessage()).rfind(c.trace, 0), 0u) << chain(pkcs12.getErrorMessage());
    EXPECT_EQ(text(out), "untouched");
  }
  PPKCS12 unknown;
  // encrypt refuses an unknown identifier with the same code 1 that decrypt gives.
  EXPECT_EQ(unknown.encrypt("1 2 3", "pw", 1, ByteString("x"), cipher, salt), 1);
}

// makeMac derives a 20-byte key with id 3 from a fresh 20-byte salt and takes HMAC-SHA-1 over the
// data. Python's hmac recomputes the tag from openssl's key, so both the derivation and the HMAC
// are checked from outside.
TEST(PPKCS12, MacMatchesHmacAndVerifies) {
  ByteString data("the authenticated safe");
  PPKCS12 pkcs12;
  ByteString mac, salt;
  ASSERT_EQ(pkcs12.makeMac("Kim 1234!", 2048, data, mac, salt), 0) << chain(pkcs12.getErrorMessage());
  ASSERT_EQ(salt.getLength(), 20);
  // 20 bytes is the SHA-1 output size, the HMAC-SHA-1 key length used here.
  const std::string key = OpensslKdf("Kim 1234!", hex(salt), 3, 2048, 20);
  // The data goes in as an argv string and Python encodes it as UTF-8. Because the text is ASCII,
  // those bytes equal the ones we MACed.
  EXPECT_EQ(hex(mac), testing_support::Python("import hmac,hashlib,sys;print(hmac.new(bytes.fromhex(sys.argv[1]),"
                                              "sys.argv[2].encode(),hashlib.sha1).hexdigest())",
                                              {key, text(data)}));
  ByteString mac2, salt2;
  ASSERT_EQ(pkcs12.makeMac("Kim 1234!", 2048, data, mac2, salt2), 0);
  EXPECT_NE(hex(salt2), hex(salt));

  ByteString otherData("the authenticated safE");
  // Only the first salt byte changes: 00 becomes 01 and any other value becomes 00. For example, a
  // salt starting 7f gets 00, so otherSalt always differs in exactly one byte.
  ByteString otherSalt = FromHex(hex(salt).replace(0, 2, hex(salt).substr(0, 2) == "00" ? "01" : "00"));
  struct Case {
    const char* name;
    const char* password;
    ByteString* salt;
    int iterations;
    ByteString* data;
    int code;
  } cases[] = {
      {"all as made", "Kim 1234!", &salt, 2048, &data, 0},
      {"wrong password", "Kim 1234?", &salt, 2048, &data, 2},
      {"wrong salt", "Kim 1234!", &otherSalt, 2048, &data, 2},
      {"wrong count", "Kim 1234!", &salt, 2047, &data, 2},
      {"other data", "Kim 1234!", &salt, 2048, &otherData, 2},
      {"count 0", "Kim 1234!", &salt, 0, &data, 3},
  };
  // verifyMac returns 2 for any mismatch, whether of password, salt, count or a single changed
  // letter of data. Count 0 gets its own code, 3, rather than being reported as a mismatch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PPKCS12 verifier;
    EXPECT_EQ(verifier.verifyMac(c.password, *c.salt, c.iterations, *c.data, mac), c.code)
        << chain(verifier.getErrorMessage());
  }
}

}  // namespace
