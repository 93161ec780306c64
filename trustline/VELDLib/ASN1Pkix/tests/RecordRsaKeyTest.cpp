// The PKCS#8, password-based encryption and RSA key records: every key file
// the openssl command line made for this suite is decoded, read through the
// getters, compared with what pyasn1 reads (record_oracle.py --keys) and
// encoded again byte for byte, down through the parameters it carries;
// malformed input gives each record's codes, labels and fixed texts; and
// the edge cases of the setters, the defaults and the key length.
#include "REncryptedPrivateKeyInfo.h"
#include "RPBEParameter.h"
#include "RPBES2_params.h"
#include "RPBKDF2_params.h"
#include "RPrivateKeyInfo.h"
#include "RRC2_CBC_Parameter.h"
#include "RRSAES_OAEP_params.h"
#include "RRSAPrivateKey.h"
#include "RRSAPublicKey.h"
#include "RRSASSA_PSS_params.h"
#include "OracleItems.h"
#include "RecordMalformedCase.h"
#include "RecordTestUtil.h"
#include "internal/KeyMaterial.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using rectest::bs;
using rectest::chain;
using rectest::element;
using rectest::hex;
using rectest::seq;
using rectest::text;

using KeyItem = rectest::OracleItem;
using rectest::blankOid;
using rectest::roundTrip;

// Loads the key fixtures from the oracle once, on the first call, and keeps them in a
// function-local static, so every test in this file reads the same list without running the oracle
// again.
const std::vector<KeyItem>& keyFixtures() {
  static const std::vector<KeyItem> items = rectest::oracleItems("--keys", "keys");
  return items;
}

// The RSA parameter facts under `prefix`: a member the oracle found absent
// has its bit clear; one it found has its bit set and the same value.
void expectPssOrOaep(const KeyItem& item, const std::string& prefix, RAlgorithmIdentifier& hash,
                     RAlgorithmIdentifier& mgf, unsigned char bits) {
  // The oracle writes "-" for a member it found absent. Bit 0x01 of `bits` stands for the hash and
  // bit 0x02 for the mask generation function, so each bit must be set exactly when the oracle has
  // a value.
  const std::string hashOid = item.fact(prefix + "hash");
  EXPECT_EQ((bits & 0x01) != 0, hashOid != "-");
  if (hashOid != "-") {
    EXPECT_EQ(text(hash.getAlgorithm()), blankOid(hashOid));
  }
  const std::string mgfOid = item.fact(prefix + "mgf");
  EXPECT_EQ((bits & 0x02) != 0, mgfOid != "-");
  if (mgfOid != "-") {
    EXPECT_EQ(text(mgf.getAlgorithm()), blankOid(mgfOid));
    // The mask generation function's parameters are themselves an AlgorithmIdentifier that names
    // its hash. They are decoded into a record of their own so that this inner OID can be compared
    // with the "mgfhash" fact.
    RAlgorithmIdentifier mgfHash(mgf.getParameters());
    EXPECT_EQ(text(mgfHash.getAlgorithm()), blankOid(item.fact(prefix + "mgfhash")));
  }
}

// The key's facts are under `prefix` (a key inside a PKCS#8 file).
void checkPrivateKey(const KeyItem& item, const std::string& prefix, const std::string& der) {
  // The getters are checked only after `roundTrip`, so a key that fails to decode or re-encode
  // byte for byte fails there first.
  RRSAPrivateKey key;
  roundTrip(key, der, item.name + " RSAPrivateKey");
  // Each name sits at the same index as its getter in `getters` below. The fact key is `prefix`
  // plus this name, for example "rsa" + "modulus" for a key inside a PKCS#8 file.
  static const char* const kNames[] = {"version", "modulus", "publicExponent", "privateExponent", "prime1",
                                       "prime2", "exponent1", "exponent2", "coefficient"};
  // An array of pointers to member getters lets one loop walk all nine INTEGER members in their
  // order in the SEQUENCE.
  ByteString& (RRSAPrivateKey::*const getters[])() = {
      &RRSAPrivateKey::getVersion,   &RRSAPrivateKey::getModulus,   &RRSAPrivateKey::getPublicExponent,
      &RRSAPrivateKey::getPrivateExponent, &RRSAPrivateKey::getPrime1, &RRSAPrivateKey::getPrime2,
      &RRSAPrivateKey::getExponent1, &RRSAPrivateKey::getExponent2, &RRSAPrivateKey::getCoefficient};
  // The error is checked after each getter, not once at the end, because a getter sets error 1
  // when the value it hands out is negative (see IntegerOctetsAndNegativeValues).
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(hex((key.*getters[i])()), item.fact(prefix + kNames[i])) << kNames[i];
    EXPECT_EQ(key.getError(), 0);
  }
  // Every key fixture is expected to use the public exponent 65537, so a mismatch here points at
  // the integer conversion rather than at the octets.
  EXPECT_EQ(key.getPublicExponentInt(), 65537);
  const std::vector<std::string> others = item.all(prefix + "other");
  // The otherPrimeInfos bit must be set exactly when the oracle listed at least one extra prime.
  // Each listed prime is given as "prime exponent coefficient" in hex.
  EXPECT_EQ(key.getBitMask(), others.empty() ? 0 : RRSAPrivateKey::kOtherPrimeInfos);
  ASSERT_EQ(key.getOtherPrimeInfos().getCount(), static_cast<int>(others.size()));
  for (size_t i = 0; i < others.size(); ++i) {
    ROtherPrimeInfo info;
    // Each element of the list is taken out as its encoding and decoded as its own record. That
    // checks both the element bytes and the ROtherPrimeInfo decoder.
    roundTrip(info, hex(key.getOtherPrimeInfos().get(static_cast<int>(i))), "other prime");
    EXPECT_EQ(hex(info.getPrime()) + " " + hex(info.getExponent()) + " " + hex(info.getCoefficient()),
              others[i]);
  }
}

