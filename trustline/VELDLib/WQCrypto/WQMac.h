// MAC generation and verification, one-shot and staged.
#pragma once

#include <memory>

#include "ECSP.h"
#include "WQCryptoBase.h"

class WQMac : public WQCryptoBase {
 public:
  WQMac();
  ~WQMac() override;
  WQMac(const WQMac&) = delete;
  WQMac& operator=(const WQMac&) = delete;

  // For the DES CBC-MAC, data of whole blocks (none included) first gets
  // eight zero bytes appended, in the caller's own string, so that the MAC
  // always covers some padding. 1 unknown AlgID, 3 the engine failed (for
  // VerifyMAC also a MAC that does not match).
  int GenerateMAC(int algId, const ByteString& key, ByteString& data, ByteString& output);
  int VerifyMAC(int algId, const ByteString& key, ByteString& data, const ByteString& mac);

  // Staged forms; the data is never extended. Init: 1 no memory, 2 unknown
  // AlgID, 4 the engine refused (no record is left). Update and Final: 1 no
  // record, 2 the engine failed. A successful Final releases the record.
  int GenerateMAC_Init(int algId, const ByteString& key, int unused);
  int GenerateMAC_Update(const ByteString& data);
  int GenerateMAC_Final(ByteString& output);
  int VerifyMAC_Init(int algId, const ByteString& key, int unused);
  int VerifyMAC_Update(const ByteString& data);
  int VerifyMAC_Final(const ByteString& mac);

  // A key set once for many MACs under it (the HMACs): each MAC starts from
  // copies of the hash states the key left, so the key is hashed once
  // rather than once per MAC. SetKey: 1 no memory, 2 unknown AlgID, 4 the
  // engine refused (the DES CBC-MAC has no keyed form); a failed SetKey
  // leaves no key. The key stays until the next SetKey, ForgetKey or the
  // object's end, and its states are wiped then.
  int SetKey(int algId, const ByteString& key);
  // The MAC of the data under that key. 1 no key, 2 the engine failed.
  int GenerateKeyedMAC(const ByteString& data, ByteString& output);
  // `rounds` MACs in a row, each of the one before: chain = MAC(chain), then
  // sum ^= chain (PBKDF2's rounds after the first, in one engine call). Both
  // hold one MAC. 1 no key, 2 the engine refused (lengths other than the
  // MAC's, a negative count); on failure both stay as they were.
  int ChainKeyedMAC(ByteString& chain, ByteString& sum, int rounds);
  void ForgetKey();

 private:
  using InitStep = int (*)(ECSP_CTX*, const uint8_t*, int, int, int);
  int init(const char* method, const char* startName, InitStep step, int algId, const ByteString& key, int unused);

  StagedRecord m_pECSPCtx;
  // The record GenerateMAC reuses, and the engine algorithm it serves; it
  // holds the last key's MAC state until the object goes (then it is wiped).
  StagedRecord m_oneShot;
  int m_oneShotId = -1;
  // The record SetKey keyed.
  StagedRecord m_keyed;
};
