// Every row of every mapping between algorithm codes, identifiers and
// AlgorithmIdentifier values, through one table: what each call writes, or
// its code, label and text with the offending value. Identifiers are those
// of RFC 3279, 4055, 5758, 8017 (App. A), 8018 (App. B.2.3) and 4269; the
// identifiers made are also read back by openssl asn1parse.
#include "PAlgorithmUtil.h"
#include "RAlgorithmIdentifier.h"
#include "RecordTestUtil.h"
#include "WQAlgID.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::hex;
using rectest::text;

// Selects which PAlgorithmUtil method a row drives. The field comments say how the row's a, b and
// s become that method's arguments.
enum class Op {
  kCode2Oid,      // a = AlgID, b = mode
  kOid2Code,      // s = identifier, a = RC2 version, b = 1 for no mode pointer
  kSign,          // s = key algorithm, a = hash
  kDigestEnc,     // s = key algorithm, a = hash
  kHashOfSign,    // s = signature algorithm
  kSymmetric,     // a = AlgID, b = mode, s = IV in hex
  kAlgorithmId,   // a = hash
  kDigestAlg,     // s = identifier
  kParseHash,     // s = identifier
};

// The method name serves as the label in each row's scoped trace and as the trace head that
// failure rows are checked against. The default branch covers kParseHash.
const char* methodOf(Op op) {
  switch (op) {
    case Op::kCode2Oid: return "code2oid";
    case Op::kOid2Code: return "oid2code";
    case Op::kSign: return "makeSignAlgID";
    case Op::kDigestEnc: return "makeDigestEncAlgID";
    case Op::kHashOfSign: return "getHashAlgFromSignAlg";
    case Op::kSymmetric: return "makeSymmetricAlgID";
    case Op::kAlgorithmId: return "makeAlgorithmID";
    case Op::kDigestAlg: return "makeDigestAlgID";
    default: return "parseHashAlgID";
  }
}

// An identifier record as "text|parameters in hex" ("-" when absent).
std::string written(RAlgorithmIdentifier& id) {
  const std::string oid = text(id.getAlgorithm());
  // A non-zero bit mask marks the optional parameters as present. "1 3 14 3 2 26|-" is an
  // identifier without parameters, while "...|0500" carries a DER NULL.
  return oid + "|" + (id.getBitMask() != 0 ? hex(id.getParameters()) : "-");
}

// Builds a record that holds only the row's identifier text, for the two readers that take a
// record as input.
RAlgorithmIdentifier identifier(const char* oid) {
  RAlgorithmIdentifier id;
  id.setAlgorithm(oid, true);
  return id;
}

// One call's return code with what it wrote, or on failure the chained error trace.
struct Outcome {
  int code;
  std::string result;  // what was written; on failure the trace without "[file:line]"
};

