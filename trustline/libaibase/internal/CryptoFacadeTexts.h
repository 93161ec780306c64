// The texts of the client's crypto facade classes (cipher and hash, private
// key and PFX, signed and enveloped data): trace locations and step texts.
// Callers' support staff search traces for these exact bytes, so they stay
// as the client has always written them, spacing and spelling included.
// Korean texts leave here in code page 949.
#pragma once

#include <string>

#include "Cp949.h"

namespace facadetext {

// Locations ("class::method").
inline constexpr const char kCryptoEncrypt[] = "CLCrypto::Encrypt";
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

// Steps that name the failed call as the source writes it.
inline constexpr const char kStepEncryptData[] = "encrypt.EncryptData_NoGenKey";
inline constexpr const char kStepDecryptData[] = "encrypt.DecryptData_NoGenKey";
inline constexpr const char kStepGenerateRandom[] = "random.GenerateRandom";
inline constexpr const char kStepDigestData[] = "wqHash.DigestData";
inline constexpr const char kStepDigestInit[] = "wqHash.DigestData_Init";
inline constexpr const char kStepDigestUpdate[] = "wqHash.DigestData_Update";
inline constexpr const char kStepDigestFinal[] = "wqHash.DigestData_Final";
inline constexpr const char kStepPkcs8Decrypt[] = "pkcs8.getPrivateKeyInfo";
inline constexpr const char kStepGetRandomNumber[] = "privateKeyInfo.getRandomNumber";
inline constexpr const char kStepPkcs8SetKey[] = "pkcs8.setPrivateKeyInfo";
inline constexpr const char kStepPkcs8Encrypt[] = "pkcs8.getPKCS8Data";
inline constexpr const char kStepSetRandomNumber[] = "privateKeyInfo.setRandomNumber";
inline constexpr const char kStepPkcs12Read[] = "pkcs12.setPKCS12Data";
inline constexpr const char kStepPkcs12GetPair[] = "pkcs12.getKeyAndCert.";  // the full stop is the client's
inline constexpr const char kStepPkcs12SetPair[] = "pkcs12.setKeyAndCert";
inline constexpr const char kStepPkcs12Make[] = "pkcs12.makePKCS12Data";

// Korean steps of failures a method detects itself.
inline const char* UnsupportedCipher() { return KS("지원하지 않는 암호화 알고리즘입니다.").c_str(); }
inline const char* UnsupportedCipherMode() { return KS("지원하지 않는 암호화 알고리즘 모드입니다.").c_str(); }
inline const char* UnsupportedHash() { return KS("지원하지 않는 Hash 알고리즘입니다.").c_str(); }
inline const char* FileNotRead() { return KS("파일을 읽지 못했습니다.").c_str(); }
inline const char* AllocationFailed() { return KS("메모리 할당에 실패하였습니다.").c_str(); }
inline const char* UnsupportedPbe() { return KS("지원되지 않는 PBE 알고리즘 입니다").c_str(); }
inline const char* NotOnePair() { return KS("한쌍 이상의 인증서, 개인키 쌍이 있습니다.").c_str(); }

}  // namespace facadetext
