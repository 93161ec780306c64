/*
 * Makes and checks the virtual identifiers that tie a person's IDN and a random number to a
 * certificate, in two forms. The DER VID is an RHashContent of IDN and random number, digested by
 * a chosen algorithm and stored with that algorithm in an RVID. The binary WVID is a SHA-1 digest
 * over a length octet, the IDN and the random number, behind a code octet and a length octet.
 * makeIdentifyData and parseIdentifyData carry the real name together with the VID in the identity
 * data that certificates hold as an otherName in subjectAltName. findIdentifyData locates that
 * data for getVIDFromCert and verifyVIDWithCert.
 */
#include "PIdentifyDataUtil.h"

#include "ASN1Object.h"
#include "KeySelection.h"
#include "PAlgorithmUtil.h"
#include "RAlgorithmIdentifier.h"
#include "RAttributeTypeAndValue.h"
#include "RCertificate.h"
#include "RExtension.h"
#include "RExtensions.h"
#include "RGeneralName.h"
#include "RGeneralNames.h"
#include "RHashContent.h"
#include "RIdentifyData.h"
#include "RVID.h"
#include "UUniCode.h"
#include "WQAlgID.h"
#include "WQHash.h"

using key_selection::FormatText;

namespace {

constexpr char kClass[] = "PIdentifyDataUtil";
// OID of the otherName type that carries identity data; findIdentifyData skips otherNames of any
// other type.
constexpr char kIdentifyDataOid[] = "1 2 410 200004 10 1 1";
// Attribute type of the VID inside the identity data's userInfo. makeIdentifyData writes it, and
// parseIdentifyData refuses a first element of any other type.
constexpr char kVidOid[] = "1 2 410 200004 10 1 1 1";
constexpr char kSubjectAltNameOid[] = "2 5 29 17";
// makeVirtualID needs at least 20 random octets; longer random numbers are accepted.
constexpr int kMinRandomOctets = 20;
// The WVID forms need exactly 20 random octets, no more and no fewer.
constexpr int kWRandomOctets = 20;
// The only WVID hash code, meaning SHA-1. It is the first octet of every WVID made here.
constexpr int kWSha1 = 0;

// The texts callers see, word for word as they have always read them.
constexpr char kEmptyIdn[] = "The IDN's value is empty.";
constexpr char kShortRandom[] = "The RandomNum's lenth is more or equal than 20.";
constexpr char kVidDiffers[] = "VID is different.";
constexpr char kNoIdentifyData[] = "The certificate's SubjectAltName does not have identifyData.";
constexpr char kNoVid[] = "This certificate does not have VID.";
constexpr char kHashNotSupported[] = "The %s hash algorithm is not supported.";
constexpr char kToUnicode[] = "KSC2Unicode is failed.";
constexpr char kToKsc[] = "Unicode2KSC is failed.";
constexpr char kNotVidType[] = "AttrType is not OID_id_VID";
constexpr char kWRandomLength[] = "Random number's length is not 20 Bytes.";
constexpr char kUnknownHashCode[] = "nHashAlg(%d) is unknown hash algorithm.";
constexpr char kWEmpty[] = "The VID data is empty.";
constexpr char kWFormat[] = "The VID data format error.";
constexpr char kWTrailing[] = "The VID data error.";

// The hash codes parseVID names, tried in this order.
struct VidHash {
  const char* oid;
  int algId;
};
// verifyVID does not use this table; it reads the algorithm through PAlgorithmUtil::parseHashAlgID
// instead.
constexpr VidHash kVidHashes[] = {
    {"1 3 14 3 2 26", ALGID_SHA1}, {"1 2 410 200004 1 2", ALGID_HAS160}, {"1 2 840 113549 2 5", ALGID_MD5}};

}  // namespace

// The member labels of the certificate search, codes 1 to 6: certificate,
// extension, its identifier, GeneralNames, a name, the otherName.
struct PIdentifyDataUtil::SearchSites {
  const char* members[6];
};

PIdentifyDataUtil::PIdentifyDataUtil() = default;
PIdentifyDataUtil::~PIdentifyDataUtil() = default;

