// The CMP server state: every failure setter against the bit RFC 4210 gives
// it (pyasn1's PKIFailureInfo names the bit of the BIT STRING our packing
// writes), the status setters and their reset, the key-management pair
// (read back by openssl), the old signing certificate's key (beside
// openssl's), the protection algorithm copy and the other-certificate
// lists.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ByteStringTestSupport.h"
#include "PCMPSvrCodeBase.h"
#include "RAlgorithmIdentifier.h"
#include "RPKIStatusInfo.h"
#include "RecordTestUtil.h"
#include "TestSupport.h"

namespace {

using bytestring_tests::BS;
using rectest::chain;
using rectest::hex;
using rectest::text;
using testing_support::ShellQuote;

// Writes the whole of `der`, taking its length from getLength, so openssl reads exactly the bytes
// the record holds and nothing after them.
void writeDer(const std::string& path, const ByteString& der) {
  testing_support::WriteFile(path, der.getBytes(), static_cast<size_t>(der.getLength()));
}

// The DER openssl makes of `command`'s output file.
ByteString opensslDer(const std::string& command, const std::string& out) {
  // The command's stderr is thrown away, and what comes back is whatever the command left in
  // `out`, read as a ByteString.
  testing_support::Shell(command + " 2>/dev/null");
  return BS(testing_support::ReadFile(out));
}

// Pairs one failure setter, called through a member-function pointer, with the single bit it must
// leave in getFailInfo.
struct FailureCase {
  const char* name;  // the RFC 4210 name of the bit
  void (PCMPSvrCodeBase::*setter)();
  // The mask is 1 << (31 - n) for BIT STRING position n, so position 0 (badAlg) is 0x80000000; the
  // table skips the positions that have no setter, such as 0x00200000 through 0x00040000.
  unsigned mask;
};

const FailureCase kFailures[] = {
    {"badAlg", &PCMPSvrCodeBase::setFailInfoBadAlg, 0x80000000u},
    {"badMessageCheck", &PCMPSvrCodeBase::setFailInfoBadMessageCheck, 0x40000000u},
    {"badRequest", &PCMPSvrCodeBase::setFailInfoBadRequest, 0x20000000u},
    {"badTime", &PCMPSvrCodeBase::setFailInfoBadTime, 0x10000000u},
    {"badCertId", &PCMPSvrCodeBase::setFailInfoBadCertId, 0x08000000u},
    {"badDataFormat", &PCMPSvrCodeBase::setFailInfoBadDataFormat, 0x04000000u},
    {"wrongAuthority", &PCMPSvrCodeBase::setFailInfoWrongAuthority, 0x02000000u},
    {"incorrectData", &PCMPSvrCodeBase::setFailInfoIncorrectData, 0x01000000u},
    {"missingTimeStamp", &PCMPSvrCodeBase::setFailInfoMissingTimeStamp, 0x00800000u},
    {"badPOP", &PCMPSvrCodeBase::setFailInfoBadPOP, 0x00400000u},
    {"timeNotAvailable", &PCMPSvrCodeBase::setFailInfoTimeNotAvailable, 0x00020000u},
    {"unacceptedPolicy", &PCMPSvrCodeBase::setFailInfoUnacceptedPolicy, 0x00010000u},
    {"unacceptedExtension", &PCMPSvrCodeBase::setFailInfoUnacceptedExtension, 0x00008000u},
    {"addInfoNotAvailable", &PCMPSvrCodeBase::setFailInfoAddInfoNotAvailable, 0x00004000u},
    {"badSenderNonce", &PCMPSvrCodeBase::setFailInfoBadSenderNonce, 0x00002000u},
    {"badCertTemplate", &PCMPSvrCodeBase::setFailInfoBadCertTemplate, 0x00001000u},
    {"signerNotTrusted", &PCMPSvrCodeBase::setFailInfoSignerNotTrusted, 0x00000800u},
    {"transactionIdInUse", &PCMPSvrCodeBase::setFailInfoTransactionIdInUse, 0x00000400u},
    {"unsupportedVersion", &PCMPSvrCodeBase::setFailInfoUnsupportedVersion, 0x00000200u},
    {"systemUnavail", &PCMPSvrCodeBase::setFailInfoSystemUnavail, 0x00000080u},
    {"systemFailure", &PCMPSvrCodeBase::setFailInfoSystemFailure, 0x00000040u},
    {"duplicateCertReq", &PCMPSvrCodeBase::setFailInfoDuplicateCertReq, 0x00000020u},
};

// pyasn1's RFC 4210 module reads each PKIStatusInfo and prints its status
// and the names of the failInfo bits set, one line per value.
std::string bitNamesByOracle(const std::vector<ByteString>& statusInfos) {
  // The script decodes each hex argument as a PKIStatusInfo and asserts that no bytes trail it. It
  // maps each set bit position to its name from namedValues, printing the bare number for a
  // position with no name.
  std::string script =
      "from pyasn1.codec.der import decoder\n"
      "from pyasn1_modules import rfc4210\n"
      "import sys\n"
      "for h in sys.argv[1:]:\n"
      "    v, rest = decoder.decode(bytes.fromhex(h), asn1Spec=rfc4210.PKIStatusInfo())\n"
      "    assert not rest\n"
      "    bits = list(v['failInfo'])\n"
      "    names = dict((int(b), n) for n, b in rfc4210.PKIFailureInfo.namedValues.items())\n"
      "    print(int(v['status']), ','.join(names.get(i, str(i)) for i, b in enumerate(bits) if b))\n";
  std::string args;
  // Each DER value becomes its own argv entry as hex, so one Python run checks every case in table
  // order.
  for (ByteString der : statusInfos) args += " " + hex(der);
  const std::string file = testing_support::ScratchDir("cmp-oracle") + "/failinfo.py";
  testing_support::WriteFile(file, script);
  return testing_support::Shell(testing_support::OraclePython() + " " + ShellQuote(file) + args);
}

TEST(CMPServerState, FailureSettersSetTheirRfcBitOnly) {
  // Each setter alone, written out as a PKIStatusInfo by the record's
  // packing, must read back in pyasn1 as the one bit RFC 4210 names.
  std::vector<ByteString> infos;
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    // A fresh state for every case, since the setters OR their bits together (see the next test)
    // and bits from earlier cases would otherwise pile up.
    PCMPSvrCodeBase state;
    // Rejection gives status 2, which the oracle must print back for every line below.
    state.setPKIStatusRejection();
    (state.*c.setter)();
    EXPECT_EQ(static_cast<unsigned>(state.getFailInfo()), c.mask);
    RPKIStatusInfo info;
    // The record's setters return 0 on success; the packed DER is what pyasn1 reads, so both the
    // status number and the bit layout are checked end to end.
    ASSERT_EQ(info.setPKIStatus(state.getPKIStatus()), 0);
    ASSERT_EQ(info.setPKIFailureInfo(state.getFailInfo()), 0);
    infos.push_back(info.toASN1Object());
  }
  // Output lines come in the order of kFailures, so the second loop walks the table again to match
  // them up.
  std::istringstream lines(bitNamesByOracle(infos));
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    std::string status, bits;
    // Reads two whitespace-separated tokens per line; this holds only because each case sets
    // exactly one bit, since a line with no bit names would shift every later read by one token.
    ASSERT_TRUE(lines >> status >> bits);
    EXPECT_EQ(status, "2");
    EXPECT_EQ(bits, c.name);
  }
}

