/*
 * Runs each cryptographic request of the client layers on a facade object made for that call:
 * private key, PFX, enveloped or signed data, cipher, hash, certificate, CRL or time-stamp token.
 * Most methods go through the Run template. Run stores the facade's value in resultCode and hands
 * results out through a copy lambda only when that value is 0 or less; otherwise it adds one trace
 * line and returns the value. GetRValueFromEncPrivateKeyInfo, the Base64 pair and VerifyCert
 * repeat that shape by hand so they can return a code of their own. The validity and revocation
 * checks return the facade's value as it stands.
 */
#include "CLVELDWrapper.h"

#include "CLCertListProcess.h"
#include "CLCertificate.h"
#include "CLCrypto.h"
#include "CLEnvelopedData.h"
#include "CLHash.h"
#include "CLPFX.h"
#include "CLPrivateKey.h"
#include "CLSignedData.h"
#include "CLTimeStampToken.h"
#include "ClientTexts.h"
#include "WQAlgID.h"
#include "WQBase.h"
#include "internal/DnComponent.h"

using namespace cltext;

namespace {
// The choices the facade makes for its callers.
constexpr int kEnvelopInContentInfo = CLEnvelopedData::kOptionContentInfo;
// Format used by MakeSignedData and AddSignedData; MakeSignedData_Hash is the one signing call
// that passes kDetachedContent instead.
constexpr int kSignInContentInfo = CLSignedData::kFormatContentInfo;
// First argument of MakeSignedData_Hash, whose input is a caller's digest rather than the content;
// it is a plain number, not a constant of CLSignedData like the two above.
constexpr unsigned char kDetachedContent = 2;
}  // namespace

CLVELDWrapper::CLVELDWrapper() = default;
CLVELDWrapper::~CLVELDWrapper() = default;

// Facade is built here and destroyed when Run returns, so copy must take its results out before
// then; the lambdas capture the caller's outputs by reference to write them directly. Because the
// test is r <= 0, a negative value counts as success: a call returning -1 stores -1 in resultCode,
// runs copy and returns 0, so a Run-based method never returns a negative code.
template <class Facade, class Call, class Copy>
int CLVELDWrapper::Run(const char* location, const char* step, Call call, Copy copy) {
  Facade object;
  const int r = call(object);
  // Written before the branch, so resultCode holds the facade's value on failure too; a second Run
  // in the same method replaces it.
  resultCode = r;
  if (r <= 0) {
    copy(object);
    return 0;
  }
  // The facade's trace text is read only on this failing path; success leaves no line.
  CL_TRACE(location, step, r, object.GetErrorTrace().getString());
  return r;
}

int CLVELDWrapper::DecryptEncPrivateKeyInfo(const ByteString& encryptedPrivateKeyInfo, const ByteString& password,
                                            ByteString& privateKeyInfoOut) {
  return Run<CLPrivateKey>(
      kVeldDecryptKey, kStepVeldKeyDecrypt, [&](CLPrivateKey& k) { return k.Decrypt(encryptedPrivateKeyInfo, password); },
      [&](CLPrivateKey& k) { privateKeyInfoOut = k.GetKeyData(); });
}

int CLVELDWrapper::EncryptPrivateKey(const ByteString& privateKeyInfo, const ByteString& password,
                                     ByteString& encryptedPrivateKeyInfoOut, int pbeCode) {
  return Run<CLPrivateKey>(
      kVeldEncryptKey, kStepVeldKeyEncrypt,
      [&](CLPrivateKey& k) { return k.Encrypt(pbeCode, privateKeyInfo, password); },
      [&](CLPrivateKey& k) { encryptedPrivateKeyInfoOut = k.GetKeyData(); });
}

int CLVELDWrapper::MakePrivateKeyV2(const ByteString& randomNumber, ByteString& privateKeyInfo) {
  // The facade class rewrites the caller's key itself, and only on success.
  return Run<CLPrivateKey>(
      kVeldMakeKeyV2, kStepVeldKeyV2, [&](CLPrivateKey& k) { return k.MakePrivateKeyV2(randomNumber, privateKeyInfo); },
      [](CLPrivateKey&) {});
}

