// The library's public identifiers of algorithms, cipher modes and
// paddings. The AlgID numbers also serve as algorithm codes in the mapping
// between algorithms and object identifiers, so they never change. The
// thousands digit names the family: 1000 hashes, 2000 random generators,
// 3000 ciphers, 4000 RSA encryption, 5000 MACs, 6000 key agreement, 7000
// signatures.
#pragma once

enum AlgID : int {
  ALGID_MD2 = 1000,  // no MD2 in the engine: every hash with it fails
  ALGID_MD4 = 1001,  // no MD4 in the engine: every hash with it fails
  ALGID_MD5 = 1002,
  ALGID_SHA1 = 1011,
  ALGID_SHA256 = 1012,
  ALGID_HAS160 = 1020,

  ALGID_RANDOM_X917 = 2000,  // DES in the manner of X9.17
  ALGID_RANDOM_MD5 = 2010,   // entropy pool stirred with MD5
  ALGID_RANDOM_SHA1 = 2020,  // fresh SHA-1 pool per call: the one callers use

  ALGID_DES = 3000,
  ALGID_DES_EDE2 = 3010,  // two-key triple DES, run as K1 K2 K1
  ALGID_DES_EDE3 = 3011,
  ALGID_SEED = 3020,
  ALGID_RC2_40 = 3050,  // RC2 with that many effective key bits
  ALGID_RC2_64 = 3051,
  ALGID_RC2_128 = 3052,
  ALGID_RC2_192 = 3053,
  ALGID_RC2_256 = 3054,
  ALGID_RC4 = 3060,
  ALGID_ARIA = 3090,  // ARIA with a 128-bit key, as 3091
  ALGID_ARIA128 = 3091,

  ALGID_RSA512 = 4000,  // PKCS#1 v1.5 encryption
  ALGID_RSA1024 = 4001,
  ALGID_RSA2048 = 4002,
  ALGID_RSA1024_3PRIME = 4010,  // key generation only
  ALGID_RSA2048_4PRIME = 4011,  // key generation only
  ALGID_RSA1024_OAEP = 4021,
  ALGID_RSA2048_OAEP = 4022,

  ALGID_DES_MAC = 5010,
  ALGID_HMAC_MD5 = 5020,
  ALGID_HMAC_SHA1 = 5030,

  ALGID_ECDH_SECT163K1 = 6010,
  ALGID_ECDH_C2PNB163V1 = 6011,
  ALGID_ECDH_SECP160R1 = 6012,

  ALGID_RSA512_MD5 = 7000,  // PKCS#1 v1.5 signatures
  ALGID_RSA1024_MD5 = 7001,
  ALGID_RSA2048_MD5 = 7002,
  ALGID_RSA512_SHA1 = 7010,
  ALGID_RSA1024_SHA1 = 7011,
  ALGID_RSA2048_SHA1 = 7012,
  ALGID_KCDSA = 7030,  // key generation on given domain parameters only
  ALGID_KCDSA512_SHA1 = 7031,  // no 512-bit KCDSA in the engine: every operation fails
  ALGID_KCDSA1024_SHA1 = 7032,
  ALGID_KCDSA2048_SHA1 = 7033,
  ALGID_KCDSA512_HAS160 = 7040,  // no 512-bit KCDSA in the engine: every operation fails
  ALGID_KCDSA1024_HAS160 = 7041,
  ALGID_KCDSA2048_HAS160 = 7042,
  ALGID_ECDSA_SHA1_SECT163K1 = 7050,
  ALGID_ECDSA_SHA1_C2PNB163V1 = 7051,
  ALGID_ECDSA_SHA1_SECP160R1 = 7052,
  ALGID_RSA1024_PSS_SHA1 = 7060,
  ALGID_RSA2048_PSS_SHA1 = 7061,
  ALGID_RSA1024_SHA256 = 7070,
  ALGID_RSA2048_SHA256 = 7071,
};

enum EncMode : int {
  ENCMODE_RSA_PRIVATE = 1,
  ENCMODE_RSA_PUBLIC = 2,
  ENCMODE_ECB = 3,
  ENCMODE_CBC = 4,
  ENCMODE_CFB = 5,  // 64-bit feedback
  ENCMODE_OFB = 6,  // 64-bit feedback
};

// 4 is accepted as a synonym of PADDING_COUNT_MINUS_ONE.
enum PaddingType : int {
  PADDING_NONE = 0,
  PADDING_ZERO = 1,             // zero bytes to the block boundary, a whole block when aligned
  PADDING_PKCS5 = 2,            // n bytes of value n
  PADDING_COUNT_MINUS_ONE = 3,  // n bytes of value n - 1
};

// The AlgID constants as functions, for code outside the crypto engine.
// ALGID_ARIA (3090) has none; ALGID_ARIA_128 is a second name of 3091.
class WQAlgID {
 public:
  virtual ~WQAlgID() = default;
  WQAlgID() = delete;

  static int ALGID_MD2();
  static int ALGID_MD4();
  static int ALGID_MD5();
  static int ALGID_SHA1();
  static int ALGID_SHA256();
  static int ALGID_HAS160();
  static int ALGID_RANDOM_X917();
  static int ALGID_RANDOM_MD5();
  static int ALGID_RANDOM_SHA1();
  static int ALGID_DES();
  static int ALGID_DES_EDE2();
  static int ALGID_DES_EDE3();
  static int ALGID_SEED();
  static int ALGID_RC2_40();
  static int ALGID_RC2_64();
  static int ALGID_RC2_128();
  static int ALGID_RC2_192();
  static int ALGID_RC2_256();
  static int ALGID_RC4();
  static int ALGID_ARIA128();
  static int ALGID_ARIA_128();
  static int ALGID_RSA512();
  static int ALGID_RSA1024();
  static int ALGID_RSA2048();
  static int ALGID_RSA1024_3PRIME();
  static int ALGID_RSA2048_4PRIME();
  static int ALGID_RSA1024_OAEP();
  static int ALGID_RSA2048_OAEP();
  static int ALGID_DES_MAC();
  static int ALGID_HMAC_MD5();
  static int ALGID_HMAC_SHA1();
  static int ALGID_ECDH_SECT163K1();
  static int ALGID_ECDH_C2PNB163V1();
  static int ALGID_ECDH_SECP160R1();
  static int ALGID_RSA512_SHA1();
  static int ALGID_RSA1024_SHA1();
  static int ALGID_RSA2048_SHA1();
  static int ALGID_KCDSA512_SHA1();
  static int ALGID_KCDSA1024_SHA1();
  static int ALGID_KCDSA2048_SHA1();
  static int ALGID_KCDSA512_HAS160();
  static int ALGID_KCDSA1024_HAS160();
  static int ALGID_KCDSA2048_HAS160();
  static int ALGID_ECDSA_SHA1_SECT163K1();
  static int ALGID_ECDSA_SHA1_C2PNB163V1();
  static int ALGID_ECDSA_SHA1_SECP160R1();
};