// Uses a fresh PAlgorithmUtil per row, so no error state from an earlier row carries into this
// one.
Outcome call(Op op, int a, int b, const char* s) {
  PAlgorithmUtil util;
  int code = 0;
  std::string result;
  switch (op) {
    case Op::kCode2Oid: {
      // Seeded with text so that only a successful call replaces it; the separate failure test
      // checks that the seed survives a refusal.
      ByteString oid("unchanged");
      code = util.code2oid(a, oid, b);
      result = text(oid);
      break;
    }
    case Op::kOid2Code: {
      // Both start at -1, so "-1" in a result means the call never wrote that output. The SHA-1
      // row gives "1011 -1" because hash identifiers leave the mode alone.
      int alg = -1, mode = -1;
      // When b is 1 the mode pointer is null: hash identifiers still succeed, while ciphers fail
      // with their "pMode is NULL" code.
      code = util.oid2code(s, &alg, b == 1 ? nullptr : &mode, a);
      result = std::to_string(alg) + " " + std::to_string(mode);
      break;
    }
    case Op::kSign:
    case Op::kDigestEnc:
    case Op::kSymmetric:
    case Op::kAlgorithmId:
    case Op::kDigestAlg: {
      RAlgorithmIdentifier id;
      // Only the branch matching op runs; each builder writes into the same empty record.
      if (op == Op::kSign) code = util.makeSignAlgID(ByteString(s), a, id);
      if (op == Op::kDigestEnc) code = util.makeDigestEncAlgID(ByteString(s), a, id);
      if (op == Op::kSymmetric) code = util.makeSymmetricAlgID(a, b, bs(s), id);
      if (op == Op::kAlgorithmId) code = util.makeAlgorithmID(a, id);
      if (op == Op::kDigestAlg) code = util.makeDigestAlgID(ByteString(s), id);
      // The record is rendered only on success; success rows spell exactly this "oid|hex" form.
      if (code == 0) result = written(id);
      // A failure writes nothing into the record.
      if (code != 0) {
        EXPECT_EQ(id.getBitMask(), 0) << "parameters written on failure";
        // Called for its side effect: reading the algorithm of a record that was never written
        // sets the record's error, which the next check requires. An algorithm written on failure
        // would leave the error at 0.
        id.getAlgorithm();
        EXPECT_NE(id.getError(), 0) << "algorithm written on failure";
      }
      break;
    }
    case Op::kHashOfSign:
    case Op::kParseHash: {
      // An empty identifier gives a record whose algorithm does not read; those are the code-1
      // rows, whose trace nests the record's own getAlgorithm entry.
      RAlgorithmIdentifier id = identifier(s);
      int hash = -1;
      // Both readers take the record and write the hash code through the pointer.
      code = op == Op::kHashOfSign ? util.getHashAlgFromSignAlg(id, &hash) : util.parseHashAlgID(id, &hash);
      result = std::to_string(hash);
      break;
    }
  }
  // On failure, what was written is discarded and the flattened trace takes its place; failure
  // rows compare only its beginning.
  if (code != 0) result = chain(util.getErrorMessage());
  return {code, result};
}

// One expectation: the operation, its arguments, and the code and result the call must give.
struct Row {
  Op op;
  int a, b;
  const char* s;
  int code;
  std::string expected;  // the result; on failure "label(code),text" after "PAlgorithmUtil::method-"
};

// The key algorithm identifiers that the sign and digest-encryption rows pass as s; RSA-PSS rows
// expect parameters 3000, an empty SEQUENCE.
const char kRsa[] = "1 2 840 113549 1 1 1";
const char kPss[] = "1 2 840 113549 1 1 10";
const char kKcdsa[] = "1 2 410 200004 1 1";
const char kKcdsa1[] = "1 2 410 200004 1 21";
const char kEc[] = "1 2 840 10045 2 1";
// A DER NULL, the parameters the RSA signature rows and the MD2, MD4 and MD5 hash rows expect.
const char kNull[] = "0500";
// An 8-octet IV. In hex it is also the tail of the expected cipher parameters, after the OCTET
// STRING header 04 08.
const char kIv[] = "0001020304050607";
const char kMd5[] = "1 2 840 113549 2 5";

