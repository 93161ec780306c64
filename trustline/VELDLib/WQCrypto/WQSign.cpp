/*
 * Wraps the engine's signature calls. SignData, VerifyData and GenerateKeyPair map the AlgID and
 * hand fixed, self-wiping buffers to the engine. The staged forms keep one engine record, the
 * mapped AlgID and a copy of the key between calls. init releases any earlier record before
 * opening a new one, so a fresh Init drops an unfinished operation. Update and Final need the
 * record a successful Init left, and each Final passes the stored key back to the engine with that
 * record. Only a successful Final, a new Init or the destructor releases the record and the key.
 */
#include "WQSign.h"

#include "internal/WipedArray.h"

namespace {

constexpr const char* kClass = "WQSign";

template <size_t N>
using Buffer = wqcrypto_internal::WipedArray<N>;

}  // namespace

WQSign::WQSign() = default;

WQSign::~WQSign() { release(); }

// The record, the key copy and the AlgID are dropped together, so after this every staged Update
// or Final sees no record and answers 1. It is called before each Init, after each successful
// Final and from the destructor.
void WQSign::release() {
  m_pECSPCtx.reset();
  m_bsKey.clear();
  m_nAlgID = 0;
}

int WQSign::SignData(int algId, const ByteString& privateKey, const ByteString& data, ByteString& signature) {
  const int id = WQ_MAP_ALGID(kClass, "SignData", algId, 1);
  if (id == -1) return 1;
  // `length` goes in as the area's capacity (2048 here) and comes back from the engine as the
  // signature's real length.
  Buffer<2048> out;
  int length = out.size();
  const int result = ECSP_SignData(privateKey.getBytes(), privateKey.getLength(), id, out.bytes, &length,
                                   data.getBytes(), data.getLength());
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "SignData", "ECSP_SignData", 14, ECSP_GetErrorMessage(result));
  }
  // Only the `length` bytes the engine wrote are copied out; the rest of the area is wiped when
  // `out` goes.
  signature.setData(out.bytes, length);
  return 0;
}

int WQSign::VerifyData(int algId, const ByteString& publicKey, const ByteString& data, const ByteString& signature) {
  const int id = WQ_MAP_ALGID(kClass, "VerifyData", algId, 1);
  if (id == -1) return 1;
  // A signature that does not hold and an engine failure both come back from this one call, so
  // both give 13.
  const int result = ECSP_VerifyData(publicKey.getBytes(), publicKey.getLength(), id, signature.getBytes(),
                                     signature.getLength(), data.getBytes(), data.getLength());
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "VerifyData", "ECSP_VerifyData", 13, ECSP_GetErrorMessage(result));
  }
  return 0;
}

int WQSign::GenerateKeyPair(int algId, ByteString& privateKey, ByteString& publicKey, const ByteString* parameters) {
  const int id = WQ_MAP_ALGID(kClass, "GenerateKeyPair", algId, 1);
  if (id == -1) return 1;
  // Both buffers are wiped whole when they go out of scope.
  Buffer<4096> pub, priv;
  int pubLength = pub.size();
  int privLength = priv.size();
  // With no parameters object, the engine gets a null pointer and a length of 0.
  const uint8_t* params = parameters != nullptr ? parameters->getBytes() : nullptr;
  const int paramsLength = parameters != nullptr ? parameters->getLength() : 0;
  const int result = ECSP_GenerateKeyPair(pub.bytes, &pubLength, priv.bytes, &privLength, id, params, paramsLength);
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "GenerateKeyPair", "ECSP_GenerateKeyPair", 9, ECSP_GetErrorMessage(result));
  }
  // The outputs are written only after the engine succeeds, so on failure both keep what they
  // held.
  privateKey.setData(priv.bytes, privLength);
  publicKey.setData(pub.bytes, pubLength);
  return 0;
}

int WQSign::init(const char* method, const char* startName, InitStep step, int algId, const ByteString& key) {
  release();
  // The lambda fits the four-argument engine step to the macro's (context, id) form by binding the
  // key's bytes and length; m_nAlgID is passed for the macro to fill.
  const int result = WQ_OPEN_STAGED(
      kClass, method, m_pECSPCtx, algId, startName,
      [&](ECSP_CTX* ctx, int id) { return step(ctx, key.getBytes(), key.getLength(), id); }, &m_nAlgID);
  // The key is copied only after a successful open, because both Final steps hand it to the engine
  // again.
  if (result == 0) m_bsKey.setData(key.getBytes(), key.getLength());
  return result;
}

int WQSign::SignData_Init(int algId, const ByteString& privateKey) {
  return init("SignData_Init", "ECSP_SignDataInit", ECSP_SignDataInit, algId, privateKey);
}

int WQSign::VerifyData_Init(int algId, const ByteString& publicKey) {
  return init("VerifyData_Init", "ECSP_VerifyDataInit", ECSP_VerifyDataInit, algId, publicKey);
}

int WQSign::SignData_Update(const ByteString& data) {
  return WQ_FEED_STAGED(kClass, "SignData_Update", "SignData_Init", m_pECSPCtx, ECSP_SignDataUpdate,
                        "ECSP_SignDataUpdate", data.getBytes(), data.getLength());
}

int WQSign::VerifyData_Update(const ByteString& data) {
  return WQ_FEED_STAGED(kClass, "VerifyData_Update", "VerifyData_Init", m_pECSPCtx, ECSP_VerifyDataUpdate,
                        "ECSP_VerifyDataUpdate", data.getBytes(), data.getLength());
}

int WQSign::SignData_Final(ByteString& signature) {
  // Without a record from a successful Init, this answers 1 before any engine call.
  if (!WQ_HAS_STAGED(kClass, "SignData_Final", "SignData_Init", m_pECSPCtx)) return 1;
  Buffer<4096> out;
  int length = out.size();
  // Here the staged record and the key bytes kept by init meet; the area is 4096 bytes, and
  // `length` returns the signature's size.
  const int result = ECSP_SignDataFinal(m_pECSPCtx.get(), m_bsKey.getBytes(), out.bytes, &length);
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "SignData_Final", "ECSP_SignDataFinal", 2, ECSP_GetErrorMessage(result));
  }
  // The release follows success only, so a failed Final leaves the record and the key in place.
  release();
  signature.setData(out.bytes, length);
  return 0;
}

int WQSign::VerifyData_Final(const ByteString& signature) {
  if (!WQ_HAS_STAGED(kClass, "VerifyData_Final", "VerifyData_Init", m_pECSPCtx)) return 1;
  const int result = ECSP_VerifyDataFinal(m_pECSPCtx.get(), m_bsKey.getBytes(), signature.getBytes(),
                                          signature.getLength());
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "VerifyData_Final", "ECSP_VerifyDataFinal", 2, ECSP_GetErrorMessage(result));
  }
  // As in SignData_Final, the record and the key are released only once verification has
  // succeeded.
  release();
  return 0;
}
