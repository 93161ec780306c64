/*
 * Produces and checks MACs through the engine in three ways: one-shot calls that reuse a record
 * cached for each algorithm, staged Init, Update and Final on m_pECSPCtx, and a keyed record set
 * by SetKey. GenerateKeyedMAC and ChainKeyedMAC reuse that keyed record until ForgetKey. The
 * one-shot calls first append a zero block to DES-MAC data made of whole blocks. The staged Finals
 * release their record on success, while the keyed record stays.
 */
#include "WQMac.h"

#include <cstring>

#include "internal/WipedArray.h"

namespace {

constexpr const char* kClass = "WQMac";
// Engine identifier that ExtendForDesMac compares the mapped id with.
constexpr int kDesMac = 31001;

// A MAC may serve as key material (PBKDF2 builds keys from HMAC outputs).
template <size_t N>
using MacBuffer = wqcrypto_internal::WipedArray<N>;

// Data of whole DES blocks gets a block of zeros, so that the zero fill of
// a partial last block and this one together always pad the data.
void ExtendForDesMac(int id, ByteString& data) {
  // Example: 16 bytes of data become 24, and 13 bytes stay 13. The change reaches the caller
  // because data is a non-const reference.
  if (id != kDesMac || data.getLength() % 8 != 0) return;
  static const uint8_t kZeros[8] = {};
  data.append(kZeros, 8);
}

}  // namespace

WQMac::WQMac() = default;

WQMac::~WQMac() = default;

int WQMac::GenerateMAC(int algId, const ByteString& key, ByteString& data, ByteString& output) {
  const int id = WQ_MAP_ALGID(kClass, "GenerateMAC", algId, 1);
  if (id == -1) return 1;
  // Receives the mapped id, so the test is against the engine identifier, not the public algId.
  ExtendForDesMac(id, data);
  MacBuffer<128> mac;
  // 128 bytes of room; the engine returns the MAC's size in length.
  int length = sizeof mac.bytes;
  // PBKDF2 asks for thousands of MACs in a row: a record is kept for the
  // next one-shot of the same algorithm (a record set up for one algorithm
  // is not handed to another).
  if (!m_oneShot || m_oneShotId != id) {
    m_oneShot.reset(ECSP_NewContext());
    m_oneShotId = id;
  }
  const int result = ECSP_GenerateMACIn(m_oneShot.get(), key.getBytes(), key.getLength(), id, mac.bytes, &length,
                                        data.getBytes(), data.getLength());
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "GenerateMAC", "ECSP_GenerateMAC", 3, ECSP_GetErrorMessage(result));
  }
  output.setData(mac.bytes, length);
  return 0;
}

int WQMac::VerifyMAC(int algId, const ByteString& key, ByteString& data, const ByteString& mac) {
  const int id = WQ_MAP_ALGID(kClass, "VerifyMAC", algId, 1);
  if (id == -1) return 1;
  // Applies the same extension as GenerateMAC, so both sides MAC the same bytes.
  ExtendForDesMac(id, data);
  const int result = ECSP_VerifyMAC(key.getBytes(), key.getLength(), id, mac.getBytes(), mac.getLength(),
                                    data.getBytes(), data.getLength());
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "VerifyMAC", "ECSP_VerifyMAC", 3, ECSP_GetErrorMessage(result));
  }
  return 0;
}

// Shared by both staged Inits. The lambda adapts the engine's key-taking start function to the
// (record, id) call WQ_OPEN_STAGED makes, passing key and unused through.
int WQMac::init(const char* method, const char* startName, InitStep step, int algId, const ByteString& key,
                int unused) {
  return WQ_OPEN_STAGED(
      kClass, method, m_pECSPCtx, algId, startName,
      [&](ECSP_CTX* ctx, int id) { return step(ctx, key.getBytes(), key.getLength(), id, unused); }, nullptr);
}

int WQMac::GenerateMAC_Init(int algId, const ByteString& key, int unused) {
  return init("GenerateMAC_Init", "ECSP_GenerateMACInit", ECSP_GenerateMACInit, algId, key, unused);
}

int WQMac::VerifyMAC_Init(int algId, const ByteString& key, int unused) {
  return init("VerifyMAC_Init", "ECSP_VerifyMACInit", ECSP_VerifyMACInit, algId, key, unused);
}

