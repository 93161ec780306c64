// VIDs, WVIDs and identifyData of PIdentifyDataUtil: the makers against
// hashlib, the checkers against certificates whose identifyData openssl
// wrote (with hashlib's VIDs), names through iconv's code page 949.
#include <gtest/gtest.h>

#include <string>

#include "IdentifyDataTestUtil.h"
#include "PIdentifyDataUtil.h"
#include "RefusalTable.h"
#include "WQAlgID.h"

namespace {

using namespace idtest;
using namespace refusal_table;

// A 13-digit IDN. Every character is a digit, so it fits in a PrintableString; the refusal row
// that appends '@' fails at hashContent with code 3.
const char kIdn[] = "8001011234567";
// R as hex, 20 octets. makeVirtualID refuses 19 with code 2, and the WVID functions accept only
// exactly 20.
const std::string kR20 = "000102030405060708090a0b0c0d0e0f10111213";
// A 32-octet R, which shows that the VID makers accept an R longer than 20 octets.
const std::string kR32 = "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf";

// Gathers the error chain of the last call, such as "Class::method-step(code),text". It is used
// both as failure output and for the exact trace comparisons.
std::string Trace(PObject& o) { return rectest::chain(o.getErrorMessage()); }

// The makers against hashlib, the checker on what they made, parseVID on
// the hashes it names.
TEST(Vid, MakersMatchHashlibAndCheckersTakeThem) {
  struct Row {
    int hashAlg;
    const char* hashlib;
    std::string r;
    int parseCode;  // parseVID refuses SHA-256
  };
  // SHA-256 is accepted by makeVID, makeVirtualID and verifyVID but refused by parseVID with code
  // 5, so only that row has a nonzero parseCode.
  const Row rows[] = {
      {ALGID_SHA1, "sha1", kR20, 0},
      {ALGID_SHA1, "sha1", kR32, 0},
      {ALGID_MD5, "md5", kR20, 0},
      {ALGID_SHA256, "sha256", kR32, 5},
  };
  for (const Row& row : rows) {
    // size()/2 turns the hex length into octets: 40 hex digits give "R of 20".
    SCOPED_TRACE(std::string(row.hashlib) + " R of " + std::to_string(row.r.size() / 2));
    PIdentifyDataUtil util;
    ByteString vid, once;
    // ASSERT rather than EXPECT, because every later check in the iteration uses vid.
    ASSERT_EQ(util.makeVID(FromHex(row.r), kIdn, row.hashAlg, vid), 0) << Trace(util);
    EXPECT_EQ(Hex(vid), OracleVid(row.hashlib, kIdn, row.r, "vid"));
    // A fourth argument of 0 gives the single digest, matching the oracle's "once" mode.
    ASSERT_EQ(util.makeVirtualID(FromHex(row.r), kIdn, row.hashAlg, 0, once), 0) << Trace(util);
    EXPECT_EQ(Hex(once), OracleVid(row.hashlib, kIdn, row.r, "once"));
    EXPECT_EQ(util.verifyVID(kIdn, FromHex(row.r), vid), 0) << Trace(util);
    // Changing only the last IDN digit makes the recomputed digest differ. The trace carries 4105
    // from the DigestData step.
    EXPECT_EQ(util.verifyVID("8001011234568", FromHex(row.r), vid), POBJECT_VID_MISMATCH);
    EXPECT_EQ(Trace(util), "PIdentifyDataUtil::verifyVID-hash.DigestData(4105),VID is different.");

    int hashAlg = 0;
    // Preset so that a refused parse can be shown to leave the output unchanged.
    ByteString virtualID("untouched");
    EXPECT_EQ(util.parseVID(vid, hashAlg, virtualID), row.parseCode);
    if (row.parseCode == 0) {
      EXPECT_EQ(hashAlg, row.hashAlg);
      // The virtual ID is the digest at the end of the DER VID. MD5 gives 16 octets (32 hex
      // digits) and SHA-1 gives 20 (40 hex digits), so the expectation is the last 32 or 40 hex
      // digits.
      EXPECT_EQ(Hex(virtualID), Hex(vid).substr(Hex(vid).size() - 2 * (row.hashAlg == ALGID_MD5 ? 16 : 20)));
    } else {
      // The trace names the refused algorithm by its OID in dotted-space form.
      EXPECT_EQ(Trace(util),
                "PIdentifyDataUtil::parseVID-bsHashAlg(5),The 2 16 840 1 101 3 4 2 1 hash algorithm is not supported.");
      EXPECT_EQ(virtualID, ByteString("untouched"));
    }
  }
  // HAS-160 has no hashlib oracle: made and parsed back here.
  PIdentifyDataUtil util;
  ByteString vid, twice, virtualID;
  int hashAlg = 0;
  ASSERT_EQ(util.makeVID(FromHex(kR20), kIdn, ALGID_HAS160, vid), 0) << Trace(util);
  // With a fourth argument of 2 the digest is taken twice, so the result equals the virtual ID
  // that parseVID pulls out of the VID below.
  ASSERT_EQ(util.makeVirtualID(FromHex(kR20), kIdn, ALGID_HAS160, 2, twice), 0);
  ASSERT_EQ(util.parseVID(vid, hashAlg, virtualID), 0) << Trace(util);
  EXPECT_EQ(hashAlg, ALGID_HAS160);
  EXPECT_EQ(Hex(virtualID), Hex(twice));
  // The VID embeds a digest that is itself hashed from the IDN and R. The shown expectations do
  // not decide whether the checker ever looks at the IDN or R directly.
  EXPECT_EQ(util.verifyVID(kIdn, FromHex(kR20), vid), 0) << Trace(util);
  // The checker does not look at the IDN or R themselves.
  EXPECT_EQ(util.verifyVID("", FromHex("0102030405"), FromHex(OracleVid("sha1", "", "0102030405", "vid"))), 0)
      << Trace(util);
}

TEST(Vid, RefusalsCarryTheirCodesAndNoSecret) {
  // The first 19 octets of kR20, one short of the makers' minimum.
  const ByteString r19 = FromHex(kR20).subString(0, 19);
  const ByteString r20 = FromHex(kR20);
  const ByteString sha1Vid = FromHex(OracleVid("sha1", kIdn, kR20, "vid"));
  // A VID whose hash is SHA-512, which the library does not know.
  std::string unknownHex = Hex(sha1Vid);
  // Swaps the 9-octet SHA-1 AlgorithmIdentifier SEQUENCE that the oracle writes (30 07 plus the
  // 7-octet OID) for a 13-octet one (30 0b plus 11 octets).
  unknownHex.replace(unknownHex.find("300706052b0e03021a"), 18, "300b0609608648016503040203");
  // The outer length grows by 4 to match. The body goes from 9+24=33 (0x21) to 13+24=37 (0x25)
  // octets.
  unknownHex.replace(0, 4, "3025");
  const ByteString unknown = FromHex(unknownHex);
  // Each helper captures its arguments by value. A literal such as "" that becomes a temporary
  // ByteString is therefore copied into the closure and outlives the call that built the row.
  auto virtualId = [](const ByteString& r, const ByteString& idn, int alg) {
    return On<PIdentifyDataUtil>(
        [=](PIdentifyDataUtil& u, ByteString& out) { return u.makeVirtualID(r, idn, alg, 2, out); });
  };
  auto make = [](const ByteString& r, const ByteString& idn, int alg) {
    return On<PIdentifyDataUtil>([=](PIdentifyDataUtil& u, ByteString& out) { return u.makeVID(r, idn, alg, out); });
  };
  auto verify = [](const ByteString& idn, const ByteString& r, const ByteString& vid) {
    return On<PIdentifyDataUtil>([=](PIdentifyDataUtil& u, ByteString&) { return u.verifyVID(idn, r, vid); });
  };
  auto parse = [](const ByteString& vid) {
    return On<PIdentifyDataUtil>([=](PIdentifyDataUtil& u, ByteString& out) {
      // The parsed algorithm is discarded; parse rows check only the code and the trace.
      int alg = 0;
      return u.parseVID(vid, alg, out);
    });
  };
  // makeVID wraps a failure of makeVirtualID as its own code 3, with the inner step chained after
  // it. An unknown code such as 9999 is refused earlier by makeVID, while building the algorithm
  // identifier (code 1). Given the same code, makeVirtualID fails at DigestData with 6. MD2 gets
  // an identifier but no digest.
  const Refusal rows[] = {
      {"empty IDN", virtualId(r20, "", ALGID_SHA1), 1, "PIdentifyDataUtil::makeVirtualID-bsIDN(1),The IDN's value is empty."},
      {"R of 19 octets", virtualId(r19, kIdn, ALGID_SHA1), 2,
       "PIdentifyDataUtil::makeVirtualID-bsRandomNum(2),The RandomNum's lenth is more or equal than 20."},
      {"IDN outside PrintableString", virtualId(r20, "8001011234567@", ALGID_SHA1), 3,
       "PIdentifyDataUtil::makeVirtualID-hashContent(3),"},
      {"unknown hash code", virtualId(r20, kIdn, 9999), 6, "PIdentifyDataUtil::makeVirtualID-hash.DigestData(6),"},
      {"makeVID with R of 19 octets", make(r19, kIdn, ALGID_SHA1), 3,
       "PIdentifyDataUtil::makeVID-vid(3),PIdentifyDataUtil::makeVirtualID-bsRandomNum(2),"},
      {"MD2: named but not hashed", make(r20, kIdn, ALGID_MD2), 3,
       "PIdentifyDataUtil::makeVID-vid(3),PIdentifyDataUtil::makeVirtualID-hash.DigestData(6),"},
      {"no identifier for the code", make(r20, kIdn, 9999), 1,
       "PIdentifyDataUtil::makeVID-algUtil(1),PAlgorithmUtil::makeAlgorithmID-nAlg(8),"},
      {"VID not DER", verify(kIdn, r20, "no VID"), 1, "PIdentifyDataUtil::verifyVID-vid(1),"},
      {"VID of an unknown hash", verify(kIdn, r20, unknown), 2, "PIdentifyDataUtil::verifyVID-algUtil(2),"},
      {"parse: not DER", parse("no VID"), 1, "PIdentifyDataUtil::parseVID-vid(1),"},
      {"parse: unknown hash", parse(unknown), 5,
       "PIdentifyDataUtil::parseVID-bsHashAlg(5),The 2 16 840 1 101 3 4 2 3 hash algorithm is not supported."},
  };
  // The IDNs and R handed to the rows are also passed to ExpectRefusals. The test's name says no
  // refusal carries them.
  ExpectRefusals(rows, {kIdn, "8001011234567@", kR20});
}

// The certificate search over openssl's identifyData otherNames: the first
// one counts, a VID of another IDN gives 4105 unchanged, one without a VID
// gives 8 to the checker and the name to the getter.
TEST(Vid, CertificatesAreSearchedForTheFirstIdentifyData) {
  struct Row {
    const char* cert;
    std::string idn;
    int verifyCode;
    const char* verifyTrace;
    int getCode;
    std::string name;  // UTF-8, or the getter's trace
    std::string vid;   // the VID output afterwards, in hex
  };
  // Value returns "" for a missing key or a missing values.txt. The assert then reports the folder
  // instead of failing row by row.
  const std::string idn1 = Value("idn1"), idn2 = Value("idn2");
  ASSERT_FALSE(idn1.empty()) << "fixtures missing in " << Folder();
  // The getter leaves vid unchanged both when it fails and when the identifyData has no VID.
  const std::string untouched = Hex(ByteString("untouched"));
  const Row rows[] = {
      {"vid.der", idn1, 0, "", 0, "洪길동", Value("vid1")},
      {"vid.der", idn2, POBJECT_VID_MISMATCH,
       "PIdentifyDataUtil::verifyVIDWithCert-this(4105),PIdentifyDataUtil::verifyVID-hash.DigestData(4105),"
       "VID is different.",
       0, "洪길동", Value("vid1")},
      {"two.der", idn1, 0, "", 0, "first", Value("vid1")},
      {"two.der", idn2, POBJECT_VID_MISMATCH, "PIdentifyDataUtil::verifyVIDWithCert-this(4105),", 0, "first",
       Value("vid1")},
      {"sha256.der", idn1, 0, "", 0, "holder", Value("vid256")},
      {"novid.der", idn1, 8,
       "PIdentifyDataUtil::verifyVIDWithCert-identifyData(8),The certificate's SubjectAltName does not have "
       "identifyData.",
       0, "Kim", untouched},
      {"nosan.der", idn1, 8, "PIdentifyDataUtil::verifyVIDWithCert-identifyData(8),", 8,
       "PIdentifyDataUtil::getVIDFromCert-vid(8),This certificate does not have VID.", untouched},
      {"notvid.der", idn1, 7,
       "PIdentifyDataUtil::verifyVIDWithCert-this(7),PIdentifyDataUtil::parseIdentifyData-bsType(7),AttrType is not "
       "OID_id_VID",
       7, "PIdentifyDataUtil::getVIDFromCert-this(7),PIdentifyDataUtil::parseIdentifyData-bsType(7),", untouched},
      {"values.txt", idn1, 1, "PIdentifyDataUtil::verifyVIDWithCert-cert(1),", 1,
       "PIdentifyDataUtil::getVIDFromCert-cert(1),", untouched},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.cert) + " " + row.idn);
    const ByteString cert = Fixture(row.cert);
    PIdentifyDataUtil util;
    // The fixtures' VIDs were made with the R stored in values.txt under "r20".
    EXPECT_EQ(util.verifyVIDWithCert(row.idn.c_str(), FromHex(Value("r20")), cert), row.verifyCode);
    // find(...) == 0 means the trace starts with the expected prefix. For success rows the prefix
    // is "", and find("") returns 0, so only the code is checked there.
    EXPECT_EQ(Trace(util).find(row.verifyTrace), 0u) << Trace(util);
    ByteString name("untouched"), vid("untouched");
    EXPECT_EQ(util.getVIDFromCert(cert, name, vid), row.getCode);
    if (row.getCode == 0) {
      // The getter returns the name in code page 949. The UTF-8 expectation is converted the same
      // way before comparing.
      EXPECT_EQ(rectest::text(name), testing_support::Cp949(row.name));
    } else {
      // On a refused get, the row's name field holds the expected trace prefix.
      EXPECT_EQ(Trace(util).find(row.name), 0u) << Trace(util);
    }
    EXPECT_EQ(Hex(vid), row.vid);
  }
}