// Kept outside Run so the trace line and the caller get 91 instead of the facade's value, while
// resultCode still keeps that value: ParseRValue returning 7 leaves resultCode at 7 and returns
// 91. Values of 0 or less return 0, as in Run.
int CLVELDWrapper::GetRValueFromEncPrivateKeyInfo(ByteString& privateKeyInfo, ByteString& randomNumberOut,
                                                  unsigned char keepAttribute) {
  CLPrivateKey key;
  const int r = key.ParseRValue(privateKeyInfo, keepAttribute);
  resultCode = r;
  if (r > 0) {
    CL_TRACE(kVeldRValue, kStepVeldRValue, kRValueFailed, key.GetErrorTrace().getString());
    return kRValueFailed;
  }
  // Read only after a successful parse, so randomNumberOut is untouched when ParseRValue fails.
  randomNumberOut = key.GetRandomNumber();
  return 0;
}

// Both outputs are written in one copy, so a failed parse never leaves one updated and the other
// not.
int CLVELDWrapper::ParsePFX(const ByteString& pfx, const ByteString& password, ByteString& certificateOut,
                            ByteString& privateKeyInfoOut) {
  return Run<CLPFX>(
      kVeldParsePfx, kStepVeldParsePfx, [&](CLPFX& p) { return p.ParsePFX(pfx, password); },
      [&](CLPFX& p) {
        certificateOut = p.GetCert();
        privateKeyInfoOut = p.GetPrivateKeyInfo();
      });
}

int CLVELDWrapper::MakePFX(const ByteString& certificate, const ByteString& privateKeyInfo,
                           const ByteString& password, ByteString& pfxOut) {
  return Run<CLPFX>(
      kVeldMakePfx, kStepVeldMakePfx, [&](CLPFX& p) { return p.MakePFX(certificate, privateKeyInfo, password); },
      [&](CLPFX& p) { pfxOut = p.GetPFX(); });
}

// The output format is fixed to kEnvelopInContentInfo; callers choose only the recipient
// certificate and the data.
int CLVELDWrapper::EnvelopData(const ByteString& recipientCertificate, const ByteString& data,
                               ByteString& envelopedDataOut) {
  return Run<CLEnvelopedData>(
      kVeldEnvelop, kStepVeldEnvelop,
      [&](CLEnvelopedData& e) { return e.Envelop(kEnvelopInContentInfo, recipientCertificate, data); },
      [&](CLEnvelopedData& e) { envelopedDataOut = e.GetOutput(); });
}

int CLVELDWrapper::OpenEnvelopedData(const ByteString& envelopedData, const ByteString& certificate,
                                     const ByteString& privateKeyInfo, ByteString& contentOut) {
  return Run<CLEnvelopedData>(
      kVeldOpen, kStepVeldOpen,
      [&](CLEnvelopedData& e) { return e.OpenEnvelop(envelopedData, certificate, privateKeyInfo); },
      [&](CLEnvelopedData& e) { contentOut = e.GetOutput(); });
}

int CLVELDWrapper::MakeSignedData(const ByteString& certificate, const ByteString& privateKeyInfo,
                                  const ByteString& data, ByteString& signedDataOut) {
  return Run<CLSignedData>(
      kVeldMakeSigned, kStepVeldMakeSigned,
      [&](CLSignedData& s) { return s.MakeSignedData(kSignInContentInfo, certificate, privateKeyInfo, data); },
      [&](CLSignedData& s) { signedDataOut = s.GetSignedData(); });
}

int CLVELDWrapper::MakeSignedData_Hash(const ByteString& certificate, const ByteString& privateKeyInfo,
                                       const ByteString& hash, int hashAlgorithm, ByteString& signedDataOut) {
  return Run<CLSignedData>(
      kVeldMakeSignedHash, kStepVeldMakeSignedHash,
      [&](CLSignedData& s) {
        return s.MakeSignedData_Hash(kDetachedContent, certificate, privateKeyInfo, hash, hashAlgorithm);
      },
      [&](CLSignedData& s) { signedDataOut = s.GetSignedData(); });
}

int CLVELDWrapper::AddSignedData(const ByteString& certificate, const ByteString& privateKeyInfo,
                                 const ByteString& signedData, ByteString& signedDataOut) {
  return Run<CLSignedData>(
      kVeldAddSigned, kStepVeldAddSigned,
      [&](CLSignedData& s) { return s.AddSignedData(kSignInContentInfo, certificate, privateKeyInfo, signedData); },
      [&](CLSignedData& s) { signedDataOut = s.GetSignedData(); });
}

// The content is handed out only when VerifySignedData returns 0 or less, never from a failed
// check.
int CLVELDWrapper::VerifySignedData(const ByteString& signedData, ByteString& contentOut) {
  return Run<CLSignedData>(
      kVeldVerifySigned, kStepVeldVerifySigned, [&](CLSignedData& s) { return s.VerifySignedData(signedData); },
      [&](CLSignedData& s) { contentOut = s.GetContent(); });
}

