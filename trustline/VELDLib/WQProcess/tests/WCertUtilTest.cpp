// WTLS certificates: the fixture script's certificates (openssl keys and
// signatures) read, their keys compared with openssl's own
// SubjectPublicKeyInfo and their signatures checked; hand-made ones for
// every failure code.
#include "WCertUtil.h"

#include "PPublicKey.h"

#include "CertUtilTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::hex;
using rectest::text;

// Every fixture in this file is read through this helper, which puts "wtls/" in front of the name,
// so "rsa512.wtls" is loaded as "wtls/rsa512.wtls".
ByteString wtlsFile(const std::string& name) { return certtest::file("wtls/" + name); }

// What `openssl pkey -pubin -inform DER -text` prints for the bytes.
std::string opensslKeyText(const ByteString& der) {
  // The key always goes to the same file in the same scratch directory, so each call overwrites
  // the previous key. The caller runs this twice per case: once for the search and once for the
  // failure message.
  const std::string file = testing_support::ScratchDir("wtls-pkey") + "/key.der";
  testing_support::WriteFile(file, der.getBytes(), static_cast<size_t>(der.getLength()));
  // 2>&1 folds openssl's error text into the output. A nonzero exit puts "failed: " in front of
  // it, so the printout in a failed expectation shows that openssl rejected the key rather than
  // printed something else.
  const auto run = testing_support::RunCommand("openssl pkey -pubin -inform DER -noout -text -in " +
                                               testing_support::ShellQuote(file) + " 2>&1");
  return run.exit_code == 0 ? run.output : "failed: " + run.output;
}