int WQMac::GenerateMAC_Update(const ByteString& data) {
  return WQ_FEED_STAGED(kClass, "GenerateMAC_Update", "GenerateMAC_Init", m_pECSPCtx, ECSP_GenerateMACUpdate,
                        "ECSP_GenerateMACUpdate", data.getBytes(), data.getLength());
}

int WQMac::VerifyMAC_Update(const ByteString& data) {
  return WQ_FEED_STAGED(kClass, "VerifyMAC_Update", "VerifyMAC_Init", m_pECSPCtx, ECSP_VerifyMACUpdate,
                        "ECSP_VerifyMACUpdate", data.getBytes(), data.getLength());
}

int WQMac::GenerateMAC_Final(ByteString& output) {
  if (!WQ_HAS_STAGED(kClass, "GenerateMAC_Final", "GenerateMAC_Init", m_pECSPCtx)) return 1;
  // Staged results get 1024 bytes of room, compared with 128 for the one-shot.
  MacBuffer<1024> mac;
  int length = sizeof mac.bytes;
  const int result = ECSP_GenerateMACFinal(m_pECSPCtx.get(), mac.bytes, &length);
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "GenerateMAC_Final", "ECSP_GenerateMACFinal", 2, ECSP_GetErrorMessage(result));
  }
  // The record is released only after success; a failed Final leaves it in place.
  m_pECSPCtx.reset();
  output.setData(mac.bytes, length);
  return 0;
}

int WQMac::VerifyMAC_Final(const ByteString& mac) {
  if (!WQ_HAS_STAGED(kClass, "VerifyMAC_Final", "VerifyMAC_Init", m_pECSPCtx)) return 1;
  const int result = ECSP_VerifyMACFinal(m_pECSPCtx.get(), mac.getBytes(), mac.getLength());
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "VerifyMAC_Final", "ECSP_VerifyMACFinal", 2, ECSP_GetErrorMessage(result));
  }
  m_pECSPCtx.reset();
  return 0;
}

// Opens m_keyed, which is separate from the staged record, so keyed MACs and a staged run can
// coexist on one object.
int WQMac::SetKey(int algId, const ByteString& key) {
  return WQ_OPEN_STAGED(
      kClass, "SetKey", m_keyed, algId, "ECSP_SetMACKey",
      [&](ECSP_CTX* ctx, int id) { return ECSP_SetMACKey(ctx, key.getBytes(), key.getLength(), id); }, nullptr);
}

int WQMac::GenerateKeyedMAC(const ByteString& data, ByteString& output) {
  if (!WQ_HAS_STAGED(kClass, "GenerateKeyedMAC", "SetKey", m_keyed)) return 1;
  MacBuffer<128> mac;
  int length = sizeof mac.bytes;
  if (ECSP_GenerateKeyedMAC(m_keyed.get(), mac.bytes, &length, data.getBytes(), data.getLength()) != ECSP_OK) {
    // The message comes from the keyed record's error field, not from the call's return value.
    return SET_ERROR(kClass, "GenerateKeyedMAC", "ECSP_GenerateKeyedMAC", 2, ECSP_GetErrorMessage(m_keyed->error));
  }
  output.setData(mac.bytes, length);
  return 0;
}

int WQMac::ChainKeyedMAC(ByteString& chain, ByteString& sum, int rounds) {
  if (!WQ_HAS_STAGED(kClass, "ChainKeyedMAC", "SetKey", m_keyed)) return 1;
  MacBuffer<128> u, total;
  // Unequal or oversized strings go to the engine as a length no MAC has.
  const bool fits = chain.getLength() == sum.getLength() && chain.getLength() <= u.size();
  const int length = fits ? chain.getLength() : -1;
  if (fits) {
    std::memcpy(u.bytes, chain.getBytes(), size_t(length));
    std::memcpy(total.bytes, sum.getBytes(), size_t(length));
  }
  // On failure chain and sum stay unchanged, because they are replaced only below.
  if (ECSP_ChainKeyedMAC(m_keyed.get(), u.bytes, total.bytes, length, rounds) != ECSP_OK) {
    return SET_ERROR(kClass, "ChainKeyedMAC", "ECSP_ChainKeyedMAC", 2, ECSP_GetErrorMessage(m_keyed->error));
  }
  chain.setData(u.bytes, length);
  sum.setData(total.bytes, length);
  return 0;
}

// After this, GenerateKeyedMAC and ChainKeyedMAC return 1 until SetKey is called again.
void WQMac::ForgetKey() { m_keyed.reset(); }