// Encodes an RHashContent of idn and randomNum and digests the DER with hashAlg, passing
// iterations through to WQHash::DigestData. Errors take codes first to first+3 under the caller's
// method name, so makeVirtualID and verifyVID both report 3 to 6.
int PIdentifyDataUtil::hashContent(const char* method, int first, const ByteString& idn, const ByteString& randomNum,
                                   int hashAlg, int iterations, ByteString& digest) {
  RHashContent content;
  if (content.setIdn(idn) != 0) return SET_ERROR(kClass, method, "hashContent", first, content.getErrorMessage());
  if (content.setRandomNum(randomNum) != 0) {
    return SET_ERROR(kClass, method, "hashContent", first + 1, content.getErrorMessage());
  }
  const ByteString& encoded = content.toASN1Object();
  if (content.getError() != 0) return SET_ERROR(kClass, method, "hashContent", first + 2, content.getErrorMessage());
  ByteString der = encoded;  // wiped when it goes
  WQHash hash;
  if (hash.DigestData(hashAlg, der, digest, iterations) != 0) {
    return SET_ERROR(kClass, method, "hash.DigestData", first + 3, hash.getErrorMessage());
  }
  return 0;
}

// Gives the raw digest that becomes the VID's virtualID. The IDN must not be empty and the random
// number must have at least 20 octets; for example, 19 octets fail with code 2 before any hashing.
int PIdentifyDataUtil::makeVirtualID(const ByteString& randomNum, const ByteString& idn, int hashAlg, int iterations,
                                     ByteString& virtualID) {
  static const char kMethod[] = "makeVirtualID";
  if (idn.getLength() == 0) return SET_ERROR(kClass, kMethod, "bsIDN", 1, kEmptyIdn);
  if (randomNum.getLength() < kMinRandomOctets) return SET_ERROR(kClass, kMethod, "bsRandomNum", 2, kShortRandom);
  ByteString digest;
  const int code = hashContent(kMethod, 3, idn, randomNum, hashAlg, iterations, digest);
  if (code != 0) return code;
  virtualID = digest;
  return 0;
}

// makeVirtualID is called with 2 as iterations, and verifyVID passes the same 2, so a VID built
// with another value would not verify. Any error from makeVirtualID is reported as code 3 with its
// message.
int PIdentifyDataUtil::makeVID(const ByteString& randomNum, const ByteString& idn, int hashAlg, ByteString& vid) {
  static const char kMethod[] = "makeVID";
  RAlgorithmIdentifier algorithm;
  PAlgorithmUtil algUtil;
  if (algUtil.makeAlgorithmID(hashAlg, algorithm) != 0) {
    return SET_ERROR(kClass, kMethod, "algUtil", 1, algUtil.getErrorMessage());
  }
  RVID record;
  if (record.setHashAlg(algorithm) != 0) return SET_ERROR(kClass, kMethod, "vid", 2, record.getErrorMessage());
  ByteString virtualID;
  if (makeVirtualID(randomNum, idn, hashAlg, 2, virtualID) != 0) {
    return SET_ERROR(kClass, kMethod, "vid", 3, m_bsErrorMsg);
  }
  record.setVirtualID(virtualID);
  const ByteString& der = record.toASN1Object();
  if (record.getError() != 0) return SET_ERROR(kClass, kMethod, "vid", 4, record.getErrorMessage());
  vid = der;
  return 0;
}

// Decodes the VID, takes its hash algorithm through PAlgorithmUtil::parseHashAlgID, recomputes the
// digest from idn and randomNum and compares it with the stored virtualID. A difference returns
// POBJECT_VID_MISMATCH.
int PIdentifyDataUtil::verifyVID(const ByteString& idn, const ByteString& randomNum, const ByteString& vid) {
  static const char kMethod[] = "verifyVID";
  RVID record;
  if (record.fromASN1Object(vid) != 0) return SET_ERROR(kClass, kMethod, "vid", 1, record.getErrorMessage());
  int hashAlg = 0;
  PAlgorithmUtil algUtil;
  if (algUtil.parseHashAlgID(record.getHashAlg(), &hashAlg) != 0) {
    return SET_ERROR(kClass, kMethod, "algUtil", 2, algUtil.getErrorMessage());
  }
  const ByteString virtualID = record.getVirtualID();
  // No check of the IDN or R here: only the digests count.
  ByteString digest;
  const int code = hashContent(kMethod, 3, idn, randomNum, hashAlg, 2, digest);
  if (code != 0) return code;
  if (digest != virtualID) return SET_ERROR(kClass, kMethod, "hash.DigestData", POBJECT_VID_MISMATCH, kVidDiffers);
  return 0;
}