// Checks a PKCS#8 item against the oracle: version, algorithm and its optional parameters, then
// the key octets. The key octets are decoded again as an RSA private key under the fact prefix
// "rsa".
void checkPkcs8(const KeyItem& item) {
  RPrivateKeyInfo info;
  roundTrip(info, item.der, item.name);
  EXPECT_EQ(std::to_string(info.getVersion()), item.fact("version"));
  EXPECT_EQ(text(info.getPrivateKeyAlgorithm().getAlgorithm()), blankOid(item.fact("alg")));
  const std::string params = item.fact("algparams");
  // The algorithm identifier's bitmask is non-zero exactly when it carries parameters, and the
  // oracle reports "-" when there are none.
  EXPECT_EQ(info.getPrivateKeyAlgorithm().getBitMask() != 0, params != "-");
  if (params != "-") {
    EXPECT_EQ(hex(info.getPrivateKeyAlgorithm().getParameters()), params);
  }
  EXPECT_EQ(hex(info.getPrivateKey()), item.fact("key"));
  // None of the fixtures carries attributes, so the record's bitmask must stay 0.
  EXPECT_EQ(info.getBitMask(), 0);
  checkPrivateKey(item, "rsa", hex(info.getPrivateKey()));
  // Only a fixture with a "psshash" fact has PSS parameters. In that case the algorithm parameters
  // read above are decoded again as RSASSA-PSS params.
  if (!item.has("psshash")) return;
  RRSASSA_PSS_params pss;
  roundTrip(pss, params, "PSS parameters");
  expectPssOrOaep(item, "pss", pss.getHashAlgorithm(), pss.getMaskGenAlgorithm(), pss.getBitMask());
  EXPECT_EQ(std::to_string(pss.getSaltLength()), item.fact("psssaltLength"));
  // No fixture writes a trailer field, so its bit must stay clear even though the other members
  // may be present.
  EXPECT_EQ(pss.getBitMask() & RRSASSA_PSS_params::kTrailerField, 0);
}

// Checks an encrypted PKCS#8 item. The encryption algorithm's parameters are decoded either as a
// PBEParameter or, when the oracle reports a "kdf", as PBES2 params down to PBKDF2 and, where
// present, RC2.
void checkEncrypted(const KeyItem& item) {
  REncryptedPrivateKeyInfo info;
  roundTrip(info, item.der, item.name);
  RAlgorithmIdentifier& alg = info.getEncryptionAlgorithm();
  EXPECT_EQ(text(alg.getAlgorithm()), blankOid(item.fact("alg")));
  EXPECT_EQ(hex(alg.getParameters()), item.fact("algparams"));
  EXPECT_EQ(hex(info.getEncryptedData()), item.fact("data"));
  // With no key derivation function in the facts, the parameters are the simpler salt-and-count
  // form, and the function returns after checking them.
  if (!item.has("kdf")) {
    RPBEParameter pbe;
    roundTrip(pbe, hex(alg.getParameters()), "PBEParameter");
    EXPECT_EQ(hex(pbe.getSalt()), item.fact("salt"));
    EXPECT_EQ(std::to_string(pbe.getIterationCount()), item.fact("iter"));
    return;
  }
  RPBES2_params pbes2;
  roundTrip(pbes2, hex(alg.getParameters()), "PBES2-params");
  EXPECT_EQ(text(pbes2.getKeyDerivationFunc().getAlgorithm()), blankOid(item.fact("kdf")));
  RPBKDF2_params kdf;
  // The PBKDF2 parameters sit inside the key derivation function's AlgorithmIdentifier, two levels
  // below the outer record.
  roundTrip(kdf, hex(pbes2.getKeyDerivationFunc().getParameters()), "PBKDF2-params");
  EXPECT_EQ(hex(kdf.getSpecified()), item.fact("salt"));
  EXPECT_EQ(std::to_string(kdf.getIterationCount()), item.fact("iter"));
  const std::string keyLength = item.fact("keylen");
  // keyLength is OPTIONAL: its bit and the oracle's "-" must agree before the value is compared.
  EXPECT_EQ((kdf.getBitMask() & RPBKDF2_params::kKeyLength) != 0, keyLength != "-");
  if (keyLength != "-") {
    EXPECT_EQ(std::to_string(kdf.getKeyLength()), keyLength);
  }
  // The prf the oracle reads, written or by default.
  EXPECT_EQ(text(kdf.getPRF().getAlgorithm()), blankOid(item.fact("prf")));
  // `scheme` is a reference into `pbes2`, so the RC2 check below reads the parameters held by the
  // decoded record itself.
  RAlgorithmIdentifier& scheme = pbes2.getEncryptionScheme();
  EXPECT_EQ(text(scheme.getAlgorithm()), blankOid(item.fact("enc")));
  // Only RC2 schemes have an "rc2version" fact. Their parameters must decode with the version bit
  // as the only bit set.
  if (item.has("rc2version")) {
    RRC2_CBC_Parameter rc2;
    roundTrip(rc2, hex(scheme.getParameters()), "RC2-CBC-Parameter");
    EXPECT_EQ(rc2.getBitMask(), RRC2_CBC_Parameter::kRC2ParameterVersion);
    EXPECT_EQ(std::to_string(rc2.getRC2ParameterVersion()), item.fact("rc2version"));
    EXPECT_EQ(hex(rc2.getIV()), item.fact("iv"));
  }
}

// Each fixture is sent to the checks for its kind, and the number of fixtures seen per kind is
// counted.
TEST(RecordRsaKey, EveryFixtureReadsAndRoundTrips) {
  std::map<std::string, int> kinds;
  for (const KeyItem& item : keyFixtures()) {
    SCOPED_TRACE(item.name);
    // Counting before the dispatch means a fixture of an unknown kind also appears in `kinds`, so
    // the map comparison at the end fails as well.
    ++kinds[item.kind];
    if (item.kind == "pkcs8") {
      checkPkcs8(item);
    } else if (item.kind == "epki") {
      checkEncrypted(item);
    } else if (item.kind == "rsapriv") {
      // A bare RSAPrivateKey file keeps its facts at the top level, hence the empty prefix.
      checkPrivateKey(item, "", item.der);
    } else if (item.kind == "rsapub") {
      RRSAPublicKey key;
      roundTrip(key, item.der, item.name);
      EXPECT_EQ(hex(key.getModulus()), item.fact("modulus"));
      EXPECT_EQ(hex(key.getPublicExponent()), item.fact("publicExponent"));
      // The key length is compared with the oracle's bit count; how it is derived is covered by
      // KeyLengthIsTheModulusBitLength.
      EXPECT_EQ(std::to_string(key.getKeyLength()), item.fact("bits"));
    } else if (item.kind == "oaep") {
      RRSAES_OAEP_params oaep;
      roundTrip(oaep, item.der, item.name);
      expectPssOrOaep(item, "", oaep.getHashAlgorithm(), oaep.getMaskGenAlgorithm(), oaep.getBitMask());
      // OAEP has a third optional member, pSourceAlgorithm. Only whether it is present is compared
      // here, using its own bit.
      EXPECT_EQ((oaep.getBitMask() & RRSAES_OAEP_params::kPSourceAlgorithm) != 0, item.fact("psource") != "-");
    } else {
      ADD_FAILURE() << "a fixture of no known kind";
    }
  }
  // Every kind the fixture script makes came through.
  const std::map<std::string, int> expected = {{"epki", 4}, {"oaep", 1}, {"pkcs8", 3}, {"rsapriv", 3}, {"rsapub", 2}};
  // Comparing the whole map checks both that no kind is missing and that the number of fixtures
  // per kind is exactly what the fixture script produces.
  EXPECT_EQ(kinds, expected);
}