// Rows are grouped by method, and within a group the codes climb through the method's checks, one
// branch per row. For the RC2 parameters 30 0e 02 02 00 a0 04 08 plus the IV, version 160 (0xa0)
// needs a leading zero octet to stay a positive INTEGER, 120 (0x78) and 58 (0x3a) fit in one
// octet, and 256 takes 01 00. The oid2code rows with version 40 give 17 with a mode pointer but 16
// without one, so the pointer is checked first.
const Row kRows[] = {
    // code2oid: hashes in any mode, the ciphers by mode.
    {Op::kCode2Oid, ALGID_MD2, 0, "", 0, "1 2 840 113549 2 2"},
    {Op::kCode2Oid, ALGID_MD4, 5, "", 0, "1 2 840 113549 2 4"},
    {Op::kCode2Oid, ALGID_MD5, 3, "", 0, "1 2 840 113549 2 5"},
    {Op::kCode2Oid, ALGID_SHA1, 0, "", 0, "1 3 14 3 2 26"},
    {Op::kCode2Oid, ALGID_SHA256, 99, "", 0, "2 16 840 1 101 3 4 2 1"},
    {Op::kCode2Oid, ALGID_HAS160, 4, "", 0, "1 2 410 200004 1 2"},
    {Op::kCode2Oid, ALGID_DES, 3, "", 0, "1 3 14 3 2 6"},
    {Op::kCode2Oid, ALGID_DES, 4, "", 0, "1 3 14 3 2 7"},
    {Op::kCode2Oid, ALGID_DES, 6, "", 0, "1 3 14 3 2 8"},
    {Op::kCode2Oid, ALGID_DES, 5, "", 1, "nAlg(1),The encryption mode(5) dose not supported."},
    {Op::kCode2Oid, ALGID_SEED, 3, "", 0, "1 2 410 200004 1 3"},
    {Op::kCode2Oid, ALGID_SEED, 4, "", 0, "1 2 410 200004 1 4"},
    {Op::kCode2Oid, ALGID_SEED, 6, "", 0, "1 2 410 200004 1 5"},
    {Op::kCode2Oid, ALGID_SEED, 5, "", 2, "nAlg(2),The encryption mode(5) dose not supported."},
    {Op::kCode2Oid, ALGID_DES_EDE3, 4, "", 0, "1 2 840 113549 3 7"},
    {Op::kCode2Oid, ALGID_DES_EDE3, 3, "", 3, "nAlg(3),The encryption mode(3) dose not supported."},
    {Op::kCode2Oid, ALGID_DES_EDE3, 6, "", 3, "nAlg(3),The encryption mode(6) dose not supported."},
    {Op::kCode2Oid, ALGID_ARIA, 4, "", 0, "1 2 410 200004 5 100 2 1"},
    {Op::kCode2Oid, ALGID_ARIA128, 4, "", 0, "1 2 410 200004 5 100 2 1"},
    {Op::kCode2Oid, ALGID_ARIA, 3, "", 4, "nAlg(4),The encryption mode(3) dose not supported."},
    {Op::kCode2Oid, ALGID_RC2_40, 4, "", 0, "1 2 840 113549 3 2"},
    {Op::kCode2Oid, ALGID_RC2_64, 4, "", 0, "1 2 840 113549 3 2"},
    {Op::kCode2Oid, ALGID_RC2_128, 4, "", 0, "1 2 840 113549 3 2"},
    {Op::kCode2Oid, ALGID_RC2_256, 4, "", 0, "1 2 840 113549 3 2"},
    {Op::kCode2Oid, ALGID_RC2_128, 3, "", 5, "nAlg(5),The encryption mode(3) dose not supported."},
    {Op::kCode2Oid, ALGID_RC2_192, 4, "", 6, "nAlg(6),The Algorithm Code(3053) dose not supported."},
    {Op::kCode2Oid, ALGID_DES_EDE2, 4, "", 6, "nAlg(6),The Algorithm Code(3010) dose not supported."},
    {Op::kCode2Oid, ALGID_RC4, 4, "", 6, "nAlg(6),The Algorithm Code(3060) dose not supported."},
    // oid2code: hashes never need the mode pointer; ciphers do.
    {Op::kOid2Code, 0, 1, "1 3 14 3 2 26", 0, "1011 -1"},
    {Op::kOid2Code, 0, 0, "2 16 840 1 101 3 4 2 1", 0, "1012 -1"},
    {Op::kOid2Code, 0, 0, "1 2 840 113549 2 2", 0, "1000 -1"},
    {Op::kOid2Code, 0, 0, "1 2 840 113549 2 4", 0, "1001 -1"},
    {Op::kOid2Code, 0, 1, kMd5, 0, "1002 -1"},
    {Op::kOid2Code, 0, 0, "1 2 410 200004 1 2", 0, "1020 -1"},
    {Op::kOid2Code, 0, 0, "1 3 14 3 2 6", 0, "3000 3"},
    {Op::kOid2Code, 0, 1, "1 3 14 3 2 6", 8, "bsAlgOid(8),pMode is NULL."},
    {Op::kOid2Code, 0, 0, "1 3 14 3 2 7", 0, "3000 4"},
    {Op::kOid2Code, 0, 1, "1 3 14 3 2 7", 10, "bsAlgOid(10),pMode is NULL."},
    {Op::kOid2Code, 0, 0, "1 2 410 200004 1 3", 0, "3020 3"},
    {Op::kOid2Code, 0, 1, "1 2 410 200004 1 3", 12, "bsAlgOid(12),pMode is NULL."},
    {Op::kOid2Code, 0, 0, "1 2 410 200004 1 4", 0, "3020 4"},
    {Op::kOid2Code, 0, 1, "1 2 410 200004 1 4", 14, "bsAlgOid(14),pMode is NULL."},
    {Op::kOid2Code, 58, 0, "1 2 840 113549 3 2", 0, "3052 4"},
    {Op::kOid2Code, 120, 0, "1 2 840 113549 3 2", 0, "3051 4"},
    {Op::kOid2Code, 160, 0, "1 2 840 113549 3 2", 0, "3050 4"},
    {Op::kOid2Code, 256, 0, "1 2 840 113549 3 2", 0, "3054 4"},
    {Op::kOid2Code, 40, 0, "1 2 840 113549 3 2", 17, "nParamVer(17),nParamVer(40) is not supported."},
    {Op::kOid2Code, 40, 1, "1 2 840 113549 3 2", 16, "bsAlgOid(16),pMode is NULL."},
    {Op::kOid2Code, 0, 0, "1 2 840 113549 3 7", 0, "3011 4"},
    {Op::kOid2Code, 0, 1, "1 2 840 113549 3 7", 19, "bsAlgOid(19),pMode is NULL."},
    {Op::kOid2Code, 0, 0, "1 2 410 200004 5 100 2 1", 0, "3091 4"},
    {Op::kOid2Code, 0, 1, "1 2 410 200004 5 100 2 1", 25, "bsAlgOid(25),pMode is NULL."},
    {Op::kOid2Code, 0, 0, "1 3 14 3 2 8", 29, "nAlg(29),1 3 14 3 2 8 algorithm is not supported."},
    {Op::kOid2Code, 0, 0, "1 2 410 200004 1 5", 29, "nAlg(29),1 2 410 200004 1 5 algorithm is not supported."},
    {Op::kOid2Code, 0, 0, "1 3 14 3 2 26 ", 29, "nAlg(29),1 3 14 3 2 26  algorithm is not supported."},
    // makeSignAlgID.
    {Op::kSign, ALGID_MD2, 0, kRsa, 0, std::string("1 2 840 113549 1 1 2|") + kNull},
    {Op::kSign, ALGID_MD4, 0, kRsa, 0, std::string("1 2 840 113549 1 1 3|") + kNull},
    {Op::kSign, ALGID_MD5, 0, kRsa, 0, std::string("1 2 840 113549 1 1 4|") + kNull},
    {Op::kSign, ALGID_SHA1, 0, kRsa, 0, std::string("1 2 840 113549 1 1 5|") + kNull},
    {Op::kSign, ALGID_SHA256, 0, kRsa, 0, std::string("1 2 840 113549 1 1 11|") + kNull},
    {Op::kSign, ALGID_HAS160, 0, kRsa, 0, std::string("1 2 410 200004 1 20|") + kNull},
    {Op::kSign, ALGID_DES, 0, kRsa, 1, "nHashAlg(1),The Hash Algorithm(3000) is not supported."},
    {Op::kSign, ALGID_SHA1, 0, kPss, 0, "1 2 840 113549 1 1 10|3000"},
    {Op::kSign, ALGID_SHA256, 0, kPss, 3, "nHashAlg(3),The RSA PSS With Hash Algorithm(1012) dose not supported."},
    {Op::kSign, ALGID_SHA1, 0, kKcdsa, 0, "1 2 410 200004 1 9|-"},
    {Op::kSign, ALGID_HAS160, 0, kKcdsa, 0, "1 2 410 200004 1 8|-"},
    {Op::kSign, ALGID_MD5, 0, kKcdsa, 5, "nHashAlg(5),The Hash Algorithm(1002) is not support."},
    {Op::kSign, ALGID_SHA1, 0, kKcdsa1, 0, "1 2 410 200004 1 23|-"},
    {Op::kSign, ALGID_HAS160, 0, kKcdsa1, 0, "1 2 410 200004 1 22|-"},
    {Op::kSign, ALGID_SHA256, 0, kKcdsa1, 7, "nHashAlg(7),The Hash Algorithm(1012) is not support."},
    {Op::kSign, ALGID_SHA1, 0, kEc, 0, "1 2 840 10045 4 1|-"},
    {Op::kSign, ALGID_SHA256, 0, kEc, 0, "1 2 840 10045 4 3 2|-"},
    {Op::kSign, ALGID_HAS160, 0, kEc, 11, "nHashAlg(11),The Hash Algorithm(1020) dose not support."},
    {Op::kSign, ALGID_SHA1, 0, "1 2 840 10040 4 1", 17,
     "bsAlg(17),ASymmetric Algorithm(1 2 840 10040 4 1) dose not support."},
    // makeDigestEncAlgID: rsaEncryption itself for RSA, whatever the hash.
    {Op::kDigestEnc, ALGID_SHA256, 0, kRsa, 0, std::string(kRsa) + "|" + kNull},
    {Op::kDigestEnc, 4711, 0, kRsa, 0, std::string(kRsa) + "|" + kNull},
    {Op::kDigestEnc, ALGID_SHA1, 0, kPss, 0, "1 2 840 113549 1 1 10|3000"},
    {Op::kDigestEnc, ALGID_MD5, 0, kPss, 2, "nHashAlg(2),The RSA PSS With Hash Algorithm(1002) dose not supported."},
    {Op::kDigestEnc, ALGID_HAS160, 0, kKcdsa, 0, "1 2 410 200004 1 8|-"},
    {Op::kDigestEnc, ALGID_SHA256, 0, kKcdsa, 4, "nHashAlg(4),The Hash Algorithm(1012) dose not support."},
    {Op::kDigestEnc, ALGID_SHA1, 0, kKcdsa1, 0, "1 2 410 200004 1 23|-"},
    {Op::kDigestEnc, ALGID_MD2, 0, kKcdsa1, 6, "nHashAlg(6),The Hash Algorithm(1000) dose not support."},
    {Op::kDigestEnc, ALGID_SHA256, 0, kEc, 0, "1 2 840 10045 4 3 2|-"},
    {Op::kDigestEnc, ALGID_MD5, 0, kEc, 10, "nHashAlg(10),The Hash Algorithm(1002) dose not support."},
    {Op::kDigestEnc, ALGID_SHA1, 0, "", 16, "bsAlg(16),ASymmetric Algorithm() dose not support."},
    // getHashAlgFromSignAlg.
    {Op::kHashOfSign, 0, 0, "1 2 840 113549 1 1 5", 0, "1011"},
    {Op::kHashOfSign, 0, 0, "1 2 840 10045 4 1", 0, "1011"},
    {Op::kHashOfSign, 0, 0, "1 2 410 200004 1 9", 0, "1011"},
    {Op::kHashOfSign, 0, 0, "1 2 410 200004 1 23", 0, "1011"},
    {Op::kHashOfSign, 0, 0, "1 2 840 10040 4 3", 0, "1011"},
    {Op::kHashOfSign, 0, 0, "1 2 840 113549 1 1 4", 0, "1002"},
    {Op::kHashOfSign, 0, 0, "1 2 840 113549 1 1 3", 0, "1001"},
    {Op::kHashOfSign, 0, 0, "1 2 840 113549 1 1 2", 0, "1000"},
    {Op::kHashOfSign, 0, 0, "1 2 410 200004 1 8", 0, "1020"},
    {Op::kHashOfSign, 0, 0, "1 2 410 200004 1 22", 0, "1020"},
    {Op::kHashOfSign, 0, 0, "1 2 410 200004 1 100 4 1", 0, "1020"},
    {Op::kHashOfSign, 0, 0, "1 2 410 200004 1 20", 0, "1020"},
    {Op::kHashOfSign, 0, 0, "1 2 840 113549 1 1 11", 0, "1012"},
    {Op::kHashOfSign, 0, 0, "1 2 840 10045 4 3 2", 0, "1012"},
    {Op::kHashOfSign, 0, 0, kPss, 2, "bsSignature(2),The 1 2 840 113549 1 1 10 signature algorithm is not supported."},
    {Op::kHashOfSign, 0, 0, "", 1, "pSignAlgID(1),RAlgorithmIdentifier::getAlgorithm-m_algorithm(1),"},
    // makeSymmetricAlgID.
    {Op::kSymmetric, ALGID_DES, 3, "", 0, "1 3 14 3 2 6|0400"},
    {Op::kSymmetric, ALGID_DES, 4, kIv, 0, std::string("1 3 14 3 2 7|0408") + kIv},
    {Op::kSymmetric, ALGID_DES, 6, kIv, 0, std::string("1 3 14 3 2 8|0408") + kIv},
    {Op::kSymmetric, ALGID_DES, 5, kIv, 1, "pAlgOID(1),The nMode(5) is not supported."},
    {Op::kSymmetric, ALGID_SEED, 3, "", 0, "1 2 410 200004 1 3|0400"},
    {Op::kSymmetric, ALGID_SEED, 4, "00112233445566778899aabbccddeeff", 0,
     "1 2 410 200004 1 4|041000112233445566778899aabbccddeeff"},
    {Op::kSymmetric, ALGID_SEED, 6, kIv, 0, std::string("1 2 410 200004 1 5|0408") + kIv},
    {Op::kSymmetric, ALGID_SEED, 5, kIv, 2, "pAlgOID(2),The nMode(5) is not supported."},
    {Op::kSymmetric, ALGID_DES_EDE3, 4, kIv, 0, std::string("1 2 840 113549 3 7|0408") + kIv},
    {Op::kSymmetric, ALGID_DES_EDE3, 3, kIv, 5, "pAlgOID(5),The nMode(3) is not supported."},
    {Op::kSymmetric, ALGID_ARIA, 4, kIv, 0, std::string("1 2 410 200004 5 100 2 1|0408") + kIv},
    {Op::kSymmetric, ALGID_ARIA128, 6, kIv, 6, "pAlgOID(6),The nMode(6) does not supported."},
    {Op::kSymmetric, ALGID_RC2_40, 4, kIv, 0, std::string("1 2 840 113549 3 2|300e020200a00408") + kIv},
    {Op::kSymmetric, ALGID_RC2_64, 4, kIv, 0, std::string("1 2 840 113549 3 2|300d0201780408") + kIv},
    {Op::kSymmetric, ALGID_RC2_128, 4, kIv, 0, std::string("1 2 840 113549 3 2|300d02013a0408") + kIv},
    {Op::kSymmetric, ALGID_RC2_256, 4, kIv, 0, std::string("1 2 840 113549 3 2|300e020201000408") + kIv},
    {Op::kSymmetric, ALGID_RC2_40, 4, "00112233445566778899aabbccddeeff", 3,
     "rc2CBCParameter(3),RRC2_CBC_Parameter::setIV-data(1),iv's length must be 8."},
    {Op::kSymmetric, ALGID_RC2_64, 6, kIv, 7, "pAlgOID(7),The nMode(6) is not supported."},
    {Op::kSymmetric, ALGID_RC2_192, 4, kIv, 8, "nAlg(8),nAlg (3053) is unknown algorithm code."},
    {Op::kSymmetric, ALGID_SHA1, 4, kIv, 8, "nAlg(8),nAlg (1011) is unknown algorithm code."},
    // makeAlgorithmID.
    {Op::kAlgorithmId, ALGID_SHA1, 0, "", 0, "1 3 14 3 2 26|-"},
    {Op::kAlgorithmId, ALGID_HAS160, 0, "", 0, "1 2 410 200004 1 2|-"},
    {Op::kAlgorithmId, ALGID_MD2, 0, "", 0, std::string("1 2 840 113549 2 2|") + kNull},
    {Op::kAlgorithmId, ALGID_MD4, 0, "", 0, std::string("1 2 840 113549 2 4|") + kNull},
    {Op::kAlgorithmId, ALGID_MD5, 0, "", 0, std::string("1 2 840 113549 2 5|") + kNull},
    {Op::kAlgorithmId, ALGID_SHA256, 0, "", 0, "2 16 840 1 101 3 4 2 1|-"},
    {Op::kAlgorithmId, ALGID_DES, 0, "", 8, "nAlg(8),nAlg (3000) is unknown algorithm code."},
    // makeDigestAlgID.
    {Op::kDigestAlg, 0, 0, "1 2 840 113549 2 2", 0, std::string("1 2 840 113549 2 2|") + kNull},
    {Op::kDigestAlg, 0, 0, kMd5, 0, std::string(kMd5) + "|" + kNull},
    {Op::kDigestAlg, 0, 0, "1 3 14 3 2 26", 0, "1 3 14 3 2 26|-"},
    {Op::kDigestAlg, 0, 0, "1 2 410 200004 1 2", 0, "1 2 410 200004 1 2|-"},
    {Op::kDigestAlg, 0, 0, "2 16 840 1 101 3 4 2 1", 0, "2 16 840 1 101 3 4 2 1|-"},
    {Op::kDigestAlg, 0, 0, "1 2 410 200004 1 25", 0, "1 2 410 200004 1 25|-"},
    {Op::kDigestAlg, 0, 0, "1 2 840 113549 2 4", 3, "bsAlg(3),Digest Algorithm(1 2 840 113549 2 4) dose not support."},
    // parseHashAlgID.
    {Op::kParseHash, 0, 0, "1 3 14 3 2 26", 0, "1011"},
    {Op::kParseHash, 0, 0, "2 16 840 1 101 3 4 2 1", 0, "1012"},
    {Op::kParseHash, 0, 0, "1 2 840 113549 2 2", 0, "1000"},
    {Op::kParseHash, 0, 0, "1 2 840 113549 2 4", 0, "1001"},
    {Op::kParseHash, 0, 0, kMd5, 0, "1002"},
    {Op::kParseHash, 0, 0, "1 2 410 200004 1 2", 0, "1020"},
    {Op::kParseHash, 0, 0, "1 2 410 200004 1 25", 2, "bsHashAlg(2),1 2 410 200004 1 25 is not supported hash algorithm."},
    {Op::kParseHash, 0, 0, "", 1, "pHashAlgID(1),RAlgorithmIdentifier::getAlgorithm-m_algorithm(1),"},
};