TEST(CMPServerState, SettersAccumulateAndResetClearsAll) {
  PCMPSvrCodeBase state;
  state.setFailInfoBadAlg();
  state.setFailInfoWrongAuthority();
  // 0x80000000 | 0x02000000: the second setter adds its bit and leaves the first in place.
  EXPECT_EQ(static_cast<unsigned>(state.getFailInfo()), 0x82000000u);
  state.setFailInfoBadAlg();  // a second time changes nothing
  EXPECT_EQ(static_cast<unsigned>(state.getFailInfo()), 0x82000000u);

  struct StatusCase {
    void (PCMPSvrCodeBase::*setter)();
    int status;
  } const statuses[] = {
      {&PCMPSvrCodeBase::setPKIStatusGrantedWithMods, 1}, {&PCMPSvrCodeBase::setPKIStatusRejection, 2},
      {&PCMPSvrCodeBase::setPKIStatusWaiting, 3},         {&PCMPSvrCodeBase::setPKIStatusRevocationWarning, 4},
      {&PCMPSvrCodeBase::setPKIStatusRevocationNotification, 5},
      {&PCMPSvrCodeBase::setPKIStatusKeyUpdateWarning, 6}, {&PCMPSvrCodeBase::setPKIStatusAccepted, 0},
  };
  // All setters run on the same state and each replaces the status rather than combining with it,
  // so Accepted, placed last, leaves the status at 0.
  for (const StatusCase& c : statuses) {
    (state.*c.setter)();
    EXPECT_EQ(state.getPKIStatus(), c.status);
  }
  state.setPKIStatusWaiting();
  state.setFreeText("try later");
  EXPECT_EQ(text(state.getFreeText()), "try later");
  // The reset must clear the failure bits still set from above (0x82000000), the status and the
  // free text together.
  state.resetPKIStatusInfo();
  EXPECT_EQ(state.getPKIStatus(), 0);
  EXPECT_EQ(state.getFailInfo(), 0);
  EXPECT_EQ(state.getFreeText().getLength(), 0);
}