// Malformed input: the failing site's code, label and fixed text, and the
// chain inwards.
using rectest::maker;
using rectest::MalformedCase;

// A DER INTEGER element of one content octet. It is used wherever a component only needs the wrong
// or the right tag.
const std::string kInt = "020101";
// An OCTET STRING of eight content octets, which also fits the eight octets an RC2 IV setter
// accepts.
const std::string kOctets = "04080102030405060708";
// An AlgorithmIdentifier SEQUENCE, used as a well-formed component wherever a record expects one.
const std::string kAlg = "300d06092a864886f70d0101010500";
const std::string kBool = "0101ff";

// Concatenates `n` copies of `kInt`, so `ints(9)` gives the nine INTEGER components of an
// RSAPrivateKey.
std::string ints(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kInt;
  return out;
}

// Each case is run by the shared helper with its input, expected code and expected message start.
// For a given record the codes grow with the position of the failing component, for example 5, 8,
// 11 and 13 across PrivateKeyInfo's version, algorithm, key and attributes.
TEST(RecordRsaKey, MalformedInputGivesTheSiteAndText) {
  const MalformedCase cases[] = {
      {"pki two components", maker<RPrivateKeyInfo>(), seq(kInt + kAlg), 2,
       "RPrivateKeyInfo::fromASN1Object-nCount(2),At least 3 components are required.", true},
      {"pki version", maker<RPrivateKeyInfo>(), seq(kOctets + kAlg + kOctets), 5,
       "RPrivateKeyInfo::fromASN1Object-asnSeq(5),version component is not ASN1_TAG_INTEGER.", true},
      {"pki algorithm", maker<RPrivateKeyInfo>(), seq(kInt + kInt + kOctets), 8,
       "RPrivateKeyInfo::fromASN1Object-asnSeq(8),privateKeyAlgorithm component is not ASN1_TAG_SEQUENCE.", true},
      {"pki key", maker<RPrivateKeyInfo>(), seq(kInt + kAlg + kInt), 11,
       "RPrivateKeyInfo::fromASN1Object-asnSeq(11),privateKey component is not ASN1_TAG_OCTETSTRING.", true},
      {"pki attributes", maker<RPrivateKeyInfo>(), seq(kInt + kAlg + kOctets + "800100"), 13,
       "RPrivateKeyInfo::fromASN1Object-m_attributes(13),RPKCS12Attributes::fromASN1Object-m_SEQ(1),", false},
      {"epki three", maker<REncryptedPrivateKeyInfo>(), seq(kAlg + kOctets + kOctets), 2,
       "REncryptedPrivateKeyInfo::fromASN1Object-nCount(2),The number of components is not 2.", true},
      {"epki algorithm", maker<REncryptedPrivateKeyInfo>(), seq(kOctets + kOctets), 5,
       "REncryptedPrivateKeyInfo::fromASN1Object-asnSeq(5),encryptionAlgorithm component is not "
       "ASN1_TAG_SEQUENCE.", true},
      {"epki data", maker<REncryptedPrivateKeyInfo>(), seq(kAlg + kInt), 8,
       "REncryptedPrivateKeyInfo::fromASN1Object-asnSeq(8),encryptedData component is not ASN1_TAG_OCTETSTRING.",
       true},
      {"pbe salt", maker<RPBEParameter>(), seq(kInt + kInt), 5,
       "RPBEParameter::fromASN1Object-asnSeq(5),salt component is not ASN1_TAG_OCTETSTRING.", true},
      {"pbe count", maker<RPBEParameter>(), seq(kOctets + kOctets), 8,
       "RPBEParameter::fromASN1Object-asnSeq(8),iterationCount component is not ASN1_TAG_INTEGER.", true},
      {"pbes2 kdf", maker<RPBES2_params>(), seq(kInt + kAlg), 5,
       "RPBES2_params::fromASN1Object-asnSeq(5),keyDerivationFunc component is not ASN1_TAG_SEQUENCE.", true},
      {"pbes2 scheme", maker<RPBES2_params>(), seq(kAlg + kInt), 8,
       "RPBES2_params::fromASN1Object-asnSeq(8),encryptionScheme component is not ASN1_TAG_SEQUENCE.", true},
      {"pbes2 kdf unreadable", maker<RPBES2_params>(), seq("3000" + kAlg), 4,
       "RPBES2_params::fromASN1Object-m_keyDerivationFunc(4),RAlgorithmIdentifier::fromASN1Object-nCount(2),"
       "At least 1 component is required.", true},
      {"pbkdf2 one", maker<RPBKDF2_params>(), seq(kOctets), 2,
       "RPBKDF2_params::fromASN1Object-nCount(2),At least 2 components are required.", true},
      {"pbkdf2 salt boolean", maker<RPBKDF2_params>(), seq(kBool + kInt), 7,
       "RPBKDF2_params::fromASN1Object-asnSeq(7),Any component does not choesen(salt component).", true},
      {"pbkdf2 count", maker<RPBKDF2_params>(), seq(kOctets + kOctets), 10,
       "RPBKDF2_params::fromASN1Object-asnSeq(10),iterationCount component is not ASN1_TAG_INTEGER.", true},
      {"pbkdf2 other source unreadable", maker<RPBKDF2_params>(), seq("3000" + kInt), 6,
       "RPBKDF2_params::fromASN1Object-m_otherSource(6),RAlgorithmIdentifier::fromASN1Object-nCount(2),", false},
      {"rc2 empty", maker<RRC2_CBC_Parameter>(), seq(""), 2,
       "RRC2_CBC_Parameter::fromASN1Object-nCount(2),At least 1 component is required.", true},
      {"rc2 version alone", maker<RRC2_CBC_Parameter>(), seq("02013a"), 7,
       "RRC2_CBC_Parameter::fromASN1Object-asnSeq(7),iv component is not ASN1_TAG_OCTETSTRING.", true},
      {"attribute type", maker<RAttribute>(), seq(kInt + "3100"), 5,
       "RAttribute::fromASN1Object-asnSeq(5),First component is not ASN1_TAG_OID.", true},
      {"attribute values a sequence", maker<RAttribute>(), seq("0603550403" "3000"), 7,
       "RAttribute::fromASN1Object-m_attrValues(7),", false},
      {"attribute three", maker<RAttribute>(), seq("0603550403" "3100" "3100"), 2,
       "RAttribute::fromASN1Object-nCount(2),The number of components is not 2.", true},
      {"attributes no list", maker<RPKCS12Attributes>(), kInt, 1, "RPKCS12Attributes::fromASN1Object-m_SEQ(1),", false},
      {"rsa eight", maker<RRSAPrivateKey>(), seq(ints(8)), 2,
       "RRSAPrivateKey::fromASN1Object-nCount(2),At least 9 components are required.", true},
      {"rsa tenth an integer", maker<RRSAPrivateKey>(), seq(ints(10)), 32,
       "RRSAPrivateKey::fromASN1Object-asnSeq(32),otherPrimeInfos component is not ASN1_TAG_SEQUENCE.", true},
      {"rsa public exponent", maker<RRSAPrivateKey>(), seq(ints(2) + kOctets + ints(6)), 11,
       "RRSAPrivateKey::fromASN1Object-asnSeq(11),publicExponent component is not ASN1_TAG_INTEGER.", true},
      {"rsa exponent2", maker<RRSAPrivateKey>(), seq(ints(7) + kOctets + kInt), 26,
       "RRSAPrivateKey::fromASN1Object-asnSeq(26),exponent2 component is not ASN1_TAG_INTEGER.", true},
      {"rsa other primes unreadable", maker<RRSAPrivateKey>(), seq(ints(9) + "30020d00"), 31,
       "RRSAPrivateKey::fromASN1Object-m_otherPrimeInfos(31),", false},
      {"other prime two", maker<ROtherPrimeInfo>(), seq(ints(2)), 2,
       "ROtherPrimeInfo::fromASN1Object-nCount(2),The number of components is not 3.", true},
      {"other prime coefficient", maker<ROtherPrimeInfo>(), seq(ints(2) + kOctets), 11,
       "ROtherPrimeInfo::fromASN1Object-asnSeq(11),coefficient component is not ASN1_TAG_INTEGER.", true},
      {"other primes no list", maker<ROtherPrimeInfos>(), kInt, 1, "ROtherPrimeInfos::fromASN1Object-m_SEQ(1),", false},
      {"public three", maker<RRSAPublicKey>(), seq(ints(3)), 2,
       "RRSAPublicKey::fromASN1Object-nCount(2),The number of components is not 2.", true},
      {"public modulus", maker<RRSAPublicKey>(), seq(kOctets + kInt), 5,
       "RRSAPublicKey::fromASN1Object-asnSeq(5),modulus component is not ASN1_TAG_INTEGER.", true},
      {"public exponent", maker<RRSAPublicKey>(), seq(kInt + kOctets), 8,
       "RRSAPublicKey::fromASN1Object-asnSeq(8),publicExponent component is not ASN1_TAG_INTEGER.", true},
      {"oaep no sequence", maker<RRSAES_OAEP_params>(), kInt, 1, "RRSAES_OAEP_params::fromASN1Object-asnSeq(1),",
       false},
      {"oaep hash unreadable", maker<RRSAES_OAEP_params>(), seq(element("a0", kInt)), 3,
       "RRSAES_OAEP_params::fromASN1Object-m_hashAlgorithm(3),RAlgorithmIdentifier::", false},
      {"oaep pSource unreadable", maker<RRSAES_OAEP_params>(), seq(element("a2", "3000")), 7,
       "RRSAES_OAEP_params::fromASN1Object-m_pSourceAlgorithm(7),RAlgorithmIdentifier::", false},
      {"pss mask unreadable", maker<RRSASSA_PSS_params>(), seq(element("a1", "3000")), 5,
       "RRSASSA_PSS_params::fromASN1Object-m_maskGenAlgorithm(5),RAlgorithmIdentifier::", false},
      {"pss salt length unreadable", maker<RRSASSA_PSS_params>(), seq(element("a2", kOctets)), 7,
       "RRSASSA_PSS_params::fromASN1Object-m_saltLength(7),", false},
      {"pss trailer unreadable", maker<RRSASSA_PSS_params>(), seq(element("a3", kOctets)), 9,
       "RRSASSA_PSS_params::fromASN1Object-m_trailerField(9),", false},
  };
  // Every case runs on a fresh record from its maker, so no case sees state left by an earlier
  // one.
  for (const MalformedCase& c : cases) rectest::runMalformed(c);
}