// Checks the signed data against the caller's hash and hands out the certificate the facade
// reports, not any content.
int CLVELDWrapper::VerifySignedData_Hash(const ByteString& signedData, const ByteString& hash,
                                         ByteString& certificateOut) {
  return Run<CLSignedData>(
      kVeldVerifySignedHash, kStepVeldVerifySignedHash,
      [&](CLSignedData& s) { return s.VerifySignedData_Hash(signedData, hash); },
      [&](CLSignedData& s) { certificateOut = s.GetCert(); });
}

// Calls ParseSignedData rather than a verify call before handing out GetCert;
// VerifySignedData_Hash hands out the same getter after its check.
int CLVELDWrapper::GetCertFromSignedData(const ByteString& signedData, ByteString& certificateOut) {
  return Run<CLSignedData>(
      kVeldCertFromSigned, kStepVeldParseSigned, [&](CLSignedData& s) { return s.ParseSignedData(signedData); },
      [&](CLSignedData& s) { certificateOut = s.GetCert(); });
}

// The facade call fills the object, and the text handed out comes from the separate getter
// GetSigningTimeText.
int CLVELDWrapper::GetSigningTime(const ByteString& signedData, ByteString& signingTimeOut) {
  return Run<CLSignedData>(
      kVeldSigningTime, kStepVeldSigningTime, [&](CLSignedData& s) { return s.GetSigningTime(signedData); },
      [&](CLSignedData& s) { signingTimeOut = s.GetSigningTimeText(); });
}

int CLVELDWrapper::MakeSignature(int hashAlgorithm, const ByteString& certificate, const ByteString& privateKeyInfo,
                                 const ByteString& data, ByteString& signatureOut) {
  // The facade writes into this local, not into signatureOut, so the caller's buffer changes only
  // when Run copies it after success.
  ByteString signature;
  return Run<CLSignedData>(
      kVeldMakeSignature, kStepVeldMakeSignature,
      [&](CLSignedData& s) { return s.MakeSignature(hashAlgorithm, certificate, privateKeyInfo, data, signature); },
      [&](CLSignedData&) { signatureOut = signature; });
}

// Nothing is handed out, so the return value is the whole answer: 0 when the check returns 0 or
// less, the facade's code otherwise. usePSS is forwarded unchanged.
int CLVELDWrapper::VerifySignature(const ByteString& certificate, const ByteString& data,
                                   const ByteString& signature, int hashAlgorithm, int usePSS) {
  return Run<CLSignedData>(
      kVeldVerifySignature, kStepVeldVerifySignature,
      [&](CLSignedData& s) { return s.VerifySignature(certificate, data, signature, hashAlgorithm, usePSS); },
      [](CLSignedData&) {});
}

int CLVELDWrapper::Encrypt(const ByteString& key, const ByteString& iv, const ByteString& data,
                           ByteString& ciphertextOut) {
  // Cipher and mode are fixed to ALGID_DES_EDE3 with ENCMODE_CBC; Decrypt below uses the same
  // pair, so only key, iv and data vary between calls.
  return Run<CLCrypto>(
      kVeldEncrypt, kStepVeldEncrypt, [&](CLCrypto& c) { return c.Encrypt(ALGID_DES_EDE3, ENCMODE_CBC, key, iv, data); },
      [&](CLCrypto& c) { ciphertextOut = c.GetOutput(); });
}

int CLVELDWrapper::Decrypt(const ByteString& key, const ByteString& iv, const ByteString& ciphertext,
                           ByteString& plaintextOut) {
  return Run<CLCrypto>(
      kVeldDecrypt, kStepVeldDecrypt,
      [&](CLCrypto& c) { return c.Decrypt(ALGID_DES_EDE3, ENCMODE_CBC, key, iv, ciphertext); },
      [&](CLCrypto& c) { plaintextOut = c.GetOutput(); });
}

int CLVELDWrapper::Random(int length, ByteString& randomOut) {
  // length goes to the facade as given; any check on zero or negative lengths is CLCrypto's.
  return Run<CLCrypto>(
      kVeldRandom, kStepVeldRandom, [&](CLCrypto& c) { return c.Random(length); },
      [&](CLCrypto& c) { randomOut = c.GetRandom(); });
}