TEST(CMPServerState, KeyManagementPairsReadByOpenssl) {
  const std::string dir = testing_support::ScratchDir("cmp-km");
  struct Case {
    const char* name;
    int algorithm;
    int code;
    const char* trace;  // the trace without its file and line
  } const cases[] = {
      {"RSA-1024", 2, 0, ""},
      {"ECDSA sect163k1", 19, 0, ""},
      {"KCDSA without PQG", 13, 1,
       "PCMPSvrCodeBase::generateKmKeyPair-genKeyPair(1),PGenKeyPair::genKeyPair-"},
      {"unknown number", 99, 1, "PCMPSvrCodeBase::generateKmKeyPair-genKeyPair(1),PGenKeyPair::genKeyPair-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PCMPSvrCodeBase state;
    // The valid cases return 0 and the failing ones return 1, and the error chain records where
    // the failure came from.
    ASSERT_EQ(state.generateKmKeyPair(c.algorithm), c.code);
    if (c.code != 0) {
      const std::string trace = chain(state.getErrorMessage());
      // rfind at position 0 is a prefix test: the chain must begin with the server method and then
      // the key generator it called.
      EXPECT_EQ(trace.rfind(c.trace, 0), 0u) << trace;
      // The reason text may appear anywhere after the prefix, so it is searched for rather than
      // anchored.
      const std::string why = c.algorithm == 13 ? "This algorithm need a PQG value."
                                                : "nAlgo(99) is unknown algorithm.";
      EXPECT_NE(trace.find(why), std::string::npos) << trace;
      continue;
    }
    // openssl reads the private key and derives the very public key we hold.
    writeDer(dir + "/km.der", state.getKmPrivateKeyInfo());
    // A plain parse with -text; only the next command's output file is checked.
    testing_support::Shell("openssl pkey -inform DER -in " + ShellQuote(dir + "/km.der") + " -noout -text");
    // openssl derives the SubjectPublicKeyInfo from the private key alone, so a match proves the
    // stored halves belong together.
    const ByteString pub = opensslDer("openssl pkey -inform DER -in " + ShellQuote(dir + "/km.der") +
                                          " -pubout -outform DER -out " + ShellQuote(dir + "/pub.der"),
                                      dir + "/pub.der");
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(hex(state.getKmPublicKeyInfo()), hex(pub));
    // A second pair replaces the first.
    const std::string first = hex(state.getKmPrivateKeyInfo());
    // Generating again on the same state must succeed, and the new private key differs from the
    // one kept in `first`.
    ASSERT_EQ(state.generateKmKeyPair(c.algorithm), 0);
    EXPECT_NE(hex(state.getKmPrivateKeyInfo()), first);
  }
  PCMPSvrCodeBase state;
  // The pair is stored as given, not parsed: plain words come back unchanged.
  state.setKmKeyPair("private", "public");
  EXPECT_EQ(text(state.getKmPrivateKeyInfo()), "private");
  EXPECT_EQ(text(state.getKmPublicKeyInfo()), "public");
}

TEST(CMPServerState, OldSigningCertificateKeyAsOpensslGivesIt) {
  const std::string dir = testing_support::ScratchDir("cmp-oldsign");
  const std::string q = ShellQuote(dir);
  // A self-signed P-256 certificate; -config /dev/null keeps any system openssl configuration out
  // of the result.
  const ByteString cert = opensslDer(
      "openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + q +
          "/k.pem -subj /CN=old -days 2 -config /dev/null -outform DER -out " + q + "/c.der",
      dir + "/c.der");
  // openssl prints the certificate's public key as PEM, and the second openssl turns it into a DER
  // SubjectPublicKeyInfo for a byte-for-byte comparison.
  const ByteString spki =
      opensslDer("openssl x509 -inform DER -in " + q + "/c.der -noout -pubkey | openssl pkey -pubin -outform DER -out " +
                     q + "/p.der",
                 dir + "/p.der");
  PCMPSvrCodeBase state;
  ASSERT_EQ(state.setOldSignCert(cert), 0) << chain(state.getErrorMessage());
  EXPECT_EQ(hex(state.getOldSignPubKeyInfo()), hex(spki));
  // Bytes that are not a certificate fail in the certificate parser, and its code 2 is passed up
  // in the chain after the server's own entry.
  EXPECT_EQ(state.setOldSignCert("not a certificate"), 2);
  EXPECT_EQ(chain(state.getErrorMessage()).rfind("PCMPSvrCodeBase::setOldSignCert-certUtil(2),PCertUtil2::", 0), 0u)
      << chain(state.getErrorMessage());
  EXPECT_EQ(state.getError(), 0);  // the kept code stays alone
}

TEST(CMPServerState, ProtectionAlgorithmIsACopy) {
  PCMPSvrCodeBase state;
  // No protection algorithm is held before the first set.
  EXPECT_EQ(state.getProtectionAlg(), nullptr);
  // PasswordBasedMac (RFC 4210) with a parameter SEQUENCE we only carry.
  RAlgorithmIdentifier pbm;
  ASSERT_EQ(pbm.setAlgorithm("1 2 840 113533 7 66 13", true), 0);
  ASSERT_EQ(pbm.setParameters(rectest::bs("3003020101")), 0);
  ASSERT_EQ(state.setProtectionAlg(pbm), 0) << chain(state.getErrorMessage());
  RAlgorithmIdentifier* held = state.getProtectionAlg();
  ASSERT_NE(held, nullptr);
  // The state holds its own object, not the caller's, so `pbm` may go out of scope afterwards.
  ASSERT_NE(held, &pbm);
  EXPECT_EQ(hex(held->toASN1Object()), hex(pbm.toASN1Object()));
  // A second identifier goes into the same record.
  RAlgorithmIdentifier sha1;
  ASSERT_EQ(sha1.setAlgorithm("1 3 14 3 2 26", true), 0);
  ASSERT_EQ(state.setProtectionAlg(sha1), 0);
  // The second set reuses the held object: the pointer stays the same and its contents change to
  // the new identifier.
  EXPECT_EQ(state.getProtectionAlg(), held);
  EXPECT_EQ(text(held->getAlgorithm()), "1 3 14 3 2 26");
  // An identifier under a context tag does not read back as a plain one:
  // 2, and the held one stays.
  RAlgorithmIdentifier tagged;
  ASSERT_EQ(tagged.setAlgorithm("1 2 840 113549 1 1 1", false), 0);
  // Gives the identifier an implicit context tag [0] (class byte 0x80).
  tagged.setImplicit(0, 0x80);
  EXPECT_EQ(state.setProtectionAlg(tagged), 2);
  EXPECT_EQ(chain(state.getErrorMessage()).rfind("PCMPSvrCodeBase::setProtectionAlg-m_pProtectionAlgOfPBM(2)", 0),
            0u);
  EXPECT_EQ(text(held->getAlgorithm()), "1 3 14 3 2 26");
}

TEST(CMPServerState, OtherCertificateLists) {
  PCMPSvrCodeBase state;
  EXPECT_EQ(state.getOtherCerts(), nullptr);
  // A count of 0 still allocates all three lists, each with one empty entry.
  ASSERT_EQ(state.setOtherCertCnt(0), 0);
  EXPECT_EQ(state.getOtherCertCnt(), 0);
  ASSERT_NE(state.getOtherPubKeyInfos(), nullptr);
  ASSERT_NE(state.getOtherCerts(), nullptr);
  ASSERT_NE(state.getOtherOldCertSerialNums(), nullptr);
  EXPECT_EQ(state.getOtherCerts()[0].getLength(), 0);

  ASSERT_EQ(state.setOtherCertCnt(3), 0);
  EXPECT_EQ(state.getOtherCertCnt(), 3);
  ByteString* lists[] = {state.getOtherPubKeyInfos(), state.getOtherCerts(), state.getOtherOldCertSerialNums()};
  for (ByteString* list : lists) {
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(list[i].getLength(), 0);  // n + 1 entries, all empty
  }
  // A marker that shows the failed call below neither reallocates nor clears the lists.
  lists[1][2] = "kept";
  // A negative count returns 4 and leaves the count, the array pointers and their contents as they
  // were.
  EXPECT_EQ(state.setOtherCertCnt(-1), 4);
  EXPECT_EQ(chain(state.getErrorMessage()), "PCMPSvrCodeBase::setOtherCertCnt-nCount(4),The count is negative.");
  EXPECT_EQ(state.getOtherCertCnt(), 3);
  EXPECT_EQ(state.getOtherCerts(), lists[1]);
  EXPECT_EQ(text(state.getOtherCerts()[2]), "kept");
}

TEST(CMPServerState, RolelessFieldsKeepWhatIsSet) {
  PCMPSvrCodeBase state;
  // All three flags start at 0.
  EXPECT_EQ(state.getFlagD(), 0);
  EXPECT_EQ(state.getFlagE(), 0);
  EXPECT_EQ(state.getFlagF(), 0);
  state.setFlagD(0x7f);
  // markFlagF sets F to 1; setting D leaves E untouched.
  state.markFlagF();
  EXPECT_EQ(state.getFlagD(), 0x7f);
  EXPECT_EQ(state.getFlagE(), 0);
  EXPECT_EQ(state.getFlagF(), 1);
  state.setBytes19And20("nineteen", "twenty");
  ByteString a, b;
  state.getBytes19And20(a, b);
  EXPECT_EQ(text(a), "nineteen");
  EXPECT_EQ(text(b), "twenty");
  // Setting bytes 19 and 20 leaves the other byte fields empty.
  EXPECT_EQ(state.getBytes1().getLength(), 0);
  EXPECT_EQ(state.getBytes15().getLength(), 0);
}

}  // namespace