// Walks every extension and, inside subjectAltName, every general name. Returns 0 with the content
// of the first otherName whose type is the identity-data OID, or -1 when there is none. Otherwise
// it returns a SET_ERROR code from 1 to 6, labelled from sites. A malformed extension or name met
// before the match stops the search with its code.
int PIdentifyDataUtil::findIdentifyData(const char* method, const SearchSites& sites, const ByteString& certificate,
                                        ByteString& identifyData) {
  const char* const* member = sites.members;
  RCertificate cert;
  if (cert.fromASN1Object(certificate) != 0) return SET_ERROR(kClass, method, member[0], 1, cert.getErrorMessage());
  RExtensions& extensions = cert.getTBSCertificate().getExtensions();
  for (int e = 0; e < extensions.getCount(); ++e) {
    RExtension extension;
    if (extension.fromASN1Object(extensions.get(e)) != 0) {
      return SET_ERROR(kClass, method, member[1], 2, extension.getErrorMessage());
    }
    const ByteString oid = extension.getExtensionID();
    if (extension.getError() != 0) return SET_ERROR(kClass, method, member[2], 3, extension.getErrorMessage());
    if (oid != kSubjectAltNameOid) continue;
    RGeneralNames names;
    if (names.fromASN1Object(extension.getExtnValue()) != 0) {
      return SET_ERROR(kClass, method, member[3], 4, names.getErrorMessage());
    }
    for (int n = 0; n < names.getCount(); ++n) {
      RGeneralName name;
      if (name.fromASN1Object(names.get(n)) != 0) {
        return SET_ERROR(kClass, method, member[4], 5, name.getErrorMessage());
      }
      if (name.getBitMask() != RGeneralName::kOtherName) continue;
      ByteString type;
      const ByteString value = name.getOtherName(type);
      if (name.getError() != 0) return SET_ERROR(kClass, method, member[5], 6, name.getErrorMessage());
      if (type != kIdentifyDataOid) continue;
      // The value comes in its [0] EXPLICIT wrapper, read here as the
      // constructed element it is.
      ByteString wrapped = value;
      // Only the tag octet changes; length and content stay intact, and wrapper.getValue then
      // yields the inner encoding, which is the IdentifyData itself. The copy leaves value
      // unchanged.
      wrapped.setAt(0, 0x30);
      ASN1Object wrapper;
      if (wrapper.fromASN1Object(wrapped) != 0) {
        return SET_ERROR(kClass, method, member[5], 6, wrapper.getErrorMessage());
      }
      identifyData = wrapper.getValue();
      return 0;
    }
  }
  return -1;
}

int PIdentifyDataUtil::verifyVIDWithCert(const ByteString& idn, const ByteString& randomNum,
                                         const ByteString& certificate) {
  static const char kMethod[] = "verifyVIDWithCert";
  static const SearchSites kSites = {{"cert", "extension", "extension", "generalNames", "generalName", "generalName"}};
  ByteString identifyData;
  const int found = findIdentifyData(kMethod, kSites, certificate, identifyData);
  // A positive result is an error code that findIdentifyData has already set.
  if (found > 0) return found;
  ByteString realName, vid;
  // When no identity data is found, parsing is skipped and vid stays empty, so the check below
  // fails with code 8. Identity data without a userInfo VID also ends there.
  if (found == 0 && parseIdentifyData(identifyData, realName, vid) != 0) {
    return SET_ERROR(kClass, kMethod, "this", 7, m_bsErrorMsg);
  }
  if (vid.getLength() == 0) return SET_ERROR(kClass, kMethod, "identifyData", 8, kNoIdentifyData);
  const int code = verifyVID(idn, randomNum, vid);
  // verifyVID's own code is kept, so a mismatch returns POBJECT_VID_MISMATCH and not a code of
  // this method.
  if (code != 0) return SET_ERROR(kClass, kMethod, "this", code, m_bsErrorMsg);
  return 0;
}