// Shapes: the bits found, what the getters give and what is written again,
// or the refusal of one with a component that no member takes.
struct Shape {
  // The name is shown through SCOPED_TRACE so a failure names its shape.
  const char* name;
  std::string input;
  // The bitmask expected after a successful decode; it is ignored when the shape is refused.
  unsigned char bits;
  std::string written;  // the re-encoding
  // With a non-zero code, `bits` and `written` are not checked; only the code and `refusal` are.
  int code = 0;         // not 0: the decode refuses the input so
  std::string refusal = "";
};

// Attributes are accepted only under the context tag [0]. Any other fourth component, tagged [1]
// or an INTEGER, is refused at the same site, code 14.
TEST(RecordRsaKey, PrivateKeyInfoAttributesOnlyUnderA0) {
  // The three required components of a PrivateKeyInfo; each shape appends what is being tested.
  const std::string head = kInt + kAlg + kOctets;
  const std::string attrs = seq("0603550403" + element("31", "0c0161"));
  const Shape shapes[] = {
      {"[0] attributes", seq(head + element("a0", attrs)), 0x01, seq(head + element("a0", attrs))},
      // A component no member takes is refused, never passed over.
      {"[1] in place of [0]", seq(head + element("a1", attrs)), 0x00, "", 14,
       "RPrivateKeyInfo::fromASN1Object-asnSeq(14),attributes component is not [0]."},
      {"an extra INTEGER", seq(head + kInt), 0x00, "", 14,
       "RPrivateKeyInfo::fromASN1Object-asnSeq(14),attributes component is not [0]."},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    // The constructor that takes an encoding decodes it at once, so its outcome is read from
    // getError instead of a return value.
    RPrivateKeyInfo info(bs(s.input));
    ASSERT_EQ(info.getError(), s.code) << chain(info.getErrorMessage());
    if (s.code != 0) {
      EXPECT_EQ(chain(info.getErrorMessage()), s.refusal);
      continue;
    }
    EXPECT_EQ(info.getBitMask(), s.bits);
    EXPECT_EQ(hex(info.toASN1Object()), s.written);
    // A single attribute was encoded, so the count follows the bit: 1 when it is set, 0 otherwise.
    EXPECT_EQ(info.getAttributes().getCount(), s.bits != 0 ? 1 : 0);
  }
}