// makeIdentifyData writes what the test writes by hand from the UTF-8
// name; parseIdentifyData reads names through the whole code page table,
// and only the first userInfo element counts.
TEST(IdentifyData, MadeAndReadThroughTheCodePageTable) {
  const std::string vid = Value("vid1");
  const std::string name = "洪길동 ㉿ Kim";  // Hanja, Hangul and a symbol code page 949 holds
  // The name is expected as a UTF8String element (tag 0c) of the raw UTF-8 bytes, even though
  // makeIdentifyData is given code page 949 text.
  const std::string utf8 = rectest::element("0c", testing_support::ToHex(testing_support::Bytes(name.begin(), name.end())));
  // userInfo entry: a SEQUENCE of a 10-octet OID element followed by the VID's DER.
  const std::string vidInfo = rectest::seq("060a2a831a8c9a440a010101" + vid);
  PIdentifyDataUtil util;
  const ByteString ksc(testing_support::Cp949(name).c_str());
  // makeIdentifyData returns the DER itself, so its success is read separately through getError.
  const ByteString withVid = util.makeIdentifyData(ksc, FromHex(vid));
  ASSERT_EQ(util.getError(), 0) << Trace(util);
  // The expected result is SEQUENCE { name, SEQUENCE { VID entry } }.
  EXPECT_EQ(Hex(withVid), rectest::seq(utf8 + rectest::seq(vidInfo)));
  // With an empty VID, the userInfo SEQUENCE is left out entirely.
  const ByteString plain = util.makeIdentifyData(ksc, ByteString());
  ASSERT_EQ(util.getError(), 0) << Trace(util);
  EXPECT_EQ(Hex(plain), rectest::seq(utf8));

  // The same OID as vidInfo except for its last octet, so it is an attribute of another type. The
  // parser takes only the first entry and needs it to be the VID type, otherwise code 7.
  const std::string otherInfo = rectest::seq("060a2a831a8c9a440a010102" + vid);
  struct Row {
    const char* what;
    std::string der;
    int code;
    std::string name;  // UTF-8, read back as code page 949; or the trace
    std::string vid;
  };
  const std::string untouched = Hex(ByteString("untouched"));
  // For the Thai row, the three-octet character has no code page 949 form and reads back as '?',
  // while the following 41 stays "A". "0c0141" has no outer SEQUENCE, giving code 1, and a NULL
  // (0500) where an entry belongs gives code 5.
  const Row rows[] = {
      {"with a VID", Hex(withVid), 0, name, vid},
      {"without userInfo", Hex(plain), 0, name, untouched},
      {"a character outside the table (Thai ko kai)", rectest::seq(rectest::element("0c", "e0b88141")), 0, "?A", untouched},
      {"the VID first of two", rectest::seq(utf8 + rectest::seq(vidInfo + otherInfo)), 0, name, vid},
      {"another type first", rectest::seq(utf8 + rectest::seq(otherInfo + vidInfo)), 7,
       "PIdentifyDataUtil::parseIdentifyData-bsType(7),AttrType is not OID_id_VID", untouched},
      {"an element that is no SEQUENCE", rectest::seq(utf8 + rectest::seq("0500")), 5,
       "PIdentifyDataUtil::parseIdentifyData-attrTypeAndValue(5),", untouched},
      {"no IdentifyData", "0c0141", 1, "PIdentifyDataUtil::parseIdentifyData-identifyData(1),", untouched},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ByteString readName("untouched"), readVid("untouched");
    EXPECT_EQ(util.parseIdentifyData(FromHex(row.der), readName, readVid), row.code);
    if (row.code == 0) {
      EXPECT_EQ(rectest::text(readName), testing_support::Cp949(row.name));
    } else {
      EXPECT_EQ(Trace(util).find(row.name), 0u) << Trace(util);
      // A refused parse leaves the name unchanged; vid is checked for that on the next line.
      EXPECT_EQ(readName, ByteString("untouched"));
    }
    EXPECT_EQ(Hex(readVid), row.vid);
  }
}

