// Identity-verification data of a certificate holder: the VID, a hash
// taken twice over the holder's identification number (IDN) and a random
// number R of at least 20 octets, carried with the holder's name in an
// identifyData otherName ("1 2 410 200004 10 1 1") of the subjectAltName;
// its compact twin without ASN.1, the WVID (hash code, digest length,
// SHA-1 digest: 22 octets); and both enciphered to a recipient
// certificate's RSA key: the EncryptedVID structure and the EVID octets.
//
//   HashContent   ::= SEQUENCE { idn PrintableString, randomNum BIT STRING }
//   VID           ::= SEQUENCE { hashAlg AlgorithmIdentifier, virtualID [0] EXPLICIT OCTET STRING }
//   IdentifyData  ::= SEQUENCE { realName UTF8String, userInfo SEQUENCE OF AttributeTypeAndValue OPTIONAL }
//   EncryptContent ::= SEQUENCE { vid VID, randomNum BIT STRING }
//
// The holder's name is code page 949 text here and UTF-8 inside the DER,
// converted over the whole code page table: what code page 949 cannot hold
// comes back as "?". The IDN and R never enter a trace, and every buffer
// that held them (and the plaintexts of the enciphered forms) is wiped when
// it goes.
//
// The class keeps nothing between calls. Every method returns 0 or its own
// failure code and leaves the trace
// "[file:line]PIdentifyDataUtil::method-member(code)" chained with the
// callee's; only makeIdentifyData also sets getError(). Outputs are written
// only by the step that fills them. A DER VID that does not match is
// POBJECT_VID_MISMATCH (4105), a WVID that does not match 8.
//
// VIDs (SHA-1 twice over the DER HashContent of the holder's IDN and random
// number R by default), the identifyData otherName and the compact WVID,
// and both enciphered to a recipient certificate's RSA key with PKCS#1 v1.5
// (the EncryptedVID structure and the EVID octets). The certificate search
// takes the first identifyData otherName of the first subjectAltName;
// `parseVID` names SHA-1, HAS-160 and MD5 only while `verifyVID` checks any
// hash the engine knows; an EVID may name its recipient by the SHA-1 of the
// modulus or of the whole SubjectPublicKeyInfo. Names go through the whole
// code page 949 table (Hanja and symbols survive; what it cannot hold reads
// as "?"). The IDN and R never enter a trace and live only in wiping byte
// strings. The fixture script `tests/make_identify_data_fixtures.sh` writes
// certificates with identifyData otherNames through `openssl req` and a
// config section, with hashlib's VIDs; `fuzz_identify_data` reads EVIDs,
// EncryptedVIDs (with the seeds' recipient key) and IdentifyData values.
#pragma once

#include "ByteString.h"
#include "PObject.h"

class RCertificate;

class PIdentifyDataUtil : public PObject {
 public:
  PIdentifyDataUtil();
  ~PIdentifyDataUtil() override;

  // The digest of the DER HashContent { IDN, R }, hashed `iterations` times
  // (0 or less counts as 1). The IDN must not be empty and R must hold at
  // least 20 octets.
  int makeVirtualID(const ByteString& randomNum, const ByteString& idn, int hashAlg, int iterations,
                    ByteString& virtualID);
  // The DER VID with the virtual ID hashed twice.
  int makeVID(const ByteString& randomNum, const ByteString& idn, int hashAlg, ByteString& vid);
  // 0 when the VID belongs to the IDN and R (any hash the engine knows).
  int verifyVID(const ByteString& idn, const ByteString& randomNum, const ByteString& vid);
  // The VID of the certificate's first identifyData checked as verifyVID;
  // 8 when the certificate carries no VID.
  int verifyVIDWithCert(const ByteString& idn, const ByteString& randomNum, const ByteString& certificate);
  // The hash code (SHA-1, HAS-160 or MD5 only) and virtual ID of a VID.
  int parseVID(const ByteString& vid, int& hashAlg, ByteString& virtualID);
  // The holder's name and VID of the certificate's first identifyData; the
  // VID output is left alone when the identifyData has none.
  int getVIDFromCert(const ByteString& certificate, ByteString& realName, ByteString& vid);

