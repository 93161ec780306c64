// The record layer the tunnel talks to: each operation wraps one record
// object and leaves its result in the output buffer. It also keeps the key
// material of the secured exchange, which is wiped when the manager goes.
#pragma once

#include "CLErrorBase.h"

class CLSecureManager : public CLErrorBase {
 public:
  // The certificate and the private key are copied when given and not empty.
  explicit CLSecureManager(const ByteString* peerCert = nullptr, const ByteString* privateKey = nullptr);
  ~CLSecureManager() override;

  bool IsAlert(const ByteString& record);
  bool IsPlain(const ByteString& record);

  // On success the output holds the record (make) or its payload (parse);
  // on failure the record's code with a trace line, output unchanged.
  int MakePlainData(const ByteString& payload);
  int ParsePlain(const ByteString& record);
  int MakeAlert(const ByteString& text);
  int ParseAlert(const ByteString& record);

  ByteString& GetOutput() { return m_bsOutput; }
  ByteString& GetKeyMaterial() { return m_bsKeyMaterial; }
  ByteString& GetSessionKey() { return m_bsSessionKey; }
  ByteString& GetIV() { return m_bsIV; }

  // Empties all six buffers, zeroing the secret ones first.
  void ClearAll();

 private:
  // The output becomes `result` on success; a failure keeps the output and
  // puts its line in front of the record's trace.
  int Keep(int r, CLErrorBase& record, const char* location, const char* step, const ByteString& result);

  ByteString m_bsKeyMaterial;
  ByteString m_bsOutput;
  ByteString m_bsSessionKey;
  ByteString m_bsIV;
  ByteString m_bsPeerCert;
  ByteString m_bsPrivateKey;
};