// Decodes the VID and maps its hash OID through kVidHashes. An OID outside the table fails with
// code 5 and names the OID. hashAlg and virtualID are written only on success.
int PIdentifyDataUtil::parseVID(const ByteString& vid, int& hashAlg, ByteString& virtualID) {
  static const char kMethod[] = "parseVID";
  RVID record;
  if (record.fromASN1Object(vid) != 0) return SET_ERROR(kClass, kMethod, "vid", 1, record.getErrorMessage());
  RAlgorithmIdentifier& algorithm = record.getHashAlg();
  const ByteString oid = algorithm.getAlgorithm();
  if (algorithm.getError() != 0) return SET_ERROR(kClass, kMethod, "pHashAlgId", 2, algorithm.getErrorMessage());
  const VidHash* known = nullptr;
  for (const VidHash& h : kVidHashes) {
    if (oid == h.oid) {
      known = &h;
      break;
    }
  }
  if (known == nullptr) {
    return SET_ERROR(kClass, kMethod, "bsHashAlg", 5, FormatText(kHashNotSupported, oid));
  }
  const ByteString id = record.getVirtualID();
  if (record.getError() != 0) return SET_ERROR(kClass, kMethod, "vid", 6, record.getErrorMessage());
  hashAlg = known->algId;
  virtualID = id;
  return 0;
}

// Missing identity data gives code 8. Identity data with only a real name succeeds, with realName
// set and vid left as the caller passed it.
int PIdentifyDataUtil::getVIDFromCert(const ByteString& certificate, ByteString& realName, ByteString& vid) {
  static const char kMethod[] = "getVIDFromCert";
  static const SearchSites kSites = {{"cert", "ext", "ext", "genNames", "genNames", "genName"}};
  ByteString identifyData;
  const int found = findIdentifyData(kMethod, kSites, certificate, identifyData);
  if (found > 0) return found;
  if (found < 0) return SET_ERROR(kClass, kMethod, "vid", 8, kNoVid);
  if (parseIdentifyData(identifyData, realName, vid) != 0) return SET_ERROR(kClass, kMethod, "this", 7, m_bsErrorMsg);
  return 0;
}

// Returns a reference to m_bsResult, which is cleared on entry. A failure therefore yields an
// empty result with the code in m_nErrorCode, and the next call overwrites what an earlier caller
// holds. The real name is stored as the text from UUniCode::KSC2Unicode, and an empty vid leaves
// out userInfo.
ByteString& PIdentifyDataUtil::makeIdentifyData(const ByteString& realName, const ByteString& vid) {
  static const char kMethod[] = "makeIdentifyData";
  m_bsResult.clear();
  m_nErrorCode = 0;
  ByteString ucs2;
  if (UUniCode::KSC2Unicode(realName, ucs2) != 0) {
    m_nErrorCode = SET_ERROR(kClass, kMethod, "UUnicode::KSC2Unicode8", 1, kToUnicode);
    return m_bsResult;
  }
  RIdentifyData data;
  if (data.setRealName(ucs2) != 0) {
    m_nErrorCode = SET_ERROR(kClass, kMethod, "identifyData", 2, data.getErrorMessage());
    return m_bsResult;
  }
  if (vid.getLength() != 0) {
    RAttributeTypeAndValue info;
    if (info.setType(kVidOid) != 0 || info.setValue(vid) != 0) {
      m_nErrorCode = SET_ERROR(kClass, kMethod, "attrTypeAndValue", 3, info.getErrorMessage());
      return m_bsResult;
    }
    if (data.addUserInfo(info) != 0) {
      m_nErrorCode = SET_ERROR(kClass, kMethod, "identifyData", 4, data.getErrorMessage());
      return m_bsResult;
    }
  }
  const ByteString& der = data.toASN1Object();
  if (data.getError() != 0) {
    m_nErrorCode = SET_ERROR(kClass, kMethod, "identifyData", 5, data.getErrorMessage());
    return m_bsResult;
  }
  m_bsResult = der;
  return m_bsResult;
}

int PIdentifyDataUtil::parseIdentifyData(const ByteString& identifyData, ByteString& realName, ByteString& vid) {
  static const char kMethod[] = "parseIdentifyData";
  RIdentifyData data;
  if (data.fromASN1Object(identifyData) != 0) {
    return SET_ERROR(kClass, kMethod, "identifyData", 1, data.getErrorMessage());
  }
  const ByteString ucs2 = data.getRealName();
  if (data.getError() != 0) return SET_ERROR(kClass, kMethod, "identifyData", 2, data.getErrorMessage());
  ByteString name;
  if (UUniCode::Unicode2KSC(ucs2, name) != 0) return SET_ERROR(kClass, kMethod, "UUnicode::Unicode2KSC", 3, kToKsc);
  // Without userInfo the identity data holds only a name, and vid is left untouched.
  if ((data.getBitMask() & RIdentifyData::kUserInfo) == 0) {
    realName = name;
    return 0;
  }
  // Only the first element counts.
  const ByteString first = data.getUserInfo(0);
  if (data.getError() != 0) return SET_ERROR(kClass, kMethod, "identifyData", 4, data.getErrorMessage());
  RAttributeTypeAndValue info;
  if (info.fromASN1Object(first) != 0) return SET_ERROR(kClass, kMethod, "attrTypeAndValue", 5, info.getErrorMessage());
  const ByteString type = info.getType();
  if (info.getError() != 0) return SET_ERROR(kClass, kMethod, "attrTypeAndValue", 6, info.getErrorMessage());
  // Only a first element of the VID type is accepted. Any other attribute in first place fails
  // with code 7, even when a VID follows later.
  if (type != kVidOid) return SET_ERROR(kClass, kMethod, "bsType", 7, kNotVidType);
  realName = name;
  vid = info.getValue();
  return 0;
}