int CLVELDWrapper::MakeHash(const ByteString& data, ByteString& hashOut, int algorithm) {
  // The algorithm comes last in this method's parameters but first in the facade call; MakeHashBig
  // does the same with a file path in place of the data.
  return Run<CLHash>(
      kVeldHash, kStepVeldHash, [&](CLHash& h) { return h.MakeHash(algorithm, data); },
      [&](CLHash& h) { hashOut = h.GetHash(); });
}

int CLVELDWrapper::MakeHashBig(const char* path, ByteString& hashOut, int algorithm) {
  return Run<CLHash>(
      kVeldHashBig, kStepVeldHashBig, [&](CLHash& h) { return h.MakeHashBig(algorithm, path); },
      [&](CLHash& h) { hashOut = h.GetHash(); });
}

int CLVELDWrapper::Base64Enc(const ByteString& input, ByteString& output) {
  // WQBase::base64Encode is a static call with no facade object and no trace of its own, so the
  // line carries the fixed detail text. resultCode keeps WQBase's value while the caller gets
  // 9904; a value of 0 or less returns 0.
  resultCode = WQBase::base64Encode(input, output);
  if (resultCode > 0) {
    CL_TRACE(kVeldBase64Enc, kStepVeldBase64Enc, kBase64EncodeFailed, kDetailBase64Enc);
    return kBase64EncodeFailed;
  }
  return 0;
}

int CLVELDWrapper::Base64Dec(const ByteString& input, ByteString& output) {
  // Same shape as Base64Enc, with 9903 and the decode texts.
  resultCode = WQBase::base64Decode(input, output);
  if (resultCode > 0) {
    CL_TRACE(kVeldBase64Dec, kStepVeldBase64Dec, kBase64DecodeFailed, kDetailBase64Dec);
    return kBase64DecodeFailed;
  }
  return 0;
}

int CLVELDWrapper::VerifyCert(const ByteString& certificate) {
  CLCertificate cert;
  const int r = cert.VerifyCertificate(certificate);
  resultCode = r;
  // Unlike Run, a value of 0 or less is returned as it stands, so a negative code from
  // VerifyCertificate reaches the caller; any positive value becomes 92 while resultCode keeps the
  // original.
  if (r <= 0) return r;
  CL_TRACE(kVeldVerifyCert, kStepVeldVerifyCert, kVerifyCertFailed, cert.GetErrorTrace().getString());
  return kVerifyCertFailed;
}

int CLVELDWrapper::VerifyVID(const ByteString& certificate, const ByteString& randomNumber,
                             const ByteString& identityNumber) {
  return Run<CLCertificate>(
      kVeldVerifyVID, kStepVeldVerifyVID,
      [&](CLCertificate& c) { return c.VerifyVID(certificate, randomNumber, identityNumber); }, [](CLCertificate&) {});
}

int CLVELDWrapper::CheckCertPolicyOID(const ByteString& policyOID, const ByteString& certificate) {
  // same stays false unless the parse succeeds and copy compares the policy OID with the caller's
  // bytes. If the parse returns 0 and the OIDs match, 90 is returned; if they differ, 0. If the
  // parse returns 5, 5 comes back and same is never read.
  bool same = false;
  const int r = Run<CLCertificate>(
      kVeldPolicyCheck, kStepVeldPolicyParse, [&](CLCertificate& c) { return c.ParseCertificate(certificate); },
      [&](CLCertificate& c) { same = c.GetPolicyOID() == policyOID; });
  // The answer is inverted as callers have always read it: 90 means the
  // certificate does carry that policy.
  if (r > 0) return r;
  return same ? kHasPolicy : 0;
}

int CLVELDWrapper::GetPolicyOID(const ByteString* certificate, ByteString* policyOIDOut) {
  // Checked before Run, so 4096 comes back with no trace line and resultCode left as it was.
  if (!certificate || !policyOIDOut) return kNullArgument;
  return Run<CLCertificate>(
      kVeldPolicy, kStepVeldCertParse, [&](CLCertificate& c) { return c.ParseCertificate(*certificate); },
      [&](CLCertificate& c) { *policyOIDOut = c.GetPolicyOID(); });
}

int CLVELDWrapper::GetIssuerDNOrganization(const ByteString& certificate, ByteString& organizationOut) {
  // Hands out whatever the certificate class returns for component index 1, and only after a
  // successful parse.
  return Run<CLCertificate>(
      kVeldIssuerOrg, kStepVeldCertParse, [&](CLCertificate& c) { return c.ParseCertificate(certificate); },
      [&](CLCertificate& c) { organizationOut = c.GetDNComponent(1); });
}

