// PFX files: openssl's (legacy PBEs, with and without MAC, further
// certificates, the empty and a Korean password) and pyasn1-crafted ones read
// into pairs, further certificates and CRLs; a table of failures; and what
// we write, read back by openssl, python3-cryptography and ourselves.
#include "PPKCS12.h"
#include "PasswordTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using pbetest::hex;
using pbetest::Load;
using pbetest::Save;
using pbetest::ShellQuote;
using rectest::chain;

// Fixture paths come from the PFX_FIXTURES environment variable when it is set, and otherwise from
// a relative "pfx_fixtures" directory, so without it the tests depend on the working directory:
// "default.p12" becomes "pfx_fixtures/default.p12".
std::string Fixture(const std::string& name) {
  const char* dir = std::getenv("PFX_FIXTURES");
  return std::string(dir != nullptr ? dir : "pfx_fixtures") + "/" + name;
}

ByteString FixtureBytes(const std::string& name) { return Load(Fixture(name)); }

// The password as the caller holds it: ASCII, or the CP949 bytes of a
// Korean text (openssl was given the same text in UTF-8).
ByteString Password(const std::string& utf8) { return rectest::cp949(utf8); }

// One row of the read table: the file, the password in UTF-8 (turned into the caller's bytes by
// Password), whether a file without MacData is accepted, and the expected counts of
// key-and-certificate pairs, further certificates and CRLs.
struct ReadCase {
  const char* file;
  const char* password;
  bool allowNoMac;
  int pairs;
  int further;  // further certificates: ca1, then ca2
  int crls;
};

TEST(PPKCS12Pfx, ReadsOtherToolsFilesIntoPairs) {
  const ReadCase cases[] = {
      {"default.p12", "fixture", false, 1, 0, 0},
      {"key_3des_cert_rc2_128.p12", "fixture", false, 1, 0, 0},
      {"key_rc2_40_cert_3des.p12", "fixture", false, 1, 0, 0},
      {"key_rc4_cert_rc4.p12", "fixture", false, 1, 0, 0},
      {"nomac.p12", "fixture", true, 1, 0, 0},
      {"nomaciter.p12", "fixture", false, 1, 0, 0},
      {"further.p12", "fixture", false, 1, 2, 0},
      {"plain_cert_safe.p12", "fixture", false, 1, 0, 0},
      // The MAC picks RFC 7292's password form: 00 00 for the empty
      // password, the BMPString of the Korean text.
      {"empty_password.p12", "", false, 1, 0, 0},
      {"korean_password.p12", "비밀번호1", false, 1, 0, 0},
      // A shrouded key inside an encrypted safe comes out decrypted.
      {"crafted_shrouded_in_encrypted.p12", "fixture", false, 1, 0, 0},
      {"crafted_ber_octets.p12", "fixture", false, 1, 0, 0},
      {"crafted_crl.p12", "fixture", false, 1, 1, 1},
      {"crafted_ten_keys.p12", "fixture", false, 10, 0, 0},
  };
  // Every fixture pair holds this same key and certificate, so each pair index is checked against
  // these two. Further certificates are checked by position, so a file with two must yield ca1
  // before ca2.
  const ByteString key = FixtureBytes("user_key.der");
  const ByteString cert = FixtureBytes("user_cert.der");
  const ByteString further[] = {FixtureBytes("ca1_cert.der"), FixtureBytes("ca2_cert.der")};
  for (const ReadCase& c : cases) {
    // The file name tags each failure, since one loop runs every case and an ASSERT ends the whole
    // test at the first failing file.
    SCOPED_TRACE(c.file);
    PPKCS12 pkcs12;
    pkcs12.setPassword(Password(c.password));
    pkcs12.setAllowNoMac(c.allowNoMac);
    // The error chain is printed only when reading fails. ASSERT stops here because counts taken
    // after a failed read would not describe the file.
    ASSERT_EQ(pkcs12.setPKCS12Data(FixtureBytes(c.file)), 0) << chain(pkcs12.getErrorMessage());
    ASSERT_EQ(pkcs12.getKeyAndCertCnt(), c.pairs);
    for (int i = 0; i < c.pairs; ++i) {
      ByteString gotKey, gotCert;
      ASSERT_EQ(pkcs12.getKeyAndCert(i, gotKey, gotCert), 0);
      EXPECT_EQ(hex(gotKey), hex(key));
      EXPECT_EQ(hex(gotCert), hex(cert));
    }
    ASSERT_EQ(pkcs12.getCertCnt(), c.further);
    for (int i = 0; i < c.further; ++i) {
      EXPECT_EQ(hex(pkcs12.getCert(i)), hex(further[i]));
    }
    ASSERT_EQ(pkcs12.getCrlCnt(), c.crls);
    // Only the first CRL is compared: crafted_crl.p12, the one case with CRLs, holds a single CRL.
    if (c.crls > 0) {
      EXPECT_EQ(hex(pkcs12.getCrl(0)), hex(FixtureBytes("ca1_crl.der")));
    }
  }
}