// The digest input is one octet of IDN length, then the IDN, then the random number. It is hashed
// with SHA-1, passing 2 to DigestData as the DER VID path does.
int PIdentifyDataUtil::wvidDigest(const char* method, int code, const ByteString& idn, const ByteString& randomNum,
                                  ByteString& digest) {
  // Only the IDN length's low eight bits are written.
  ByteString input;
  // For example, an IDN of 300 octets writes 300 & 0xff = 44 here.
  input += static_cast<char>(idn.getLength() & 0xff);
  input += idn;
  input += randomNum;
  WQHash hash;
  if (hash.DigestData(ALGID_SHA1, input, digest, 2) != 0) {
    return SET_ERROR(kClass, method, "hash.DigestData", code, hash.getErrorMessage());
  }
  return 0;
}

// Builds the WVID from the hash code, the digest length and the digest, so with SHA-1 it is 22
// octets beginning 0, 20. The checks run in the order IDN, random length, hash code, so an empty
// IDN with a bad code reports code 1.
int PIdentifyDataUtil::makeWVID(const ByteString& randomNum, const ByteString& idn, int hashCode, ByteString& wvid) {
  static const char kMethod[] = "makeWVID";
  if (idn.getLength() == 0) return SET_ERROR(kClass, kMethod, "bsRandomNum", 1, kEmptyIdn);
  if (randomNum.getLength() != kWRandomOctets) return SET_ERROR(kClass, kMethod, "bsRandomNum", 2, kWRandomLength);
  if (hashCode != kWSha1) return SET_ERROR(kClass, kMethod, "nHashAlg", 4, FormatText(kUnknownHashCode, hashCode));
  ByteString digest;
  const int code = wvidDigest(kMethod, 3, idn, randomNum, digest);
  if (code != 0) return code;
  ByteString out;
  out += static_cast<char>(hashCode);
  out += static_cast<char>(digest.getLength());
  out += digest;
  wvid = out;
  return 0;
}

// Checks the WVID's framing before the inputs: its second octet must equal the number of octets
// after the two header octets. For example, 22 octets with a second octet of 20 pass, while 21
// octets give code 3 and 23 give code 4. Only then are a 20-octet random number and hash code 0
// required, and the recomputed digest is compared with the stored one (code 8).
int PIdentifyDataUtil::verifyWVID(const ByteString& idn, const ByteString& randomNum, const ByteString& wvid) {
  static const char kMethod[] = "verifyWVID";
  const int length = wvid.getLength();
  if (length == 0) return SET_ERROR(kClass, kMethod, "nRemainLen", 1, kWEmpty);
  if (length < 2) return SET_ERROR(kClass, kMethod, "nRemainLen", 2, kWFormat);
  const int hashCode = wvid.getBytes()[0];
  const int digestLength = wvid.getBytes()[1];
  if (length - 2 < digestLength) return SET_ERROR(kClass, kMethod, "nRemainLen", 3, kWFormat);
  if (length - 2 > digestLength) return SET_ERROR(kClass, kMethod, "nRemainLen", 4, kWTrailing);
  if (randomNum.getLength() != kWRandomOctets) return SET_ERROR(kClass, kMethod, "bsRandomNum", 5, kWRandomLength);
  if (hashCode != kWSha1) return SET_ERROR(kClass, kMethod, "nHashAlg", 7, FormatText(kUnknownHashCode, hashCode));
  ByteString digest;
  const int code = wvidDigest(kMethod, 6, idn, randomNum, digest);
  if (code != 0) return code;
  if (digest != wvid.subString(2, digestLength)) return SET_ERROR(kClass, kMethod, "bsVID", 8, kVidDiffers);
  return 0;
}