// Versions 0 through 4 are accepted and outside values are refused with code 1. Starting each case
// at version 2 shows that a refused value leaves the previous version in place.
TEST(RecordRsaKey, PrivateKeyInfoVersionZeroToFour) {
  const struct {
    int version;
    int code;
  } cases[] = {{0, 0}, {4, 0}, {5, 1}, {-1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    RPrivateKeyInfo info;
    // Version 2 is set first so that a refusal can be told apart from the default 0.
    ASSERT_EQ(info.setVersion(2), 0);
    EXPECT_EQ(info.setVersion(c.version), c.code);
    EXPECT_EQ(info.getVersion(), c.code == 0 ? c.version : 2) << "a refused version leaves the old one";
    if (c.code != 0) {
      EXPECT_EQ(chain(info.getErrorMessage()), "RPrivateKeyInfo::setVersion-version(1),Data version is incorrect.");
    }
  }
  // A whole record built by its setters reads back as openssl's form does.
  RPrivateKeyInfo info;
  ASSERT_EQ(info.setVersion(0), 0);
  // The algorithm is built by decoding the same `kAlg` element, so the expected encoding can reuse
  // that constant unchanged.
  RAlgorithmIdentifier alg(bs(kAlg));
  RPKCS12Attributes attrs;
  attrs.add(bs(seq("0603550403" + element("31", "0c0161"))));
  ASSERT_EQ(info.setPrivateKeyAlgorithm(alg), 0);
  ASSERT_EQ(info.setPrivateKey(bs("0102")), 0);
  // Setting the attributes also sets the [0] member, so the encoding ends with an a0 element
  // holding the attribute SEQUENCE.
  ASSERT_EQ(info.setAttributes(attrs), 0);
  EXPECT_EQ(hex(info.toASN1Object()),
            seq("020100" + kAlg + "04020102" + element("a0", seq("0603550403" + element("31", "0c0161")))));
}

// The bits seen here are 0x01 for a specified salt, 0x02 for otherSource, 0x04 for keyLength and
// 0x08 for prf. For example 0x0D = 0x01 | 0x04 | 0x08 for salt, key length and prf.
TEST(RecordRsaKey, Pbkdf2SaltChoiceAndDefaultPrf) {
  const std::string salt = kOctets;
  // An INTEGER with the content octets 08 00, which is 2048 and matches the iteration count
  // checked below.
  const std::string count = "02020800";
  const std::string prf = "300c06082a864886f70d02090500";  // hmacWithSHA256
  const Shape shapes[] = {
      {"salt and count", seq(salt + count), 0x01, seq(salt + count)},
      {"with key length and prf", seq(salt + count + "020110" + prf), 0x0D, seq(salt + count + "020110" + prf)},
      {"with prf", seq(salt + count + prf), 0x09, seq(salt + count + prf)},
      {"other source", seq(kAlg + count), 0x02, seq(kAlg + count)},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    RPBKDF2_params p(bs(s.input));
    ASSERT_EQ(p.getError(), 0) << chain(p.getErrorMessage());
    EXPECT_EQ(p.getBitMask(), s.bits);
    EXPECT_EQ(hex(p.toASN1Object()), s.written);
    EXPECT_EQ(p.getIterationCount(), 2048);
    // When no prf was read, the getter still returns an algorithm: the decoder's default, which is
    // not written back out (`written` omits it).
    if ((s.bits & RPBKDF2_params::kPRF) == 0) {
      // The default the decoder filled in, not written.
      EXPECT_EQ(text(p.getPRF().getAlgorithm()), "1 2 840 113549 2 7");
      EXPECT_EQ(hex(p.getPRF().getParameters()), "0500");
    }
  }
  // A record with no salt choice cannot be encoded, even after the iteration count is set.
  RPBKDF2_params empty;
  EXPECT_EQ(empty.setIterationCount(1), 0);
  EXPECT_EQ(hex(empty.toASN1Object()), "");
  // Encoding sets error 3 and returns empty octets instead of writing a SEQUENCE without its
  // required first member.
  EXPECT_EQ(empty.getError(), 3);
  EXPECT_EQ(chain(empty.getErrorMessage()), "RPBKDF2_params::toASN1Object-m_ucBitMask(3),Any component does not chosen.");
  RAlgorithmIdentifier source(bs(kAlg));
  // Setting otherSource sets only its bit.
  ASSERT_EQ(empty.setOtherSource(source), 0);
  EXPECT_EQ(empty.getBitMask(), RPBKDF2_params::kOtherSource);
  // Setting a specified salt afterwards replaces the choice, so exactly one of the two bits is
  // left.
  empty.setSpecified(bs("0102"));
  EXPECT_EQ(empty.getBitMask(), RPBKDF2_params::kSpecified);
  empty.setKeyLength(16);
  // The result is salt 0102, count 1 and key length 16 (0x10) in that order. The keyLength bit was
  // not part of the comparisons above because they ran before this setter.
  EXPECT_EQ(hex(empty.toASN1Object()), seq("04020102" "020101" "020110"));
}

// The setter refuses an IV that is not 8 octets, but decoding keeps a 16-octet IV as it is. The
// check is only applied on the setter path.
TEST(RecordRsaKey, Rc2IvHeldToEightOctetsOnlyBySetter) {
  RRC2_CBC_Parameter p;
  // A 16-octet IV is refused with code 1.
  EXPECT_EQ(p.setIV(bs("00112233445566778899aabbccddeeff")), 1);
  EXPECT_EQ(chain(p.getErrorMessage()), "RRC2_CBC_Parameter::setIV-data(1),iv's length must be 8.");
  EXPECT_EQ(hex(p.getIV()), "") << "a refused IV is not stored";
  ASSERT_EQ(p.setIV(bs("0011223344556677")), 0);
  // 58 is 0x3a, which is where the "02013a" content comes from in the expected encoding.
  p.setRC2ParameterVersion(58);
  EXPECT_EQ(hex(p.toASN1Object()), seq("02013a" "04080011223344556677"));
  const std::string longIv = "041000112233445566778899aabbccddeeff";
  const Shape shapes[] = {
      {"sixteen octets", seq(longIv), 0x00, seq(longIv)},
      {"version and iv", seq("02013a" + kOctets), 0x01, seq("02013a" + kOctets)},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    // Decoding a 16-octet IV succeeds and re-encodes byte for byte, which is what the "sixteen
    // octets" shape expects.
    RRC2_CBC_Parameter q(bs(s.input));
    ASSERT_EQ(q.getError(), 0);
    EXPECT_EQ(q.getBitMask(), s.bits);
    EXPECT_EQ(hex(q.toASN1Object()), s.written);
  }
}

// Values keep the order in which they were added. A values component that is not a universal SET
// is refused with code 7, and an index beyond the values gives empty octets and error 1.
TEST(RecordRsaKey, AttributeValuesInOrderAndIndexOutside) {
  RAttribute a;
  ASSERT_EQ(a.setAttrType("2.5.4.3"), 0);
  ASSERT_EQ(a.addAttrValue(bs("0c0162")), 0);
  ASSERT_EQ(a.addAttrValue(bs("0c0161")), 0);
  EXPECT_EQ(hex(a.toASN1Object()), seq("0603550403" + element("31", "0c0162" "0c0161")))
      << "values stay in the order added";
  // Values under a tag of their own are no SET: refused by the SET.
  for (const char* tag : {"81", "a1", "41"}) {
    SCOPED_TRACE(tag);
    RAttribute tagged(bs(seq("0603550403" + element(tag, "0c0162" "0c0161"))));
    EXPECT_EQ(tagged.getError(), 7);
    EXPECT_EQ(chain(tagged.getErrorMessage()).rfind("RAttribute::fromASN1Object-m_attrValues(7),ASN1Set::", 0), 0u)
        << chain(tagged.getErrorMessage());
  }
  RAttribute back(a.toASN1Object());
  EXPECT_EQ(text(back.getAttrType()), "2 5 4 3");
  // Value indexes start at 0, so index 1 is the second value added.
  EXPECT_EQ(hex(back.getAttrValue(1)), "0c0161");
  // Asking for index `count` is one past the last value. The getter returns empty octets and sets
  // error 1 instead of failing otherwise.
  EXPECT_EQ(hex(back.getAttrValue(back.getAttrValueCount())), "");
  EXPECT_EQ(back.getError(), 1);
  EXPECT_EQ(chain(back.getErrorMessage()).rfind("RAttribute::getAttrValue-m_attrValues(1),", 0), 0u);
}

// The decoder does not tie the version to the presence of other primes: version 1 without them and
// version 0 with them both decode. A component after the otherPrimeInfos is refused, and it is the
// tenth component counting from 0.
TEST(RecordRsaKey, PrivateKeyComponentsAndOtherPrimes) {
  // A list holding one ROtherPrimeInfo made of three INTEGERs.
  const std::string others = seq(seq(ints(3)));
  const Shape shapes[] = {
      {"nine integers", seq(ints(9)), 0x00, seq(ints(9))},
      {"version 1 without other primes", seq("020101" + ints(8)), 0x00, seq("020101" + ints(8))},
      {"version 0 with other primes", seq("020100" + ints(8) + others), 0x01, seq("020100" + ints(8) + others)},
      {"a component after the other primes", seq(ints(9) + others + kInt), 0x01, "", 32,
       "RRSAPrivateKey::fromASN1Object-asnSeq(32),Component No(10) is read by no member."},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    RRSAPrivateKey key(bs(s.input));
    ASSERT_EQ(key.getError(), s.code) << chain(key.getErrorMessage());
    if (s.code != 0) {
      EXPECT_EQ(chain(key.getErrorMessage()), s.refusal);
      continue;
    }
    EXPECT_EQ(key.getBitMask(), s.bits);
    EXPECT_EQ(hex(key.toASN1Object()), s.written);
  }
  // An empty list decodes with no error, has a count of 0 and encodes as an empty SEQUENCE.
  ROtherPrimeInfos empty(bs("3000"));
  EXPECT_EQ(empty.getError(), 0);
  EXPECT_EQ(empty.getCount(), 0);
  EXPECT_EQ(hex(empty.toASN1Object()), "3000");
  RRSAPrivateKey key;
  // Setting even an empty list marks the member present, so it will be written as "3000" inside
  // the key.
  ASSERT_EQ(key.setOtherPrimeInfos(empty), 0);
  EXPECT_EQ(key.getBitMask(), RRSAPrivateKey::kOtherPrimeInfos);
  // The setter sets the bit but does not change the version to match.
  EXPECT_EQ(key.getVersionInt(), 0) << "the version is left as it is";
}

// The sign octet: setters put one in front of a top bit, getters take it
// off, and a negative value is handed out with error 1 and its text (the
// exponent2 text with the typo callers match on).
TEST(RecordRsaKey, IntegerOctetsAndNegativeValues) {
  // Setters add a 00 octet in front of a value whose top bit is set, so "80ff" is stored as 00 80
  // ff. Getters hand back the value without that octet.
  RRSAPrivateKey key;
  ASSERT_EQ(key.setModulus(bs("80ff")), 0);
  RRSAPublicKey pub;
  ASSERT_EQ(pub.setModulus(bs("80ff")), 0);
  // A value that already starts with 00 is kept as given: "000001" is written as three content
  // octets.
  ASSERT_EQ(pub.setPublicExponent(bs("000001")), 0);
  EXPECT_EQ(hex(pub.toASN1Object()), seq("02030080ff" "0203000001"));
  // The private key's getter strips the sign octet its setter added.
  EXPECT_EQ(hex(key.getModulus()), "80ff");

  const struct {
    int index;
    ByteString& (RRSAPrivateKey::*get)();
    const char* trace;
  } members[] = {
      {0, &RRSAPrivateKey::getVersion, "RRSAPrivateKey::getVersion-m_version(1),Version is negative."},
      {1, &RRSAPrivateKey::getModulus, "RRSAPrivateKey::getModulus-m_modulus(1),Modulus is negative."},
      {2, &RRSAPrivateKey::getPublicExponent,
       "RRSAPrivateKey::getPublicExponent-m_publicExponent(1),PublicExponent is negative."},
      {3, &RRSAPrivateKey::getPrivateExponent,
       "RRSAPrivateKey::getPrivateExponent-m_privateExponent(1),PrivateExponent is negative."},
      {4, &RRSAPrivateKey::getPrime1, "RRSAPrivateKey::getPrime1-m_prime1(1),Prime1 is negative."},
      {5, &RRSAPrivateKey::getPrime2, "RRSAPrivateKey::getPrime2-m_prime2(1),Prime2 is negative."},
      {6, &RRSAPrivateKey::getExponent1, "RRSAPrivateKey::getExponent1-m_exponent1(1),Exponent1 is negative."},
      {7, &RRSAPrivateKey::getExponent2, "RRSAPrivateKey::getExponent2-m_exponent2(1),Exponene2 is negative."},
      {8, &RRSAPrivateKey::getCoefficient,
       "RRSAPrivateKey::getCoefficient-m_coefficient(1),Coefficient is negative."},
  };
  // For each member in turn, the value at that member's position is replaced with the negative
  // INTEGER ff 80 01 and the other eight stay `kInt`. Decoding succeeds, and only the getter
  // reports the negative value.
  for (const auto& m : members) {
    SCOPED_TRACE(m.trace);
    std::string body;
    // For index 2 the body is two `kInt`, then "0203ff8001", then six `kInt`: nine components in
    // all.
    for (int i = 0; i < 9; ++i) body += i == m.index ? "0203ff8001" : kInt;
    RRSAPrivateKey k(bs(seq(body)));
    ASSERT_EQ(k.getError(), 0);
    EXPECT_EQ(hex((k.*m.get)()), "8001") << "the octets after the 0xFF";
    EXPECT_EQ(k.getError(), 1);
    EXPECT_EQ(chain(k.getErrorMessage()), m.trace);
  }
  // Only the getter for the negative member sets the error, so the exponent read next leaves the
  // error at 0.
  ROtherPrimeInfo info(bs(seq("0203ff8001" + kInt + kInt)));
  EXPECT_EQ(hex(info.getPrime()), "8001");
  EXPECT_EQ(chain(info.getErrorMessage()), "ROtherPrimeInfo::getPrime-m_prime(1),Prime is negative.");
  EXPECT_EQ(hex(info.getExponent()), "01");
  EXPECT_EQ(info.getError(), 0);
  // The public key's modulus getter reports a negative value the same way, with error 1.
  RRSAPublicKey negativeKey(bs(seq("0203ff8001" + kInt)));
  EXPECT_EQ(hex(negativeKey.getModulus()), "8001");
  EXPECT_EQ(negativeKey.getError(), 1);
  EXPECT_EQ(chain(negativeKey.getErrorMessage()).rfind("RRSAPublicKey::getModulus-m_modulus(1)", 0), 0u);
}

// The key length is the modulus's bit length, not its content octets times
// 8 with the sign octet (which would say 1032 for a 1024-bit key).
TEST(RecordRsaKey, KeyLengthIsTheModulusBitLength) {
  // "c0" followed by 254 hex digits is 128 octets whose first octet has its top bit set. The
  // INTEGER therefore needs a leading 00, and its 129 content octets times 8 would give 1032.
  const std::string magnitude = "c0" + std::string(254, '5');
  const struct {
    const char* name;
    std::string input;
    int bits;
  } keys[] = {
      {"1024 bits behind a sign octet", seq(element("02", "00" + magnitude) + "0203010001"), 1024},
      {"1023 bits", seq(element("02", "4" + std::string(255, '5')) + "0203010001"), 1023},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    RRSAPublicKey key;
    // Before anything is decoded, the key length is 0.
    EXPECT_EQ(key.getKeyLength(), 0);
    ASSERT_EQ(key.fromASN1Object(bs(k.input)), 0);
    EXPECT_EQ(key.getKeyLength(), k.bits);
    // 128 octets are 256 hex digits, both with and without the sign octet in the input.
    EXPECT_EQ(hex(key.getModulus()).size(), 256u) << "128 octets, the sign octet left out";
  }
  RRSAPublicKey set;
  // The setter stores the given length as it is, so it need not match any modulus.
  set.setKeyLength(77);
  EXPECT_EQ(set.getKeyLength(), 77);
}

// Builds an AlgorithmIdentifier from a dotted or spaced OID. An empty `params` leaves the
// parameters absent, while "0500" adds an explicit NULL.
RAlgorithmIdentifier algorithm(const char* oid, const std::string& params) {
  RAlgorithmIdentifier a;
  a.setAlgorithm(oid, true);
  if (!params.empty()) a.setParameters(bs(params));
  return a;
}

// A hash AlgorithmIdentifier with NULL parameters, used below as the MGF1 parameter for the
// default case.
const std::string kSha1Null = "300906052b0e03021a0500";
// An AlgorithmIdentifier without parameters, compared byte for byte with what the setter writes
// for the second hash.
const std::string kSha256 = "300b0609608648016503040201";
const char* const kSha1Oid = "1 3 14 3 2 26";
const char* const kSha256Oid = "2 16 840 1 101 3 4 2 1";
const char* const kMgf1Oid = "1 2 840 113549 1 1 8";
const char* const kPSpecifiedOid = "1 2 840 113549 1 1 9";

// A setter given the default value clears that member's bit instead of storing it. Both the SHA-1
// form without parameters and the one with NULL parameters count as default.
TEST(RecordRsaKey, OaepSettersStoreOnlyWhatIsNotDefault) {
  RRSAES_OAEP_params p;
  // With every member at its default, the record encodes as an empty SEQUENCE.
  EXPECT_EQ(hex(p.toASN1Object()), "3000");
  RAlgorithmIdentifier sha1 = algorithm(kSha1Oid, "");
  RAlgorithmIdentifier sha1Null = algorithm(kSha1Oid, "0500");
  RAlgorithmIdentifier sha256 = algorithm(kSha256Oid, "");
  RAlgorithmIdentifier mgfSha1 = algorithm(kMgf1Oid, kSha1Null);
  RAlgorithmIdentifier mgfSha256 = algorithm(kMgf1Oid, kSha256);
  RAlgorithmIdentifier mgfBare = algorithm(kMgf1Oid, "");
  RAlgorithmIdentifier pEmpty = algorithm(kPSpecifiedOid, "0400");
  RAlgorithmIdentifier pLabel = algorithm(kPSpecifiedOid, "040161");
  EXPECT_EQ(p.setHashAlgorithm(sha1), 0);
  EXPECT_EQ(p.setHashAlgorithm(sha1Null), 0);
  EXPECT_EQ(p.setMaskGenAlgorithm(mgfSha1), 0);
  EXPECT_EQ(p.setPSourceAlgorithm(pEmpty), 0);
  // All four setters above were given defaults, so no bit is set.
  EXPECT_EQ(p.getBitMask(), 0);
  // A mask generation function without a hash parameter is refused with code 2 at the hashAlg
  // site.
  EXPECT_EQ(p.setMaskGenAlgorithm(mgfBare), 2);
  EXPECT_EQ(chain(p.getErrorMessage()).rfind("RRSAES_OAEP_params::setMaskGenAlgorithm-hashAlg(2),", 0), 0u);
  ASSERT_EQ(p.setHashAlgorithm(sha256), 0);
  ASSERT_EQ(p.setMaskGenAlgorithm(mgfSha256), 0);
  ASSERT_EQ(p.setPSourceAlgorithm(pLabel), 0);
  // Setting non-default values for all three members sets bits 0x01, 0x02 and 0x04.
  EXPECT_EQ(p.getBitMask(), 0x07);
  const std::string mgf = seq("06092a864886f70d010108" + kSha256);
  const std::string label = seq("06092a864886f70d010109" "040161");
  EXPECT_EQ(hex(p.toASN1Object()), seq(element("a0", kSha256) + element("a1", mgf) + element("a2", label)));
  // A default set afterwards takes the value away again, so the last value
  // set is the one written.
  ASSERT_EQ(p.setHashAlgorithm(sha1), 0);
  // Setting the default hash clears only bit 0x01, so 0x07 becomes 0x06, and the [0] element
  // disappears from the encoding.
  EXPECT_EQ(p.getBitMask(), 0x06);
  EXPECT_EQ(hex(p.toASN1Object()), seq(element("a1", mgf) + element("a2", label)));
}

// Members are taken by tag in the order [0], [1], [2]. A tag that comes after its place is not
// looked for again, so it is refused.
TEST(RecordRsaKey, ParametersDecodeByTagInTableOrder) {
  const Shape shapes[] = {
      {"empty", "3000", 0x00, "3000"},
      {"only [2]", seq(element("a2", seq("06092a864886f70d010109" "0400"))), 0x04,
       seq(element("a2", seq("06092a864886f70d010109" "0400")))},
      // Out of order: the [0] after [1] is taken by no member.
      {"[1] then [0]", seq(element("a1", seq("06092a864886f70d010108" + kSha256)) + element("a0", kSha256)), 0x02,
       "", 8, "RRSAES_OAEP_params::fromASN1Object-asnSeq(8),pSourceAlgorithm component is not [2]."},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    RRSAES_OAEP_params p(bs(s.input));
    ASSERT_EQ(p.getError(), s.code) << chain(p.getErrorMessage());
    if (s.code != 0) {
      EXPECT_EQ(chain(p.getErrorMessage()), s.refusal);
      continue;
    }
    EXPECT_EQ(p.getBitMask(), s.bits);
    EXPECT_EQ(hex(p.toASN1Object()), s.written);
  }
}

// Salt length 20 and trailer field 1 are defaults. Setting them leaves no bit, and the salt length
// getter then returns 0, not 20.
TEST(RecordRsaKey, PssSaltLengthLastValueSetIsWritten) {
  RRSASSA_PSS_params p;
  EXPECT_EQ(hex(p.toASN1Object()), "3000");
  p.setSaltLength(20);
  p.setTrailerField(1);
  EXPECT_EQ(p.getBitMask(), 0);
  EXPECT_EQ(p.getSaltLength(), 0);
  p.setSaltLength(32);
  p.setTrailerField(2);
  // 32 is 0x20 and trailer 2 is 0x02, so both appear under their context tags [2] and [3].
  EXPECT_EQ(hex(p.toASN1Object()), seq("a203020120" "a303020102"));
  // "32 then 20" leaves no saltLength: 20 is the default.
  p.setSaltLength(20);
  // Going back to 20 clears only the salt length bit and leaves the trailer field bit.
  EXPECT_EQ(p.getBitMask(), RRSASSA_PSS_params::kTrailerField);
  EXPECT_EQ(p.getSaltLength(), 0);
  EXPECT_EQ(hex(p.toASN1Object()), seq("a303020102"));
  RAlgorithmIdentifier sha256 = algorithm(kSha256Oid, "");
  ASSERT_EQ(p.setHashAlgorithm(sha256), 0);
  EXPECT_EQ(hex(p.toASN1Object()), seq(element("a0", kSha256) + "a303020102"));
  // Decoding the encoding again finds only the hash and trailer bits, which shows the cleared salt
  // length was not written.
  RRSASSA_PSS_params back(p.toASN1Object());
  EXPECT_EQ(back.getBitMask(), RRSASSA_PSS_params::kHashAlgorithm | RRSASSA_PSS_params::kTrailerField);
  EXPECT_EQ(back.getTrailerField(), 2);
  EXPECT_EQ(text(back.getHashAlgorithm().getAlgorithm()), kSha256Oid);
}

// Private-key material is overwritten. The records call this
// on the members' values and their result buffer when they go; the buffers
// keep their length and hold zeros.
TEST(RecordRsaKey, KeyMaterialIsOverwritten) {
  // The held prime is read through a reference, so the check afterwards sees the buffer that was
  // wiped, not a copy.
  RRSAPrivateKey key;
  ASSERT_EQ(key.setPrime1(bs("c0ffee")), 0);
  ByteString& held = key.getPrime1();
  ASSERT_EQ(hex(held), "c0ffee");
  ASN1Integer value;
  // The INTEGER stores c0ffee behind a sign octet, 00 c0 ff ee, which is why four zero octets are
  // expected after wiping.
  value.setBigInteger(bs("c0ffee"), 0);
  // The wipe is given both the record, for its members and result buffer, and the extra INTEGER in
  // the list.
  veld::record::wipeKeyMaterial(key, {&value});
  EXPECT_EQ(hex(value.getValue()), "00000000");
  // The result buffer keeps its three octets and holds zeros afterwards, so its length does not
  // change.
  EXPECT_EQ(hex(held), "000000") << "the result buffer that handed the octets out";
}

}  // namespace