TEST(PPKCS12Pfx, RefusesWithACodePerCause) {
  struct Case {
    const char* name;
    ByteString input;
    const char* password;
    bool allowNoMac;
    int code;
    const char* trace;  // part of the trace without file and line
  };
  // The same good file serves as input to the wrong-password case, so that failure can come only
  // from the password.
  const ByteString pfx = FixtureBytes("default.p12");
  const Case cases[] = {
      {"not a PFX", ByteString("\x04\x01\x00", 3), "fixture", false, 1, "PPKCS12::setPKCS12Data-pfx(1),"},
      {"version 2", FixtureBytes("crafted_version2.p12"), "fixture", false, 2, "pfx version must be 3."},
      // Integrity first: a wrong password fails the MAC before any safe is
      // decrypted.
      {"wrong password", pfx, "wrong", false, 36, "PPKCS12::setPKCS12Data-this(36),"},
      {"damaged MAC", FixtureBytes("crafted_damaged_mac.p12"), "fixture", false, 36, "-this(36),"},
      {"no MacData", FixtureBytes("nomac.p12"), "fixture", false, 37, "no MacData"},
      {"no MacData, allowed, wrong password", FixtureBytes("nomac.p12"), "wrong", true, 4104, "DecryptData"},
      {"SHA-256 MAC", FixtureBytes("mac_sha256.p12"), "fixture", false, 38,
       "The MAC digest algorithm(2 16 840 1 101 3 4 2 1) is not supported."},
      {"enveloped safe", FixtureBytes("crafted_enveloped_safe.p12"), "fixture", false, 33,
       "bsSafeContentsType(1 2 840 113549 1 7 3) is unknown safe content type."},
      {"key without localKeyID", FixtureBytes("crafted_key_without_id.p12"), "fixture", false, 21,
       "Processing error : PrivateKey (not found id)"},
      {"certificate without its key", FixtureBytes("crafted_cert_without_key.p12"), "fixture", false, 34,
       "There is a cert and key pair which is not match."},
      {"eleven localKeyIDs", FixtureBytes("crafted_eleven_keys.p12"), "fixture", false, 21,
       "PPKCS12::ProcessData-m_nKeyCount(15),There are more than 10 certificates and keys."},
      // No padded encryption ends empty: refused as a bad pad is.
      {"encrypted safe without ciphertext", FixtureBytes("crafted_empty_encrypted_safe.p12"), "fixture", false, 4104,
       "Final stage; Invalid encrypted data.(3114)"},
      {"shrouded key without ciphertext", FixtureBytes("crafted_empty_shrouded_key.p12"), "fixture", false, 4104,
       "Final stage; Invalid encrypted data.(3114)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PPKCS12 pkcs12;
    // These passwords are ASCII or a wrong guess, so they are passed as they are, without the
    // CP949 conversion the read table uses.
    pkcs12.setPassword(c.password);
    pkcs12.setAllowNoMac(c.allowNoMac);
    // Both the code and a piece of the error chain are checked. This tells apart refusals that
    // share a code, such as 36 for a wrong password and for a damaged MAC, or 4104 for several
    // decryption failures.
    EXPECT_EQ(pkcs12.setPKCS12Data(c.input), c.code);
    EXPECT_NE(chain(pkcs12.getErrorMessage()).find(c.trace), std::string::npos) << chain(pkcs12.getErrorMessage());
  }
}

// The file holds one pair, so -1, 1 and 10 all fall outside it. The getter must return 1 and leave
// the caller's buffers alone, which the "kept" contents show.
TEST(PPKCS12Pfx, GettersOutsideWhatIsHeldLeaveOutputsAlone) {
  PPKCS12 pkcs12;
  pkcs12.setPassword("fixture");
  ASSERT_EQ(pkcs12.setPKCS12Data(FixtureBytes("default.p12")), 0);
  ByteString key("kept"), cert("kept too");
  for (int index : {-1, 1, 10}) {
    EXPECT_EQ(pkcs12.getKeyAndCert(index, key, cert), 1);
    EXPECT_EQ(rectest::text(key), "kept");
    EXPECT_EQ(rectest::text(cert), "kept too");
  }
  // getCrl's return value is ignored here. The refusal is seen only through getError and the
  // message, because default.p12 holds no CRL.
  pkcs12.getCrl(0);
  EXPECT_EQ(pkcs12.getError(), 1);
  EXPECT_NE(chain(pkcs12.getErrorMessage()).find("There are not CRLs"), std::string::npos);
}

// What openssl prints of our file, or the test fails.
std::string OpensslInfo(const ByteString& pfx, const std::string& password) {
  // -legacy lets openssl 3 decrypt RC2 and other legacy PBEs that its default provider leaves out.
  // -nodes prints the key unencrypted, and 2>&1 puts openssl's errors into the output shown on
  // failure.
  const std::string file = testing_support::ScratchDir("pfx-info") + "/ours.p12";
  Save(file, pfx);
  // Both the path and the password are shell-quoted, because passwords such as "Kim 1234!" hold a
  // space and a "!".
  const auto run = testing_support::RunCommand("openssl pkcs12 -info -nodes -legacy -in " + ShellQuote(file) +
                                               " -passin " + ShellQuote("pass:" + password) + " 2>&1");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return run.output;
}

// python3-cryptography's reader: the key as PKCS#8 DER, the certificate and
// the further certificates, in hex, one a line.
std::string CryptographyReads(const ByteString& pfx, const std::string& password) {
  // The key is written out again as unencrypted PKCS#8 DER, so a byte-for-byte match with
  // user_key.der also requires that fixture to be PKCS#8 DER. The password goes in as an argument
  // and is encoded to bytes by the script.
  const std::string file = testing_support::ScratchDir("pfx-python") + "/ours.p12";
  Save(file, pfx);
  return testing_support::Python(
      "import sys\n"
      "from cryptography.hazmat.primitives import serialization as s\n"
      "from cryptography.hazmat.primitives.serialization import pkcs12\n"
      "key, cert, more = pkcs12.load_key_and_certificates(open(sys.argv[1], 'rb').read(), sys.argv[2].encode())\n"
      "print(key.private_bytes(s.Encoding.DER, s.PrivateFormat.PKCS8, s.NoEncryption()).hex())\n"
      "print(cert.public_bytes(s.Encoding.DER).hex())\n"
      "for c in more: print(c.public_bytes(s.Encoding.DER).hex())\n",
      {file, password});
}

TEST(PPKCS12Pfx, WritesWhatOtherToolsRead) {
  const ByteString key = FixtureBytes("user_key.der");
  const ByteString cert = FixtureBytes("user_cert.der");
  PPKCS12 writer;
  writer.setPassword("Kim 1234!");
  // No iteration or OID setter is called, so this write uses the defaults listed below.
  ASSERT_EQ(writer.setKeyAndCert(key, cert), 0);
  ByteString pfx;
  ASSERT_EQ(writer.makePKCS12Data(pfx), 0) << chain(writer.getErrorMessage());
  // The defaults: SHA-1 MAC of 1024 iterations, shrouded key under 3DES and
  // the certificate safe under RC2-40, both of 2000; localKeyID 01 00 00 00.
  const std::string info = OpensslInfo(pfx, "Kim 1234!");
  for (const char* line : {"MAC: sha1, Iteration 1024", "Shrouded Keybag: pbeWithSHA1And3-KeyTripleDES-CBC, Iteration 2000",
                           "PKCS7 Encrypted data: pbeWithSHA1And40BitRC2-CBC, Iteration 2000",
                           "localKeyID: 01 00 00 00"}) {
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }
  // Exactly two lines are expected, so the written file must carry no further certificates.
  EXPECT_EQ(CryptographyReads(pfx, "Kim 1234!"), hex(key) + "\n" + hex(cert));
  // Random salts: a second write of the same pair differs.
  ByteString again;
  ASSERT_EQ(writer.makePKCS12Data(again), 0);
  // The salts are random, so writing the same pair twice gives different bytes.
  EXPECT_NE(hex(again), hex(pfx));
  // A separate reader is used, so the pair read back can come only from the bytes written, not
  // from state left in the writer.
  PPKCS12 reader;
  reader.setPassword("Kim 1234!");
  ASSERT_EQ(reader.setPKCS12Data(pfx), 0) << chain(reader.getErrorMessage());
  ByteString gotKey, gotCert;
  ASSERT_EQ(reader.getKeyAndCert(0, gotKey, gotCert), 0);
  EXPECT_EQ(hex(gotKey), hex(key));
  EXPECT_EQ(hex(gotCert), hex(cert));
}

TEST(PPKCS12Pfx, EveryPbeChoiceWritesWhatOpensslReads) {
  // The six password-based encryption OIDs under the PKCS#12 pbeIds arc of RFC 7292. Each one is
  // set for both the key bag and the certificate bag.
  const char* const oids[] = {"1 2 840 113549 1 12 1 1", "1 2 840 113549 1 12 1 2", "1 2 840 113549 1 12 1 3",
                              "1 2 840 113549 1 12 1 4", "1 2 840 113549 1 12 1 5", "1 2 840 113549 1 12 1 6"};
  const ByteString key = FixtureBytes("user_key.der");
  const ByteString cert = FixtureBytes("user_cert.der");
  for (const char* oid : oids) {
    SCOPED_TRACE(oid);
    PPKCS12 writer;
    writer.setPassword("fixture");
    // Small counts keep each run short. The MAC count 5 differs from the default 1024, so finding
    // "Iteration 5" shows the setter took effect.
    writer.setIteration(3);
    writer.setMacIteration(5);
    ASSERT_EQ(writer.setKeyAndCert(key, cert), 0);
    ASSERT_EQ(writer.setPkcs8KeyBagEncOID(oid), 0);
    ASSERT_EQ(writer.setCertBagEncOID(oid), 0);
    ByteString pfx;
    ASSERT_EQ(writer.makePKCS12Data(pfx), 0) << chain(writer.getErrorMessage());
    const std::string info = OpensslInfo(pfx, "fixture");
    EXPECT_NE(info.find("MAC: sha1, Iteration 5"), std::string::npos) << info;
    EXPECT_NE(info.find("BEGIN PRIVATE KEY"), std::string::npos) << info;
    EXPECT_NE(info.find("BEGIN CERTIFICATE"), std::string::npos) << info;
  }
}

TEST(PPKCS12Pfx, ReadFileWrittenAgainKeepsFurtherCertificatesAndCrls) {
  PPKCS12 pkcs12;
  pkcs12.setPassword("fixture");
  // The file is read, then written again with no setKeyAndCert call. makePKCS12Data therefore
  // writes only what the read put into the object: one pair, one further certificate and one CRL.
  ASSERT_EQ(pkcs12.setPKCS12Data(FixtureBytes("crafted_crl.p12")), 0) << chain(pkcs12.getErrorMessage());
  ByteString pfx;
  ASSERT_EQ(pkcs12.makePKCS12Data(pfx), 0) << chain(pkcs12.getErrorMessage());
  const std::string info = OpensslInfo(pfx, "fixture");
  EXPECT_NE(info.find("crlBag"), std::string::npos) << info;
  // This is the subject of the further certificate ca1_cert.der, the one that python3-cryptography
  // lists third below.
  EXPECT_NE(info.find("subject=CN = further one"), std::string::npos) << info;
  EXPECT_EQ(CryptographyReads(pfx, "fixture"), hex(FixtureBytes("user_key.der")) + "\n" +
                                                  hex(FixtureBytes("user_cert.der")) + "\n" +
                                                  hex(FixtureBytes("ca1_cert.der")));
  // A third pass through our own reader checks that the CRL survives the round trip, since
  // python3-cryptography reports no CRLs.
  PPKCS12 back;
  back.setPassword("fixture");
  ASSERT_EQ(back.setPKCS12Data(pfx), 0) << chain(back.getErrorMessage());
  EXPECT_EQ(back.getKeyAndCertCnt(), 1);
  EXPECT_EQ(back.getCertCnt(), 1);
  ASSERT_EQ(back.getCrlCnt(), 1);
  EXPECT_EQ(hex(back.getCrl(0)), hex(FixtureBytes("ca1_crl.der")));
}

TEST(PPKCS12Pfx, WritingRefusals) {
  const ByteString key = FixtureBytes("user_key.der");
  const ByteString cert = FixtureBytes("user_cert.der");
  PPKCS12 pkcs12;
  pkcs12.setPassword("fixture");
  // A certificate given as the key is refused with 2, and nothing is added, as the count of 0
  // shows.
  EXPECT_EQ(pkcs12.setKeyAndCert(cert, cert), 2);
  EXPECT_EQ(pkcs12.getKeyAndCertCnt(), 0);
  // Ten pairs are accepted and the eleventh is refused with 1, the same limit the reader applies
  // to localKeyIDs.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(pkcs12.setKeyAndCert(key, cert), 0);
  EXPECT_EQ(pkcs12.setKeyAndCert(key, cert), 1);
  EXPECT_NE(chain(pkcs12.getErrorMessage()).find("You can only set 10 certificates and keys."), std::string::npos);
  // The PKCS#5 OID lies outside the PKCS#12 PBE list that setCertBagEncOID accepts.
  EXPECT_EQ(pkcs12.setCertBagEncOID("1 2 840 113549 1 5 13"), 1);
  EXPECT_NE(chain(pkcs12.getErrorMessage())
                .find("m_bsCertBagEncOID(1 2 840 113549 1 5 13) is unknown cert bag encryption algorithm."),
            std::string::npos);
  EXPECT_EQ(pkcs12.setPkcs8KeyBagEncOID(nullptr), 1);

  PPKCS12 oddCert;
  oddCert.setPassword("fixture");
  // setKeyAndCert accepts a DER NULL as the certificate. The certificate type is checked only when
  // writing, where makePKCS12Data returns 15 and leaves the output buffer as it was.
  ASSERT_EQ(oddCert.setKeyAndCert(key, ByteString("\x05\x00", 2)), 0);
  ByteString out("untouched");
  EXPECT_EQ(oddCert.makePKCS12Data(out), 15);
  EXPECT_EQ(rectest::text(out), "untouched");
  EXPECT_NE(chain(oddCert.getErrorMessage()).find("Unknown Cert Type."), std::string::npos);
}

}  // namespace