// Runs every row inside one test; SCOPED_TRACE labels any failing expectation with its row's
// method and arguments.
TEST(AlgorithmUtil, EveryMappingRow) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(std::string(methodOf(r.op)) + " " + std::to_string(r.a) + " " + std::to_string(r.b) + " '" + r.s +
                 "'");
    const Outcome got = call(r.op, r.a, r.b, r.s);
    // The code is compared for every row, whether the row expects success or failure.
    EXPECT_EQ(got.code, r.code);
    if (r.code == 0) {
      EXPECT_EQ(got.result, r.expected);
    } else {
      // The refused value is in the text; the trace names class, method and label.
      const std::string head = std::string("PAlgorithmUtil::") + methodOf(r.op) + "-";
      // Only a prefix is compared, because the trace may go on past the expected label and text.
      // In the RC2 row with a 16-octet IV, for example, the text is the nested
      // RRC2_CBC_Parameter::setIV entry.
      EXPECT_EQ(got.result.substr(0, head.size() + r.expected.size()), head + r.expected);
    }
  }
}

// A failed code2oid leaves the text it was given; a hash read back never
// touches the mode.
TEST(AlgorithmUtil, FailuresWriteNothing) {
  // A fresh object, so the error state checked at the end comes from these calls alone.
  PAlgorithmUtil util;
  ByteString oid("kept");
  // Refused with 1, the same code the DES rows in the table give for an unsupported mode.
  EXPECT_EQ(util.code2oid(ALGID_DES, oid, ENCMODE_CFB), 1);
  EXPECT_EQ(text(oid), "kept");
  // Preset to values no call produces, so any write would show.
  int alg = 7, mode = 9;
  // A hash identifier writes alg and leaves mode at its 9.
  EXPECT_EQ(util.oid2code("1 3 14 3 2 26", &alg, &mode, 0), 0);
  EXPECT_EQ(mode, 9);
  // RC2 version 41 is in no version table, so the call returns 17. alg still holds the SHA-1 code
  // from the call before, which shows the failure wrote no output.
  EXPECT_EQ(util.oid2code("1 2 840 113549 3 2", &alg, &mode, 41), 17);
  EXPECT_EQ(alg, ALGID_SHA1);
  EXPECT_EQ(mode, 9);
  EXPECT_EQ(util.getError(), 0);  // the code member stays untouched
}