  // The IdentifyData DER in the result buffer, with the VID as its one
  // userInfo element when `vid` is not empty; getError() tells.
  ByteString& makeIdentifyData(const ByteString& realName, const ByteString& vid);
  // The holder's name and, when the first userInfo element is there (it
  // must be an id-VID one), the VID.
  int parseIdentifyData(const ByteString& identifyData, ByteString& realName, ByteString& vid);

  // The WVID: SHA-1 taken twice over the IDN's length octet, the IDN and R
  // (exactly 20 octets). Hash code 0 (SHA-1) only.
  int makeWVID(const ByteString& randomNum, const ByteString& idn, int hashCode, ByteString& wvid);
  int verifyWVID(const ByteString& idn, const ByteString& randomNum, const ByteString& wvid);

  // The EncryptedVID to the RSA key of the recipient certificate: the DER
  // EncryptContent { VID, R } enciphered with PKCS#1 v1.5, the certificate
  // named by issuer and serial number.
  int makeEncryptedVID(const ByteString& certificate, const ByteString& randomNum, const ByteString& idn,
                       int hashAlg, ByteString& encryptedVID);
  // Checks that the EncryptedVID names the certificate, deciphers it with
  // the recipient's PrivateKeyInfo and gives the VID and R.
  int parseEncryptedVID(const ByteString& encryptedVID, const ByteString& certificate,
                        const ByteString& privateKeyInfo, ByteString& vid, ByteString& randomNum);
  // The checking half of the above: the enciphered octets.
  int parseEncryptedVID(const ByteString& encryptedVID, const ByteString& certificate, ByteString& enciphered);
  int parseEncryptContent(const ByteString& encryptContent, ByteString& vid, ByteString& randomNum);

  // The EVID: version 0, SHA-1, RSA, the recipient named by the SHA-1 of
  // its modulus and its serial number, then the WVID and R enciphered with
  // PKCS#1 v1.5 behind a two-octet length.
  int makeWEncryptedVID(const ByteString& certificate, const ByteString& randomNum, const ByteString& idn,
                        int hashCode, ByteString& evid);
  int parseWEncryptedVID(const ByteString& evid, const ByteString& certificate, const ByteString& privateKeyInfo,
                         ByteString& wvid, ByteString& randomNum);

 private:
  // The DER HashContent of the IDN and R hashed `iterations` times; `first`
  // is the code of an IDN the PrintableString refuses, R, the encoding and
  // the hash follow it.
  int hashContent(const char* method, int first, const ByteString& idn, const ByteString& randomNum, int hashAlg,
                  int iterations, ByteString& digest);
  // The W hash input's SHA-1 taken twice; `code` when the hash fails.
  int wvidDigest(const char* method, int code, const ByteString& idn, const ByteString& randomNum,
                 ByteString& digest);
  // The identifyData otherName of a certificate: 0 with its IdentifyData
  // DER, 8 when there is none, or the code of the failing step (the codes
  // of the certificate, an extension, its identifier, the GeneralNames, a
  // name and the otherName, in that order, with their member labels).
  struct SearchSites;
  // The SHA-1 of the certificate's RSA modulus (unsigned octets); `first`
  // is the code of key bits that cannot be read, then the RSAPublicKey,
  // its modulus and the hash.
  int modulusHash(const char* method, int first, RCertificate& cert, ByteString& digest);
  // Whether the key hash an EncryptedVID names is the certificate's: the
  // SHA-1 of its RSA modulus or of its whole SubjectPublicKeyInfo (codes 12
  // to 16 of parseWEncryptedVID).
  int checkKeyHash(const ByteString& named, RCertificate& cert, const ByteString& certificate);
  int findIdentifyData(const char* method, const SearchSites& sites, const ByteString& certificate,
                       ByteString& identifyData);
};