// The WVID against hashlib, the 300-octet IDN's length written as 44, and
// the checker's codes.
TEST(Wvid, MakerMatchesHashlibAndCheckerRefusesByCode) {
  // 300 octets do not fit one length octet. The oracle writes len & 0xff, which is 300 - 256 = 44,
  // and the maker must match it.
  const std::string longIdn(300, '7');
  for (const std::string& idn : {std::string(kIdn), longIdn}) {
    SCOPED_TRACE(idn.size());
    PIdentifyDataUtil util;
    ByteString wvid;
    // The third argument is the hash code. 0 is accepted, while 1 is refused with code 4.
    ASSERT_EQ(util.makeWVID(FromHex(kR20), idn.c_str(), 0, wvid), 0) << Trace(util);
    EXPECT_EQ(Hex(wvid), OracleWvid(idn, kR20));
    EXPECT_EQ(util.verifyWVID(idn.c_str(), FromHex(kR20), wvid), 0) << Trace(util);
  }
  // An empty IDN is checked (only the maker refuses it).
  PIdentifyDataUtil util;
  // The checker accepts an empty IDN, unlike makeWVID, which refuses it with code 1.
  EXPECT_EQ(util.verifyWVID("", FromHex(kR20), FromHex(OracleWvid("", kR20))), 0) << Trace(util);

  const ByteString r20 = FromHex(kR20);
  const std::string good = OracleWvid(kIdn, kR20);
  auto make = [](const ByteString& r, const ByteString& idn, int code) {
    return On<PIdentifyDataUtil>([=](PIdentifyDataUtil& u, ByteString& out) { return u.makeWVID(r, idn, code, out); });
  };
  auto verify = [](const ByteString& idn, const ByteString& r, const std::string& wvidHex) {
    return On<PIdentifyDataUtil>(
        [=](PIdentifyDataUtil& u, ByteString&) { return u.verifyWVID(idn, r, FromHex(wvidHex)); });
  };
  // A good WVID is 00 14 plus a 20-octet digest, 22 octets. Dropping one digest octet gives code
  // 3, an extra octet gives 4, and one octet alone gives 2. Replacing the leading 00 with 01 is
  // refused with code 7 as hash code 1.
  const Refusal rows[] = {
      {"make: empty IDN", make(r20, "", 0), 1, "PIdentifyDataUtil::makeWVID-bsRandomNum(1),The IDN's value is empty."},
      {"make: R of 21 octets", make(r20 + ByteString("\x01", 1), kIdn, 0), 2,
       "PIdentifyDataUtil::makeWVID-bsRandomNum(2),Random number's length is not 20 Bytes."},
      {"make: hash code 1", make(r20, kIdn, 1), 4,
       "PIdentifyDataUtil::makeWVID-nHashAlg(4),nHashAlg(1) is unknown hash algorithm."},
      {"empty", verify(kIdn, r20, ""), 1, "PIdentifyDataUtil::verifyWVID-nRemainLen(1),The VID data is empty."},
      {"one octet", verify(kIdn, r20, "00"), 2, "PIdentifyDataUtil::verifyWVID-nRemainLen(2),The VID data format error."},
      {"19 digest octets", verify(kIdn, r20, good.substr(0, good.size() - 2)), 3,
       "PIdentifyDataUtil::verifyWVID-nRemainLen(3),The VID data format error."},
      {"23 octets", verify(kIdn, r20, good + "00"), 4, "PIdentifyDataUtil::verifyWVID-nRemainLen(4),The VID data error."},
      {"R of 19 octets", verify(kIdn, r20.subString(0, 19), good), 5,
       "PIdentifyDataUtil::verifyWVID-bsRandomNum(5),Random number's length is not 20 Bytes."},
      {"hash code 1", verify(kIdn, r20, "01" + good.substr(2)), 7,
       "PIdentifyDataUtil::verifyWVID-nHashAlg(7),nHashAlg(1) is unknown hash algorithm."},
      {"another IDN", verify("8001011234568", r20, good), 8, "PIdentifyDataUtil::verifyWVID-bsVID(8),VID is different."},
  };
  // As with the VID refusals, the IDN and R are passed alongside the rows.
  ExpectRefusals(rows, {kIdn, kR20});
}

}  // namespace