int CLVELDWrapper::GetSubjectFullDN(const ByteString& certificate, ByteString& subjectDNOut) {
  return Run<CLCertificate>(
      kVeldSubjectDN, kStepVeldCertParse, [&](CLCertificate& c) { return c.ParseCertificate(certificate); },
      [&](CLCertificate& c) { subjectDNOut = c.GetSubjectDN(); });
}

int CLVELDWrapper::GetTermOfValidity(const ByteString& certificate, ByteString& notBeforeOut,
                                     ByteString& notAfterOut) {
  // Both dates are handed out as the certificate class keeps them, with no time format; the
  // ParseCert overloads taking a format give formatted times.
  return Run<CLCertificate>(
      kVeldTerm, kStepVeldCertParseLong, [&](CLCertificate& c) { return c.ParseCertificate(certificate); },
      [&](CLCertificate& c) {
        notBeforeOut = c.GetStartDate();
        notAfterOut = c.GetEndDate();
      });
}

int CLVELDWrapper::ParseCert(const ByteString& certificate, ByteString& serialNumberOut, ByteString& issuerDNOut,
                             ByteString& subjectDNOut, ByteString& notBeforeOut, ByteString& notAfterOut,
                             ByteString& crlURLOut) {
  // A null format makes the full overload hand out the unformatted GetStartDate and GetEndDate
  // texts.
  return ParseCert(certificate, serialNumberOut, issuerDNOut, subjectDNOut, nullptr, notBeforeOut, notAfterOut,
                   crlURLOut);
}

int CLVELDWrapper::ParseCert(const ByteString& certificate, ByteString& serialNumberOut, ByteString& issuerDNOut,
                             ByteString& subjectDNOut, const char* timeFormat, ByteString& notBeforeOut,
                             ByteString& notAfterOut, ByteString& crlURLOut) {
  // These three are read into locals and dropped, so every ParseCert overload takes the one path
  // below and shares its trace location.
  ByteString version, signatureAlgorithmName, policyOID;
  return ParseCert(certificate, serialNumberOut, issuerDNOut, version, subjectDNOut, timeFormat, notBeforeOut,
                   notAfterOut, crlURLOut, signatureAlgorithmName, policyOID);
}

int CLVELDWrapper::ParseCert(const ByteString& certificate, ByteString& serialNumberOut, ByteString& issuerDNOut,
                             ByteString& versionOut, ByteString& subjectDNOut, const char* timeFormat,
                             ByteString& notBeforeOut, ByteString& notAfterOut, ByteString& crlURLOut,
                             ByteString& signatureAlgorithmNameOut, ByteString& policyOIDOut) {
  // With a caller's format the two times are formatted before anything is
  // handed out: a format the certificate class refuses fails the call
  // rather than hand out empty times as if they were read.
  ByteString notBefore, notAfter;
  return Run<CLCertificate>(
      kVeldParseCert, kStepVeldCertParseLong,
      [&](CLCertificate& c) {
        // Each step returns as soon as a code is set: a failed parse skips formatting, and
        // FormatNotAfter runs only when FormatNotBefore left GetResultCode at 0. The lambda's
        // return is the value Run judges.
        int r = c.ParseCertificate(certificate);
        // Without a format the parse value is final; a negative one goes to Run, which treats it
        // as success.
        if (r > 0 || !timeFormat) return r;
        notBefore = c.FormatNotBefore(timeFormat);
        if (c.GetResultCode() != 0) return c.GetResultCode();
        notAfter = c.FormatNotAfter(timeFormat);
        return c.GetResultCode();
      },
      [&](CLCertificate& c) {
        serialNumberOut = c.GetSerialNo();
        issuerDNOut = c.GetIssuerDN();
        versionOut = c.GetVersion();
        subjectDNOut = c.GetSubjectDN();
        // timeFormat picks, per call, between the formatted locals filled in the lambda above and
        // the raw dates.
        notBeforeOut = timeFormat ? notBefore : c.GetStartDate();
        notAfterOut = timeFormat ? notAfter : c.GetEndDate();
        crlURLOut = c.GetCRLDP();
        signatureAlgorithmNameOut = c.GetSignAlgName();
        policyOIDOut = c.GetPolicyOID();
      });
}

int CLVELDWrapper::CheckTermOfValidity() {
  // The facade's value is returned as it stands and resultCode is not written, here and in the
  // next three methods.
  CLCertificate cert;
  return cert.CheckTermOfValidaty();
}