// What the builders write is a DER AlgorithmIdentifier openssl reads as named.
TEST(AlgorithmUtil, OpensslReadsTheIdentifiersMade) {
  // One identifier to feed to openssl: a label, its DER as hex, and the text openssl must print
  // for it.
  struct Case {
    const char* what;
    std::string der;
    const char* shows;
  };
  PAlgorithmUtil util;
  RAlgorithmIdentifier sha256Rsa, pss, rc2, sha1;
  // ASSERT stops the test when a builder fails, because the DER of an empty record would be
  // checked otherwise.
  ASSERT_EQ(util.makeSignAlgID(ByteString(kRsa), ALGID_SHA256, sha256Rsa), 0);
  ASSERT_EQ(util.makeSignAlgID(ByteString(kPss), ALGID_SHA1, pss), 0);
  ASSERT_EQ(util.makeSymmetricAlgID(ALGID_RC2_128, ENCMODE_CBC, bs(kIv), rc2), 0);
  ASSERT_EQ(util.makeAlgorithmID(ALGID_SHA1, sha1), 0);
  // The exact DER of sha256WithRSAEncryption: a SEQUENCE of 13 octets holding a 9-octet OID and
  // the NULL 05 00.
  EXPECT_EQ(hex(sha256Rsa.toASN1Object()), "300d06092a864886f70d01010b0500");
  const Case cases[] = {
      {"sha256WithRSAEncryption", hex(sha256Rsa.toASN1Object()), ":sha256WithRSAEncryption"},
      {"RSASSA-PSS", hex(pss.toASN1Object()), ":rsassaPss"},
      {"RC2-CBC", hex(rc2.toASN1Object()), ":rc2-cbc"},
      {"SHA-1", hex(sha1.toASN1Object()), ":sha1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // bs turns the hex back into the octets written to the file.
    const ByteString der = bs(c.der);
    // Every case writes the same scratch file, overwriting the one before.
    const std::string file = testing_support::ScratchDir("algorithm-ids") + "/id.der";
    testing_support::WriteFile(file, der.getBytes(), static_cast<size_t>(der.getLength()));
    // Needs openssl on the PATH; the file name is shell-quoted because it goes into a command
    // line.
    const testing_support::CommandResult run =
        testing_support::RunCommand("openssl asn1parse -inform DER -in " + testing_support::ShellQuote(file));
    // A non-zero exit means openssl could not parse the DER.
    EXPECT_EQ(run.exit_code, 0);
    // asn1parse prints an object's short name after a colon, so the expected text includes that
    // colon; the full output is shown when it is missing.
    EXPECT_NE(run.output.find(c.shows), std::string::npos) << run.output;
  }
}

}  // namespace