// Each fixture certificate must parse and give the expected fields. Its key must come out byte for
// byte as openssl's SubjectPublicKeyInfo, both from WCertUtil and from PPublicKey. Its signature
// must verify under that key and fail under another.
TEST(WCertUtil, OpensslSignedCertificates) {
  struct Case {
    const char* name;
    // Public key type as the parser reports it: 2 for the RSA fixtures, 3 or 4 for the
    // elliptic-curve ones.
    int type;
    // Parameter index the parser reports for the key.
    int index;
    const char* keyText;  // in openssl's printout of our SubjectPublicKeyInfo
    long long notAfter;
    const char* otherKey;  // a key the signature does not verify under
  };
  // Each otherKey names another entry of this table, so its .spki.der fixture is one the loop also
  // reads. The "_rs" entries expect the same type, index and key text as the entries without the
  // suffix; only the files read differ.
  const Case cases[] = {
      {"rsa1024", 2, 255, "Public-Key: (1024 bit)", 0x7f000000LL, "rsa2048"},
      {"rsa512", 2, 0, "Public-Key: (512 bit)", 0x90000000LL, "rsa1024"},
      {"rsa2048", 2, 7, "Public-Key: (2048 bit)", 0x7f000000LL, "rsa512"},
      {"sect163k1", 4, 3, "ASN1 OID: sect163k1", 0x7f000000LL, "c2pnb163v1"},
      {"c2pnb163v1", 3, 5, "ASN1 OID: c2pnb163v1", 0x7f000000LL, "sect163k1"},
      {"secp160r1", 4, 7, "ASN1 OID: secp160r1", 0x7f000000LL, "sect163k1"},
      {"secp160r1_rs", 4, 7, "ASN1 OID: secp160r1", 0x7f000000LL, "sect163k1"},
      {"sect163k1_rs", 4, 3, "ASN1 OID: sect163k1", 0x7f000000LL, "secp160r1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteString der = wtlsFile(std::string(c.name) + ".wtls");
    const ByteString spki = wtlsFile(std::string(c.name) + ".spki.der");
    WCertUtil cert;
    // An ASSERT inside the loop returns from the whole test, so a parse failure also skips every
    // later case.
    ASSERT_EQ(cert.parseWTLSCertificate(der), 0) << text(cert.getErrorMessage());
    int n = 0;
    ByteString s;
    // n and s are shared by all the getters below and never cleared, so each expectation depends
    // on the getter just called having written them.
    cert.getVersion(n);
    EXPECT_EQ(n, 1);
    cert.getSignAlg(n);
    // The expected signature algorithm is 2 when the key type is 2 (RSA) and 1 for both
    // elliptic-curve types.
    EXPECT_EQ(n, c.type == 2 ? 2 : 1);
    cert.getIssuer(n, s);
    // Issuer identifier type 1, the same type the hand-made certificates below build with
    // ident("01", ...).
    EXPECT_EQ(n, 1);
    EXPECT_EQ(text(s), "Trustline WTLS CA");
    cert.getSubject(n, s);
    EXPECT_EQ(text(s), c.name);
    cert.getPublicType(n);
    EXPECT_EQ(n, c.type);
    cert.getParameter(n, s);
    EXPECT_EQ(n, c.index);
    // The parameter bytes are empty for every fixture; only the index is carried.
    EXPECT_EQ(s.getLength(), 0);
    int64_t t = 0;
    cert.getNotBefore(t);
    // All fixtures share this notBefore; only rsa512 has a different notAfter.
    EXPECT_EQ(t, 0x5f000000LL);
    cert.getNotAfter(t);
    EXPECT_EQ(t, c.notAfter);
    ByteString signature, tbs;
    cert.getSignature(signature);
    cert.getTBSCertificate(tbs);
    // The signed part is the certificate without its trailing signature and the signature's
    // two-byte length. The hex doubles every count: a 300-byte certificate with a 64-byte
    // signature must give the first 234 bytes, that is 468 hex characters.
    EXPECT_EQ(hex(tbs), hex(der).substr(0, static_cast<size_t>(2 * (der.getLength() - signature.getLength() - 2))));
    // The key as openssl writes it, and openssl reads ours.
    ByteString out;
    // Form 0 asks for the key as a DER SubjectPublicKeyInfo; form 1 gives the WTLS encoding
    // checked in WtlsKeyForm.
    ASSERT_EQ(cert.getPublicKeyInfo(out, 0), 0) << text(cert.getErrorMessage());
    EXPECT_EQ(hex(out), hex(spki));
    // The key operations take the same key from the certificate.
    PPublicKey keys;
    ByteString fromCert;
    // PPublicKey reads the key straight from the certificate bytes, with no WCertUtil involved,
    // and must arrive at the same SubjectPublicKeyInfo.
    ASSERT_EQ(keys.getPublicKeyInfoFromCert(der, fromCert), 0) << text(keys.getErrorMessage());
    EXPECT_EQ(hex(fromCert), hex(spki));
    EXPECT_NE(opensslKeyText(out).find(c.keyText), std::string::npos) << opensslKeyText(out);
    // Signed with that key by openssl; not under another key.
    EXPECT_EQ(cert.checkSignature(spki), 0) << text(cert.getErrorMessage());
    // A key that does not match gives 1. rfind with position 0 is a prefix test: the error chain
    // must begin with the checkSignature-publicKey(1) entry.
    EXPECT_EQ(cert.checkSignature(wtlsFile(std::string(c.otherKey) + ".spki.der")), 1);
    EXPECT_EQ(chain(cert.getErrorMessage()).rfind("WCertUtil::checkSignature-publicKey(1)", 0), 0u);
  }
}

TEST(WCertUtil, WtlsKeyForm) {
  WCertUtil rsa;
  ASSERT_EQ(rsa.parseWTLSCertificate(wtlsFile("rsa1024.wtls")), 0);
  ByteString key;
  ASSERT_EQ(rsa.getPublicKeyInfo(key, 1), 0);
  ByteString spki = wtlsFile("rsa1024.spki.der");
  // 02 FF 00 00, exponent 01 00 01 with its length, the 128-byte modulus
  // with its length: the modulus is the last 128 bytes of openssl's key
  // before the exponent's INTEGER (02 03 01 00 01).
  const std::string s = hex(spki);
  // In hex the exponent's INTEGER is the last 10 characters of openssl's key. The 256 characters
  // before it are the 128-byte modulus; 0x80 is its length.
  EXPECT_EQ(hex(key),
            "02ff0000"
            "0003"
            "010001"
            "0080" +
                s.substr(s.size() - 10 - 256, 256));
  WCertUtil ec;
  ASSERT_EQ(ec.parseWTLSCertificate(wtlsFile("c2pnb163v1.wtls")), 0);
  ASSERT_EQ(ec.getPublicKeyInfo(key, 1), 0);
  const std::string e = hex(wtlsFile("c2pnb163v1.spki.der"));
  // Type 03, parameter index 05 (as in the table above), then the point's one-byte length 0x2b,
  // that is 43 bytes. The point is the last 86 hex characters of openssl's key.
  EXPECT_EQ(hex(key),
            "03"
            "05"
            "2b" +
                e.substr(e.size() - 86));
}

// A small certificate in hex: header (version, signature algorithm,
// issuer, validity, subject), key and signature parts.
std::string ident(const std::string& type, const std::string& nameHex) {
  // The layout is the type byte, the fixed bytes 00 04, a one-byte name length (half the hex
  // length) and the name. For example, ident("01", "6361") gives "010004026361", and an empty name
  // gives the length "00".
  char len[24];
  std::snprintf(len, sizeof len, "%02zx", nameHex.size() / 2);
  return type + "0004" + len + nameHex;
}
const std::string kIssuer = ident("01", "6361");   // "ca"
const std::string kSubject = ident("01", "6d65");  // "me"
// notBefore 1 and notAfter 2, each as four big-endian bytes; notBefore must be below notAfter, or
// the parse fails with code 10.
const std::string kValidity = "0000000100000002";
// Type 02 with index 00 and no parameter bytes, then the exponent (two-byte length 1, byte 03),
// then the modulus (two-byte length 4, four bytes). The "too long" cases below change exactly
// these length fields.
const std::string kRsaKey =
    "0200"
    "000103"
    "0004c0ffee01";
// Two-byte signature length 2, then the two signature bytes.
const std::string kSignature = "0002abcd";
// With the defaults this builds a complete minimal certificate after the given header, so each
// case changes only the part under test.
std::string wtls(const std::string& head, const std::string& key = kRsaKey, const std::string& sig = kSignature) {
  return head + key + sig;
}
// Version 01 and signature algorithm 02, followed by the issuer, validity and subject, in the
// order the parser reads them; 22 bytes in all.
const std::string kHead = "0102" + kIssuer + kValidity + kSubject;

// Each case expects its own return code and an error chain that begins with
// "WCertUtil::parseWTLSCertificate-" followed by the trace.
TEST(WCertUtil, MalformedCertificates) {
  struct Case {
    const char* what;
    std::string cert;
    int code;
    const char* trace;  // without the file and line
  };
  // The "too long" cases, and the cases that end early, stop mid-field: a length larger than the
  // bytes left gives that field's code, and any read that does not end exactly at the end gives
  // 26. The 1501-byte input is rejected with code 1, like the empty one; 1500 bytes still parse.
  // In the 2038 case the times are read unsigned: 0x90000000 is 2415919104 and 0x80000000 is
  // 2147483648.
  const Case cases[] = {
      {"empty", "", 1, "bsWTLSCert(1),Input Data Error."},
      {"1501 bytes", std::string(3002, '1'), 1, "bsWTLSCert(1),Input Data Error."},
      {"version 2", wtls("0202" + kIssuer + kValidity + kSubject), 2, "m_nVersion(2),value = 2 is invalid"},
      {"anonymous", wtls("0100" + kIssuer + kValidity + kSubject), 3,
       "m_eSignAlg(3),m_eSignAlg(0) is unknown signature algorithm."},
      {"issuer null", wtls("0102" + ident("00", "") + kValidity + kSubject), 4,
       "m_eIssuer(4),WGenCert_IDENTIFIER_TYPE_NULL_DEF is not supported."},
      {"issuer too long", "0102010004ff00", 5, "nLen(5),Issuer Length Value = 255 is too large"},
      {"issuer binary", wtls("0102" + ident("02", "") + kValidity + kSubject), 6,
       "m_eIssuer(6),WGenCert_IDENTIFIER_TYPE_BINARY is not supported."},
      {"issuer key hash", wtls("0102" + ident("fe", "") + kValidity + kSubject), 7,
       "m_eIssuer(7),WGenCert_IDENTIFIER_TYPE_KEY_HASH_SHA is not supported."},
      {"issuer X.509 name", wtls("0102" + ident("ff", "") + kValidity + kSubject), 8,
       "m_eIssuer(8),WGenCert_IDENTIFIER_TYPE_X509_NAME is not supported."},
      {"issuer type 7", wtls("0102" + ident("07", "") + kValidity + kSubject), 9,
       "m_eIssuer(9),m_eIssuer(7) is unknown identifier type."},
      {"equal times", wtls("0102" + kIssuer + "0000000500000005" + kSubject), 10,
       "Validity(10),m_nBefore(5) >= m_nAfter(5)"},
      {"after past 2038, before above it", wtls("0102" + kIssuer + "9000000080000000" + kSubject), 10,
       "Validity(10),m_nBefore(2415919104) >= m_nAfter(2147483648)"},
      {"subject null", wtls("0102" + kIssuer + kValidity + ident("00", "")), 11,
       "m_eSubject(11),WGenCert_IDENTIFIER_TYPE_NULL_DEF is not supported."},
      {"subject too long", "0102" + kIssuer + kValidity + "010004ff00", 12,
       "nLen(12),Subject Length Value = 255 is too large"},
      {"subject binary", wtls("0102" + kIssuer + kValidity + ident("02", "")), 13,
       "m_eSubject(13),WGenCert_IDENTIFIER_TYPE_BINARY is not supported."},
      {"subject key hash", wtls("0102" + kIssuer + kValidity + ident("fe", "")), 14,
       "m_eSubject(14),WGenCert_IDENTIFIER_TYPE_KEY_HASH_SHA is not supported."},
      {"subject X.509 name", wtls("0102" + kIssuer + kValidity + ident("ff", "")), 15,
       "m_eSubject(15),WGenCert_IDENTIFIER_TYPE_X509_NAME is not supported."},
      {"subject type 9", wtls("0102" + kIssuer + kValidity + ident("09", "")), 16,
       "m_eSubject(16),m_eSubject(9) is unknown idendifier type."},
      {"key type 5", wtls(kHead, "0500"), 17, "m_ePublicType(17),m_ePublicType(5) is unknown idendifier type."},
      {"EC index 0", wtls(kHead, "0400"), 18, "m_nParameterIndex(18),m_nParameterIndex(0) is unknown ParameterIndex"},
      {"EC index 255", wtls(kHead, "03ff"), 19,
       "m_nParameterIndex(19),m_ePublicType(3) m_nParameterIndex(255) is not supported."},
      {"RSA parameter set 00 01", wtls(kHead, "02ff0001"), 20,
       "m_nParameterIndex(20),WTLS RSA Parameter set Length must zero(0 1)"},
      {"index 4", wtls(kHead, "0204"), 21, "m_nParameterIndex(21),m_nParameterIndex(4) is unknown ParameterIndex"},
      {"exponent too long",
       kHead + "0200"
               "0009"
               "03",
       22, "nLen(22),Exponent Length Value = 9 is too large"},
      {"modulus too long",
       kHead + "0200"
               "000103"
               "0005c0ffee01",
       23, "nLen(23),Modulus Length Value = 5 is too large"},
      {"point too long",
       kHead + "0403"
               "0301"
               "02",
       24, "nLen(24),ECC Public Key Length Value = 3 is too large"},
      {"signature too long", wtls(kHead, kRsaKey, "0003abcd"), 25, "nLen(25),Signature Length Value = 3 is too large"},
      {"a byte after the signature", wtls(kHead) + "00", 26, "m_nIndex != m_nCertLen(26),Input Data error."},
      {"ends inside the validity", "0102" + kIssuer + "000000", 26, "m_nIndex != m_nCertLen(26),Input Data error."},
      {"ends before the signature length", kHead + kRsaKey + "00", 26, "m_nIndex != m_nCertLen(26),Input Data error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object per case: a parse does not reset the read position, as the next test shows.
    WCertUtil cert;
    EXPECT_EQ(cert.parseWTLSCertificate(bs(c.cert)), c.code);
    EXPECT_EQ(chain(cert.getErrorMessage()), std::string("WCertUtil::parseWTLSCertificate-") + c.trace);
  }
}

TEST(WCertUtil, EdgesOfLengthValidityAndReuse) {
  // 1500 bytes are read.
  WCertUtil big;
  // 22 header bytes, 11 key bytes, 2 signature-length bytes and a 0x05b9 = 1465-byte signature
  // make exactly 1500 bytes, the largest size accepted.
  EXPECT_EQ(big.parseWTLSCertificate(bs(wtls(kHead, kRsaKey, "05b9" + std::string(2 * 1465, 'a')))), 0);
  EXPECT_EQ(big.parseWTLSCertificate(bs(std::string(3000, '0'))), 26);  // no reset: read position at the end

  // Valid from before 2038 to after it: unsigned seconds.
  WCertUtil late;
  // notBefore 0x7fffffff and notAfter 0x80000000 are valid only because both are read unsigned
  // (2147483647 < 2147483648), and getNotAfter returns the later time as a positive int64.
  ASSERT_EQ(late.parseWTLSCertificate(bs(wtls("0102" + kIssuer + "7fffffff80000000" + kSubject))), 0);
  int64_t t = 0;
  late.getNotAfter(t);
  EXPECT_EQ(t, 0x80000000LL);

  // A 96-byte modulus reads, but makes no SubjectPublicKeyInfo.
  WCertUtil odd;
  // A 0x60 = 96-byte modulus of 0xcc bytes (192 hex 'c's). The parse takes any modulus length that
  // fits, but the SubjectPublicKeyInfo form rejects this size with code 2.
  ASSERT_EQ(odd.parseWTLSCertificate(bs(wtls(kHead,
                                             "0200"
                                             "000103"
                                             "0060" +
                                                 std::string(192, 'c')))),
            0);
  ByteString out("untouched");
  EXPECT_EQ(odd.getPublicKeyInfo(out, 0), 2);
  EXPECT_EQ(chain(odd.getErrorMessage()),
            "WCertUtil::getPublicKeyInfo-nKeyLen(2),Unsupported RSA Pubkey's modulus length(96).");

  // A second certificate needs a reset in between.
  const ByteString first = wtlsFile("rsa512.wtls");
  WCertUtil reused;
  ASSERT_EQ(reused.parseWTLSCertificate(first), 0);
  // Parsing the same good bytes a second time on the same object gives 26. Only reset(), which
  // returns 0, makes the object parse again.
  EXPECT_EQ(reused.parseWTLSCertificate(first), 26);
  EXPECT_EQ(reused.reset(), 0);
  EXPECT_EQ(reused.parseWTLSCertificate(first), 0);

  // Empty signature: nothing to verify.
  WCertUtil unsigned_;
  // A signature length of 0000 parses, but checkSignature returns 1 with a signature-length error
  // even under a real key.
  ASSERT_EQ(unsigned_.parseWTLSCertificate(bs(wtls(kHead, kRsaKey, "0000"))), 0);
  EXPECT_EQ(unsigned_.checkSignature(wtlsFile("rsa512.spki.der")), 1);
  EXPECT_EQ(chain(unsigned_.getErrorMessage()), "WCertUtil::checkSignature-publicKey(1),Signature length error.");
}

}  // namespace