int CLVELDWrapper::CheckTermOfValidity(const ByteString& certificate) {
  CLCertificate cert;
  return cert.CheckTermOfValidaty(certificate);
}

int CLVELDWrapper::CheckValidityAtDate(const ByteString& certificate, int64_t time) {
  CLCertificate cert;
  return cert.CheckValidityTermAtSpecialDate(certificate, time);
}

int CLVELDWrapper::CheckRevocation(const ByteString& certificate, const ByteString& caCertificate,
                                   const ByteString& crl, unsigned char* revokedOut) {
  // revokedOut goes to isRevocked as given, with no null check in this method.
  CLCertListProcess process;
  return process.isRevocked(certificate, caCertificate, crl, revokedOut);
}

int CLVELDWrapper::ParseCRL(const ByteString& crl, int* versionOut, ByteString& signatureAlgorithmOut,
                            ByteString& issuerDNOut, ByteString& thisUpdateOut, ByteString& nextUpdateOut,
                            int* revokedCountOut) {
  return Run<CLCertListProcess>(
      kVeldParseCrl, kStepVeldParseCrl, [&](CLCertListProcess& p) { return p.ParseCRL(crl); },
      [&](CLCertListProcess& p) {
        // versionOut and revokedCountOut may be null and are then skipped; the ByteString outputs
        // are all written on success.
        if (versionOut) *versionOut = p.GetVersion();
        signatureAlgorithmOut = p.GetSignatureAlg();
        issuerDNOut = p.GetIssuerDN();
        thisUpdateOut = p.GetThisUpdate();
        nextUpdateOut = p.GetNextUpdate();
        if (revokedCountOut) *revokedCountOut = p.GetRevokedCnt();
      });
}

int CLVELDWrapper::ParseTimeStampToken(const ByteString& token, ByteString& tsaNameOut, ByteString& tsaSubjectDNOut,
                                       ByteString& policyOut, ByteString& hashAlgorithmOut,
                                       ByteString& hashedMessageOut, ByteString& serialNumberOut,
                                       ByteString& genTimeOut, ByteString& nonceOut, ByteString& tsaCertificateOut) {
  // Two Runs share one location: the token first, then the TSA certificate it carried. A failed
  // token parse returns before the certificate is touched and leaves every output as it was. The
  // second Run parses tsaCertificateOut, the value the first just handed out, and its value
  // replaces the first one in resultCode.
  int r = Run<CLTimeStampToken>(
      kVeldTimeStamp, kStepVeldTimeStampParse, [&](CLTimeStampToken& t) { return t.ParseTimeStampToken(token); },
      [&](CLTimeStampToken& t) {
        policyOut = t.GetPolicy();
        hashAlgorithmOut = t.GetHashAlg();
        hashedMessageOut = t.GetHashedMsg();
        serialNumberOut = t.GetSerialNum();
        genTimeOut = t.GetGenTime();
        nonceOut = t.GetNonce();
        tsaCertificateOut = t.GetTSACert();
      });
  if (r > 0) return r;
  // The token's fields stay written when the TSA certificate does not parse.
  return Run<CLCertificate>(
      kVeldTimeStamp, kStepVeldTsaCertParse, [&](CLCertificate& c) { return c.ParseCertificate(tsaCertificateOut); },
      [&](CLCertificate& c) {
        tsaSubjectDNOut = c.GetSubjectDN();
        ByteString name;
        // Reads tsaSubjectDNOut, written on the line above, and collects the cn= component in a
        // local before it reaches tsaNameOut.
        clfacade::CopyDnComponent(tsaSubjectDNOut, "cn=", name);
        tsaNameOut = name;
      });
}

int CLVELDWrapper::getParseCRLInfo(const ByteString& crl, int* versionOut, ByteString& issuerDNOut,
                                   ByteString& thisUpdateOut, ByteString& nextUpdateOut,
                                   ByteString& signatureAlgorithmOut, int* revokedCountOut,
                                   ByteString& revokedListOut) {
  // All outputs go straight into the facade call, which writes them itself. Because copy is empty,
  // Run's rule of handing out only on success does not guard them, and what they hold after a
  // failure is up to CLCertListProcess.
  return Run<CLCertListProcess>(
      kVeldCrlInfo, kStepVeldCrlInfo,
      [&](CLCertListProcess& p) {
        return p.getParseCRLInfo(crl, versionOut, issuerDNOut, thisUpdateOut, nextUpdateOut, signatureAlgorithmOut,
                                 revokedCountOut, revokedListOut);
      },
      [](CLCertListProcess&) {});
}
