// Every text of the validation client that a caller can see: trace locations,
// step texts, details, the general message and the dump file name. The
// server's operators and the callers' support staff search for these exact
// bytes, so they stay byte for byte as the client has always written them,
// odd spacing included. Korean texts leave here in code page 949. Public:
// the exported client above reports in the same words.
#pragma once

#include <string>

#include "Cp949.h"

namespace cltext {

// Locations ("class::method") of the trace lines.
inline constexpr const char kRoamingParse[] = "CLRoamingMessage::ParseRoamingMessage";
// Each location here is the first argument of a trace line and names the class and method where
// the failure was seen; the step text beside it names the call inside that method.
inline constexpr const char kRoamingMake[] = "CLRoamingMessage::MakeRoamingMessage";
inline constexpr const char kPlainParse[] = "CLPlain::ParsePlain";
inline constexpr const char kAlertParse[] = "CLAlert::ParseAlert";
inline constexpr const char kHandshakeParse[] = "CLHandshake::ParseHandshake";
inline constexpr const char kApplicationDataParse[] = "CLApplicationData::ParseApplicationData";
inline constexpr const char kManagerMakePlain[] = "CLSecureManager::MakePlainData";
inline constexpr const char kManagerParsePlain[] = "CLSecureManager::ParsePlain";
inline constexpr const char kManagerMakeAlert[] = "CLSecureManager::MakeAlert";
inline constexpr const char kManagerParseAlert[] = "CLSecureManager::ParseAlert";
// The three CCVAClientAPI locations and the CSecureTunnel and CSocketClient ones below name the
// upper layers, in the same class::method form as the facade classes.
inline constexpr const char kApiVerify[] = "CCVAClientAPI::API_Verify";
inline constexpr const char kApiRegisterCert[] = "CCVAClientAPI::API_RegisterCert";
inline constexpr const char kProcessMessage[] = "CCVAClientAPI::ProcessMessage";
inline constexpr const char kTunnelConnect[] = "CSecureTunnel::Connect";
inline constexpr const char kTunnelPlain[] = "CSecureTunnel::ProcessPlainData";
inline constexpr const char kSocketConnect[] = "CSocketClient::SocketConnect";
inline constexpr const char kSocketSend[] = "CSocketClient::Send";
inline constexpr const char kSocketWrite[] = "CSocketClient::Write";
inline constexpr const char kSocketRecv[] = "CSocketClient::Recv";

// Steps that name the failed call as the source writes it.
inline constexpr const char kStepPlainMake[] = "plain.MakePlain";
inline constexpr const char kStepPlainParse[] = "plain.ParsePlain";
inline constexpr const char kStepAlertMake[] = "alert.MakeAlert";
inline constexpr const char kStepAlertParse[] = "alert.ParseAlert";
// Unlike its neighbours this step has no object prefix, only the method name.
inline constexpr const char kStepProcessMessage[] = "ProcessMessage";
inline constexpr const char kStepRoamingMake[] = "roamingMessage.MakeRoamingMessage";
inline constexpr const char kStepTunnelConnect[] = "secureTunnel.Connect";
inline constexpr const char kStepTunnelRequest[] = "secureTunnel.Request";
inline constexpr const char kStepRoamingParse[] = "roamingMessage.ParseRoamingMessage";
// Describes an outcome rather than a call, though it sits among the call steps.
inline constexpr const char kStepResultFail[] = "Roaming Message Result Fail";
// The m_pSocketClient and m_pSecureManager steps name calls made through those members. The ones
// ending in fail carry the outcome in the text itself, so Send, Recv and m_pSocketClient->Send
// fail are separate strings to search for.
inline constexpr const char kStepSocketConnect[] = "m_pSocketClient->Connect";
inline constexpr const char kStepManagerMakePlain[] = "m_pSecureManager->MakePlainData";
inline constexpr const char kStepSocketSendFail[] = "m_pSocketClient->Send fail";
inline constexpr const char kStepAlertFromServer[] = "Alert Message from Server.";
inline constexpr const char kStepManagerParsePlain[] = "m_pSecureManager->ParsePlain";
inline constexpr const char kStepSend[] = "Send";
inline constexpr const char kStepRecv[] = "Recv";

// Steps and details of failures a method detects itself.
inline constexpr const char kStepRoamingNull[] = "RoamingMessage is NULL.";
// Pairs with kDetailInaddrNone: the step names the failed inet_addr call, and the detail names
// INADDR_NONE, the value that sockets function returns for an address it cannot parse.
inline constexpr const char kStepInetAddr[] = "inet_addr fail";
inline constexpr const char kDetailInaddrNone[] = "INADDR_NONE";
inline constexpr const char kStepConnectFail[] = "connect fail";
// A printf-style format taking a string, an int and a string in that order; arguments of other
// types, or fewer of them, are undefined behaviour with that family of functions.
inline constexpr const char kDetailConnectFail[] = "[%s:%d][%s] - connect fail";
inline constexpr const char kStepRecvFail[] = "recv fail";
inline constexpr const char kStepCallocFail[] = "calloc fail";
// Takes two unsigned ints, the announced length first and the limit second: 70000 and 65536 give
// announced length 70000 exceeds the limit of 65536 bytes.
inline constexpr const char kDetailFrameTooLong[] = "announced length %u exceeds the limit of %u bytes";
inline constexpr const char kStepSendFail[] = "send fail";
// Details for a reply whose item count or result code the method checks itself.
inline constexpr const char kDetailItemCountZero[] = "item count is zero!!";
inline constexpr const char kDetailResultNotNumber[] = "result code is not a number!!";
// 255 is the largest value one length byte holds, so a field of 256 bytes or more cannot be framed
// with it.
inline constexpr const char kDetailFieldTooLong[] = "a field longer than 255 bytes does not fit its length byte";

// ---- Certificate, CRL and time-stamp facade (CLCertificate, CLCertListProcess,
// CLTimeStampToken) ----
inline constexpr const char kCertVerify[] = "CLCertificate::VerifyCertificate";
// Locations of the certificate, CRL and time-stamp classes, each the method whose own failures a
// trace line reports.
inline constexpr const char kCertVerifyVID[] = "CLCertificate::VerifyVID";
inline constexpr const char kCertParse[] = "CLCertificate::ParseCertificate";
inline constexpr const char kCertMakeIssuerURL[] = "CLCertificate::MakeIssuerURL";
inline constexpr const char kCertCheckTerm[] = "CLCertificate::CheckTermOfValidaty";
inline constexpr const char kCertCheckAtDate[] = "CLCertificate::CheckValidityTermAtSpecialDate";
inline constexpr const char kCrlIsRevoked[] = "CLCertListProcess::isRevocked";
inline constexpr const char kCrlParse[] = "CLCertListProcess::ParseCRL";
inline constexpr const char kCrlParseInfo[] = "CLCertListProcess::getParseCRLInfo";
inline constexpr const char kTsParse[] = "CLTimeStampToken::ParseTimeStampToken";
// Steps in lower-case object.method form name the library call that failed inside the locations
// above.
inline constexpr const char kStepCertUtilParse[] = "certUtil.parseCertificate";
inline constexpr const char kStepIdUtilVerifyVID[] = "idutil.verifyVIDWithCert";
// The four format2K steps share the one detail kDetailFormatFailed, so the step alone tells which
// of the start, end, this-update or next-update dates could not be formatted.
inline constexpr const char kStepStartDateFormat[] = "m_bsStartDate.format2K";
inline constexpr const char kStepEndDateFormat[] = "m_bsEndDate.format2K";
inline constexpr const char kStepThisUpdateFormat[] = "m_bsThisUpdate.format2K";
inline constexpr const char kStepNextUpdateFormat[] = "m_bsNextUpdate.format2K";
inline constexpr const char kDetailFormatFailed[] = "Fail Format2K";
inline constexpr const char kStepCheckCrlDp[] = "Check CRL DP";
inline constexpr const char kStepCheckValidity[] = "Check Validity Of Cert";
inline constexpr const char kStepParseCertificate[] = "ParseCertificate";
// An outcome used as a step: the text states that verification is not supported rather than naming
// a failed call.
inline constexpr const char kStepNotSupported[] = "certificate verification is not supported";
// Same bytes as kStepVeldTsaCertParse further down; a trace line with this step is told apart from
// that one only by its location.
inline constexpr const char kStepCertificateParse[] = "certificate.ParseCertificate";
inline constexpr const char kStepCertificateAtDate[] = "certificate.CheckValidityTermAtSpecialDate";
inline constexpr const char kStepCertListParse[] = "certListProcess.parseCertList";
inline constexpr const char kStepCertListIsRevoked[] = "certListProcess.isRevoked";
inline constexpr const char kStepCertListEntry[] = "certListProcess.getRevokedCertificate";
inline constexpr const char kStepTsParse[] = "timeStampResponseProcess.parseTimeStampToken";
// kStepNoCaCertificate with kDetailNoCaCertificate, and kStepCrlNotCurrent with
// kDetailCrlNotCurrent, are step and detail pairs for conditions a method finds itself.
inline constexpr const char kStepNoCaCertificate[] = "no CA certificate";
inline constexpr const char kDetailNoCaCertificate[] = "a revocation answer needs the CA certificate that signed the CRL";
inline constexpr const char kStepCrlNotCurrent[] = "Check Term Of CRL";
inline constexpr const char kDetailCrlNotCurrent[] = "now is outside thisUpdate to nextUpdate of the CRL";
// The Korean texts come from functions rather than constexpr arrays because each goes through KS,
// the code page 949 conversion; the Step and Detail endings say which slot of a trace line the
// text fills.
inline const char* NoPolicyStep() { return KS("인증서에 정책이 없습니다").c_str(); }
inline const char* NoCrlDpDetail() { return KS("CRL_DP가 없습니다.").c_str(); }
inline const char* NotInValidityDetail() { return KS("해당일은 인증서의 유효기간이 아닙니다.").c_str(); }
inline const char* OtherIssuerCrlDetail() { return KS("해당인증서의 발행기관에서 배포한 CRL이 아닙니다.").c_str(); }
// ---- end of the certificate, CRL and time-stamp facade texts ----

// Where an answer that does not parse is left for inspection.
inline constexpr const char kWrongRoamingMessageFile[] = "./wrongRoamingMessage.txt";

// Korean texts (code page 949 after conversion).
inline const char* RoamingLengthError() { return KS("로밍 메시지 길이가 잘못 되어 있습니다.").c_str(); }
// One length error per message type, differing only in the name of the message.
inline const char* PlainLengthError() { return KS("Plain Message 길이가 잘못 되어 있습니다.").c_str(); }
inline const char* AlertLengthError() { return KS("Alert Message 길이가 잘못 되어 있습니다.").c_str(); }
inline const char* HandshakeLengthError() { return KS("Secure Message 길이가 잘못 되어 있습니다.").c_str(); }
inline const char* ApplicationDataLengthError() {
  return KS("Application Data Message 길이가 잘 못 되어 있습니다.").c_str();
}
// Unlike the other Korean helpers, this returns the std::string from KS by reference, so callers
// that need a char pointer call c_str themselves.
inline const std::string& VerifyRequestFailed() { return KS("검증데이터 요청에 실패하였습니다."); }

// ---- The crypto facade classes: cipher and hash, private key and PFX,
// signed and enveloped data.

// Their locations.
inline constexpr const char kCryptoEncrypt[] = "CLCrypto::Encrypt";
// Locations of the crypto facade classes, each the class::method whose own failure a trace line
// reports; a CLVELDWrapper line, when there is one, carries that trace under it.
inline constexpr const char kCryptoDecrypt[] = "CLCrypto::Decrypt";
inline constexpr const char kCryptoRandom[] = "CLCrypto::Random";
inline constexpr const char kHashMake[] = "CLHash::MakeHash";
inline constexpr const char kHashMakeBig[] = "CLHash::MakeHashBig";
inline constexpr const char kKeyDecrypt[] = "CLPrivateKey::Decrypt";
inline constexpr const char kKeyParseRValue[] = "CLPrivateKey::ParseRValue";
inline constexpr const char kKeyEncrypt[] = "CLPrivateKey::Encrypt";
inline constexpr const char kKeyMakeV2[] = "CLPrivateKey::MakePrivateKeyV2";
inline constexpr const char kPfxParse[] = "CLPFX::ParsePFX";
inline constexpr const char kPfxMake[] = "CLPFX::MakePFX";
inline constexpr const char kSignedMake[] = "CLSignedData::MakeSignedData";
inline constexpr const char kSignedMakeHash[] = "CLSignedData::MakeSignedData_Hash";
inline constexpr const char kSignedAdd[] = "CLSignedData::AddSignedData";
inline constexpr const char kSignedVerify[] = "CLSignedData::VerifySignedData";
inline constexpr const char kSignedVerifyHash[] = "CLSignedData::VerifySignedData_Hash";
inline constexpr const char kSignedParse[] = "CLSignedData::ParseSignedData";
inline constexpr const char kSignedParseMulti[] = "CLSignedData::ParseSignedDataMultiCert";
inline constexpr const char kSignedSigningTime[] = "CLSignedData::GetSigningTime";
inline constexpr const char kSignedMakeSignature[] = "CLSignedData::MakeSignature";
inline constexpr const char kSignedVerifySignature[] = "CLSignedData::VerifySignature";
inline constexpr const char kEnvelop[] = "CLEnvelopedData::Envelop";
inline constexpr const char kOpenEnvelop[] = "CLEnvelopedData::OpenEnvelop";

// Steps that name the failed call as the source writes it.
inline constexpr const char kStepEncryptData[] = "encrypt.EncryptData_NoGenKey";
inline constexpr const char kStepDecryptData[] = "encrypt.DecryptData_NoGenKey";
inline constexpr const char kStepGenerateRandom[] = "random.GenerateRandom";
inline constexpr const char kStepDigestData[] = "wqHash.DigestData";
// Init, Update and Final each have their own step next to the one-shot DigestData, so a trace
// tells which phase of a digest failed.
inline constexpr const char kStepDigestInit[] = "wqHash.DigestData_Init";
inline constexpr const char kStepDigestUpdate[] = "wqHash.DigestData_Update";
inline constexpr const char kStepDigestFinal[] = "wqHash.DigestData_Final";
// The pkcs8, pkcs12, signedData and envData steps name the library object and call in lower case,
// as the facade classes' failures report them.
inline constexpr const char kStepPkcs8Decrypt[] = "pkcs8.getPrivateKeyInfo";
inline constexpr const char kStepGetRandomNumber[] = "privateKeyInfo.getRandomNumber";
inline constexpr const char kStepPkcs8SetKey[] = "pkcs8.setPrivateKeyInfo";
inline constexpr const char kStepPkcs8Encrypt[] = "pkcs8.getPKCS8Data";
inline constexpr const char kStepSetRandomNumber[] = "privateKeyInfo.setRandomNumber";
inline constexpr const char kStepPkcs12Read[] = "pkcs12.setPKCS12Data";
inline constexpr const char kStepPkcs12GetPair[] = "pkcs12.getKeyAndCert.";  // the full stop is the client's
inline constexpr const char kStepPkcs12SetPair[] = "pkcs12.setKeyAndCert";
inline constexpr const char kStepPkcs12Make[] = "pkcs12.makePKCS12Data";
inline constexpr const char kStepSetContent[] = "signedData.setTobeSignedData";
inline constexpr const char kStepSetContentHash[] = "signedData.setTobeSignedData_Hash";
inline constexpr const char kStepSetSignedData[] = "signedData.setSignedData";
inline constexpr const char kStepAddSigner[] = "signedData.addSignerCert";
inline constexpr const char kStepMakeSignedData[] = "signedData.makeSignedData";
inline constexpr const char kStepParseSignedData[] = "signedDataProcess.parseSignedData";
inline constexpr const char kStepGetSigningTime[] = "signedDataProcess.getSigningTime";
// The same format2K step form as the certificate dates above, here for the signing time.
inline constexpr const char kStepFormatSigningTime[] = "m_bsSigningTime.format2K";
inline constexpr const char kStepGenSignature[] = "privateKey.genSignature";
inline constexpr const char kStepVerifySignature[] = "publicKey.verifySignatureWithCert";
inline constexpr const char kStepAddRecipient[] = "envData.addRecipientByCert";
inline constexpr const char kStepMakeEnveloped[] = "envData.makeEnvelopedData";
inline constexpr const char kStepSetRecipient[] = "envDataProcess.setRecipientIdentifier";
inline constexpr const char kStepParseEnveloped[] = "envDataProcess.parseEnvelopedData";
inline constexpr const char kStepGetContent[] = "envDataProcess.getContent";

// Details of failures a method detects itself.
inline constexpr const char kDetailNoSigningTime[] = "signingTime of the first signer does not exist.";

// Korean steps of failures a method detects itself.
inline const char* UnsupportedCipher() { return KS("지원하지 않는 암호화 알고리즘입니다.").c_str(); }
// Korean steps for unsupported inputs and for read or allocation failures the facade methods
// detect themselves, through KS like the texts above.
inline const char* UnsupportedCipherMode() { return KS("지원하지 않는 암호화 알고리즘 모드입니다.").c_str(); }
inline const char* UnsupportedHash() { return KS("지원하지 않는 Hash 알고리즘입니다.").c_str(); }
inline const char* FileNotRead() { return KS("파일을 읽지 못했습니다.").c_str(); }
inline const char* AllocationFailed() { return KS("메모리 할당에 실패하였습니다.").c_str(); }
inline const char* UnsupportedPbe() { return KS("지원되지 않는 PBE 알고리즘 입니다").c_str(); }
inline const char* NotOnePair() { return KS("한쌍 이상의 인증서, 개인키 쌍이 있습니다.").c_str(); }
inline const char* UnsupportedSignedFormat() { return KS("지원하지 않는 서명 포멧입니다.").c_str(); }
inline const char* NoSignerCertificate() { return KS("전자서명에 사용된 인증서가 존재하지 않습니다.").c_str(); }

// ---- The crypto facade CLVELDWrapper and the secured channel ----
inline constexpr const char kVeldDecryptKey[] = "CLVELDWrapper::DecryptEncPrivateKeyInfo";
// One location per CLVELDWrapper method, passed as Run's first argument or to the hand-written
// trace lines, so a line from this layer names the method the client layers called.
inline constexpr const char kVeldEncryptKey[] = "CLVELDWrapper::EncryptPrivateKey";
inline constexpr const char kVeldMakeKeyV2[] = "CLVELDWrapper::MakePrivateKeyV2";
// The trace line under this location carries 91, not the value ParseRValue returned.
inline constexpr const char kVeldRValue[] = "CLVELDWrapper::GetRValueFromEncPrivateKeyInfo";
inline constexpr const char kVeldParsePfx[] = "CLVELDWrapper::ParsePFX";
inline constexpr const char kVeldMakePfx[] = "CLVELDWrapper::MakePFX";
inline constexpr const char kVeldEnvelop[] = "CLVELDWrapper::EnvelopData";
inline constexpr const char kVeldOpen[] = "CLVELDWrapper::OpenEnvelopedData";
inline constexpr const char kVeldMakeSigned[] = "CLVELDWrapper::MakeSignedData";
inline constexpr const char kVeldMakeSignedHash[] = "CLVELDWrapper::MakeSignedData_Hash";
inline constexpr const char kVeldAddSigned[] = "CLVELDWrapper::AddSignedData";
inline constexpr const char kVeldVerifySigned[] = "CLVELDWrapper::VerifySignedData";
inline constexpr const char kVeldVerifySignedHash[] = "CLVELDWrapper::VerifySignedData_Hash";
inline constexpr const char kVeldCertFromSigned[] = "CLVELDWrapper::GetCertFromSignedData";
inline constexpr const char kVeldSigningTime[] = "CLVELDWrapper::GetSigningTime";
inline constexpr const char kVeldMakeSignature[] = "CLVELDWrapper::MakeSignature";
inline constexpr const char kVeldVerifySignature[] = "CLVELDWrapper::VerifySignature";
inline constexpr const char kVeldEncrypt[] = "CLVELDWrapper::Encrypt";
inline constexpr const char kVeldDecrypt[] = "CLVELDWrapper::Decrypt";
inline constexpr const char kVeldRandom[] = "CLVELDWrapper::Random";
inline constexpr const char kVeldHash[] = "CLVELDWrapper::MakeHash";
inline constexpr const char kVeldHashBig[] = "CLVELDWrapper::MakeHashBig";
// Base64Enc and Base64Dec are the two locations whose lines carry the fixed details
// kDetailBase64Enc and kDetailBase64Dec, since WQBase gives no trace of its own.
inline constexpr const char kVeldBase64Enc[] = "CLVELDWrapper::Base64Enc";
inline constexpr const char kVeldBase64Dec[] = "CLVELDWrapper::Base64Dec";
inline constexpr const char kVeldVerifyCert[] = "CLVELDWrapper::VerifyCert";
inline constexpr const char kVeldVerifyVID[] = "CLVELDWrapper::VerifyVID";
inline constexpr const char kVeldPolicyCheck[] = "CLVELDWrapper::CheckCertPolicyOID";
inline constexpr const char kVeldPolicy[] = "CLVELDWrapper::GetPolicyOID";
inline constexpr const char kVeldIssuerOrg[] = "CLVELDWrapper::GetIssuerDNOrganization";
inline constexpr const char kVeldSubjectDN[] = "CLVELDWrapper::GetSubjectFullDN";
inline constexpr const char kVeldTerm[] = "CLVELDWrapper::GetTermOfValidity";
// Shared by all three ParseCert overloads, since the shorter two call the full one.
inline constexpr const char kVeldParseCert[] = "CLVELDWrapper::ParseCert";
inline constexpr const char kVeldParseCrl[] = "CLVELDWrapper::ParseCRL";
inline constexpr const char kVeldCrlInfo[] = "CLVELDWrapper::getParseCRLInfo";
// The location of both Runs in ParseTimeStampToken; the two steps below tell a token failure from
// a TSA certificate failure.
inline constexpr const char kVeldTimeStamp[] = "CLVELDWrapper::ParseTimeStampToken";
inline constexpr const char kStepVeldTimeStampParse[] = "timeStampToken.ParseTimeStampToken";
inline constexpr const char kStepVeldTsaCertParse[] = "certificate.ParseCertificate";
// Each kStepVeld step is Run's second argument in the matching CLVELDWrapper method and names the
// facade call that method makes.
inline constexpr const char kStepVeldKeyDecrypt[] = "cLPrivateKey.Decrypt";
inline constexpr const char kStepVeldKeyEncrypt[] = "cLPrivateKey.Encrypt";
inline constexpr const char kStepVeldKeyV2[] = "cLPrivateKey.MakePrivateKeyV2";
inline constexpr const char kStepVeldRValue[] = "cLPrivateKey.ParseRValue";
inline constexpr const char kStepVeldParsePfx[] = "cLPFX.ParsePFX";
inline constexpr const char kStepVeldMakePfx[] = "cLPFX.MakePFX";
inline constexpr const char kStepVeldEnvelop[] = "cLEnvelopedData.Envelop";
inline constexpr const char kStepVeldOpen[] = "cLEnvelopedData.OpenEnvelop";
inline constexpr const char kStepVeldMakeSigned[] = "cLSignedData.MakeSignedData";
inline constexpr const char kStepVeldMakeSignedHash[] = "cLSignedData.MakeSignedData_Hash";
inline constexpr const char kStepVeldAddSigned[] = "cLSignedData.AddSignedData";
inline constexpr const char kStepVeldVerifySigned[] = "cLSignedData.VerifySignedData";
inline constexpr const char kStepVeldVerifySignedHash[] = "cLSignedData.VerifySignedData_Hash";
inline constexpr const char kStepVeldParseSigned[] = "cLSignedData.ParseSignedData";
inline constexpr const char kStepVeldSigningTime[] = "lSignedData.GetSigningTime";
inline constexpr const char kStepVeldMakeSignature[] = "cLSignedData.MakeSignature";
inline constexpr const char kStepVeldVerifySignature[] = "cLSignedData.VerifySignature";
inline constexpr const char kStepVeldEncrypt[] = "cLCrypto.Encrypt";
inline constexpr const char kStepVeldDecrypt[] = "cLCrypto.Decrypt";
inline constexpr const char kStepVeldRandom[] = "cLCrypto.Random";
inline constexpr const char kStepVeldHash[] = "cLHash.MakeHash";
inline constexpr const char kStepVeldHashBig[] = "cLHash.MakeHashBig";
// The Base64 steps name the static WQBase functions with ::, the only steps of this layer in that
// form.
inline constexpr const char kStepVeldBase64Enc[] = "WQBase::base64Encode";
inline constexpr const char kStepVeldBase64Dec[] = "WQBase::base64Decode";
inline constexpr const char kDetailBase64Enc[] = "Base64 Encode Fail!!";
inline constexpr const char kDetailBase64Dec[] = "Base64 Decode Fail!!";
inline constexpr const char kStepVeldVerifyCert[] = "cLCertificate.VerifyCertificate";
inline constexpr const char kStepVeldVerifyVID[] = "cLCertificate.VerifyVID";
// Three step texts cover ParseCertificate in this layer. kStepVeldPolicyParse is used only in
// CheckCertPolicyOID; kStepVeldCertParse in GetPolicyOID, GetIssuerDNOrganization and
// GetSubjectFullDN; kStepVeldCertParseLong in GetTermOfValidity and ParseCert. The location, not
// the step, identifies the method.
inline constexpr const char kStepVeldPolicyParse[] = "cLCertificate.ParseCertificate";
inline constexpr const char kStepVeldCertParse[] = "cLCert.ParseCertificate";
inline constexpr const char kStepVeldCertParseLong[] = "lCertificate.ParseCertificate";
inline constexpr const char kStepVeldParseCrl[] = "cLCertListProcess.ParseCRL";
// Used by getParseCRLInfo, whose outputs CLCertListProcess writes directly.
inline constexpr const char kStepVeldCrlInfo[] = "certListProcess.getParseCRLInfo";

// Locations of the secured channel's manager and tunnel; ProcessHandshake appears under both
// CLSecureManager and CSecureTunnel.
inline constexpr const char kManagerClientHello[] = "CLSecureManager::MakeClientHello";
inline constexpr const char kManagerParseClientHello[] = "CLSecureManager::ParseClientHello";
inline constexpr const char kManagerServerHello[] = "CLSecureManager::MakeServerHello";
inline constexpr const char kManagerParseServerHello[] = "CLSecureManager::ParseServerHello";
inline constexpr const char kManagerClientKeyExchange[] = "CLSecureManager::MakeClientKeyExchange";
inline constexpr const char kManagerParseClientKeyExchange[] = "CLSecureManager::ParseClientKeyExchange";
inline constexpr const char kManagerServerKeyExchange[] = "CLSecureManager::MakeServerKeyExchange";
inline constexpr const char kManagerParseServerKeyExchange[] = "CLSecureManager::ParseServerKeyExchange";
inline constexpr const char kManagerMakeApplicationData[] = "CLSecureManager::MakeApplicationData";
inline constexpr const char kManagerParseApplicationData[] = "CLSecureManager::ParseApplicationData";
inline constexpr const char kManagerProcessHandshake[] = "CLSecureManager::ProcessHandshake";
inline constexpr const char kTunnelHandshake[] = "CSecureTunnel::ProcessHandshake";
inline constexpr const char kTunnelApplicationData[] = "CSecureTunnel::ProcessApplicationData";
inline constexpr const char kStepHandshakeMake[] = "handshake.MakeHandshake";
inline constexpr const char kStepHandshakeParse[] = "handshake.ParseHandshake";
inline constexpr const char kStepApplicationDataMake[] = "applicationData.MakeApplicationData";
inline constexpr const char kStepApplicationDataParse[] = "applicationData.ParseApplicationData";
// Steps whose method names match CLVELDWrapper's Random, EnvelopData, OpenEnvelopedData, Encrypt
// and Decrypt, called through an object named veldWrapper.
inline constexpr const char kStepVeldWrapperRandom[] = "veldWrapper.Random";
inline constexpr const char kStepVeldWrapperEnvelop[] = "veldWrapper.EnvelopData";
inline constexpr const char kStepVeldWrapperOpen[] = "veldWrapper.OpenEnvelopedData";
inline constexpr const char kStepVeldWrapperEncrypt[] = "veldWrapper.Encrypt";
inline constexpr const char kStepVeldWrapperDecrypt[] = "veldWrapper.Decrypt";
// Bare method names, with no object prefix, used as steps for the handshake messages.
inline constexpr const char kStepParseClientHello[] = "ParseClientHello";
inline constexpr const char kStepMakeServerHello[] = "MakeServerHello";
inline constexpr const char kStepParseServerHello[] = "ParseServerHello";
inline constexpr const char kStepMakeClientKeyExchange[] = "MakeClientKeyExchange";
inline constexpr const char kStepParseClientKeyExchange[] = "ParseClientKeyExchange";
inline constexpr const char kStepMakeServerKeyExchange[] = "MakeServerKeyExchange";
inline constexpr const char kStepParseServerKeyExchange[] = "ParseServerKeyExchange";
// Failures found in the handshake message itself rather than in a failed call: an unknown type, a
// type out of order, a record too short.
inline constexpr const char kStepUnknownHandshakeType[] = "Unknown Handshake Type...";
inline constexpr const char kStepHandshakeOutOfOrder[] = "Handshake Type out of order";
inline constexpr const char kStepShortHandshake[] = "Handshake record too short";
// One step with three details: no trust anchor configured, a certificate not issued by it, or now
// outside its validity; the detail says which check refused the server certificate.
inline constexpr const char kStepUntrustedServer[] = "server certificate check";
inline constexpr const char kDetailNoTrustAnchor[] = "no trust anchor is configured";
inline constexpr const char kDetailNotIssuedByAnchor[] = "the server certificate was not issued by the trust anchor";
inline constexpr const char kDetailOutsideValidity[] = "now is outside the validity of the server certificate";
inline constexpr const char kStepShortSecret[] = "session secret too short";
inline constexpr const char kStepShortKeyMaterial[] = "key material too short";
inline constexpr const char kStepManagerClientHello[] = "m_pSecureManager->MakeClientHello";
// Like kStepSocketRequestFail below, this step carries the outcome word fail in the text.
inline constexpr const char kStepManagerProcessHandshake[] = "m_pSecureManager->ProcessHandshake fail";
inline constexpr const char kStepManagerMakeApplicationData[] = "m_pSecureManager->MakeApplicationData";
inline constexpr const char kStepManagerParseApplicationData[] = "m_pSecureManager->ParseApplicationData";
inline constexpr const char kStepSocketRequestFail[] = "m_pSocketClient->Request fail";
// ---- end of the crypto facade and secured channel texts ----

}  // namespace cltext
