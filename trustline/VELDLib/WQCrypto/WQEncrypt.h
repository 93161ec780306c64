// Symmetric and RSA encryption in three ways:
//   - one-shot with a raw key (EncryptData, DecryptData): the key is
//     expanded inside the call; RSA identifiers take a DER key blob;
//   - one-shot with an expanded key (GenerateKey once, then the _NoGenKey
//     calls): the key context and the chaining state come back after each
//     call, so the next call continues the stream or chain;
//   - staged (_Init, _Update, _Final), built on the expanded-key calls.
//
// Codes: EncryptData 1 AlgID, 3 mode, 4 padding, 18 RSA failure, 29 and 31
// no memory, 30 key expansion, 32 cipher failure (DecryptData: 13, 24, 25,
// 26, 27); GenerateKey 1 AlgID, 3 expansion; _NoGenKey 1, 3, 4, 5 no memory,
// 9 key context longer than GENKEY_MAX_LEN, 10 cipher failure; _Update 1
// key expansion, 2 no output argument, 3 processing; _Final 1 RSA, 2
// symmetric. On failure the output keeps what it held (a staged _Update
// has already cleared it).
//
// `WQEncrypt` (DES, two- and three-key triple DES, SEED, RC2, RC4, ARIA-128
// in ECB, CBC, CFB and OFB where the cipher has them; one-shot, as a chain
// of expanded-key calls, or staged), `WQHash` (MD5, SHA-1, SHA-256,
// HAS-160), `WQMac` (HMAC-SHA1, HMAC-MD5, the DES CBC-MAC), `WQRandom` (the
// three generators) and `WQBase` (Base64) take the public `AlgID`,
// `EncMode` and `PaddingType` numbers and return 0 or a failure code with a
// trace "[file:line]Class::method-member(code)" that names the engine's
// stage and code. The engine keeps every operation in one record, wiped
// when it is released, and checks every length it is given against what it
// writes and holds: unpadded data that does not fill its last block (CFB
// and OFB included) is refused, never left partly written; an IV longer
// than 32 bytes, a two-key triple DES key shorter than 16 bytes and RC4
// with an RSA mode are refused. It has no settings. The RSA identifiers are
// bound (`RSADescriptor.cpp`: `WQEncrypt` with the RSA `AlgID`s, and the
// engine's key-pair and signature steps), and so are KCDSA, ECDSA and ECDH
// (adapters in `ECSPKeyFamilies.cpp`). SHA-256 KCDSA (141501, 141502) makes
// key pairs but signs nothing (105): only SHA-1 and HAS-160 KCDSA give
// working signatures.
#pragma once

#include "WQCryptoBase.h"

class WQEncrypt : public WQCryptoBase {
 public:
  enum : int {
    GENKEY_MAX_LEN = 1200,  // largest key context of the expanded-key calls
    IV_MAX_LEN = 32,        // largest IV
  };

  WQEncrypt();
  ~WQEncrypt() override;

  int EncryptData(int algId, int encMode, const ByteString& key, const ByteString& iv, const ByteString& input,
                  ByteString& output, int paddingType);
  int DecryptData(int algId, int encMode, const ByteString& key, const ByteString& iv, const ByteString& input,
                  ByteString& output, int paddingType);

  int GenerateKey(int algId, const ByteString& key, ByteString& expandedKey);

  // `key` and `iv` are replaced by the key context and chaining state the
  // cipher leaves, ready for the next piece.
  int EncryptData_NoGenKey(int algId, int encMode, ByteString& key, ByteString& iv, const unsigned char* input,
                           int inputLength, ByteString& output, int paddingType);
  int EncryptData_NoGenKey(int algId, int encMode, ByteString& key, ByteString& iv, const ByteString& input,
                           ByteString& output, int paddingType);
  int DecryptData_NoGenKey(int algId, int encMode, ByteString& key, ByteString& iv, const unsigned char* input,
                           int inputLength, ByteString& output, int paddingType);
  int DecryptData_NoGenKey(int algId, int encMode, ByteString& key, ByteString& iv, const ByteString& input,
                           ByteString& output, int paddingType);

  // _Init stores its arguments and checks nothing. _Update processes what it
  // can while keeping at least two units and a whole block back for the
  // pad; its output holds only what that call processed. RSA data is only
  // collected. _Final processes the rest with the padding.
  int EncryptData_Init(int algId, int encMode, const ByteString& key, const ByteString& iv);
  int EncryptData_Update(const ByteString& input, ByteString* output);
  int EncryptData_Final(ByteString& output, int paddingType);
  int DecryptData_Init(int algId, int encMode, const ByteString& key, const ByteString& iv);
  int DecryptData_Update(const ByteString& input, ByteString* output);
  int DecryptData_Final(ByteString& output, int paddingType);

 private:
  // The labels, codes and cipher call of encryption or decryption.
  struct Direction;
  static const Direction kEncrypt;
  static const Direction kDecrypt;
  // The internal identifier, mode and padding of a call.
  struct Opening;

  int open(const char* method, int algId, int encMode, int paddingType, Opening& o);
  int oneShot(const Direction& d, int algId, int encMode, const ByteString& key, const ByteString& iv,
              const ByteString& input, ByteString& output, int paddingType);
  // The one-shot call's parts: RSA on the key blob itself, and a symmetric
  // key expanded into its context (id becomes the identifier it runs under).
  int rsaOneShot(const Direction& d, const Opening& o, const ByteString& key, const ByteString& iv,
                 const ByteString& input, ByteString& output);
  int expandKey(const Direction& d, const Opening& o, const ByteString& key, int& id, uint8_t* context,
                int& contextLength);
  int noGenKey(const Direction& d, int algId, int encMode, ByteString& key, ByteString& iv,
               const unsigned char* input, int inputLength, ByteString& output, int paddingType);
  void stagedInit(int algId, int encMode, const ByteString& key, const ByteString& iv);
  int stagedUpdate(const Direction& d, const ByteString& input, ByteString* output);
  int stagedFinal(const Direction& d, ByteString& output, int paddingType);

  unsigned char m_bGenKey;
  int m_nAlgID;
  int m_nEncMode;
  ByteString m_bsKey;
  ByteString m_bsIV;
  ByteString m_bsBuffer;
};
