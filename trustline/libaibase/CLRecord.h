// One record of the validation protocol: content type, version, 4-byte body
// length and the body. Plain, alert and application-data records carry a
// 4-byte payload length and the payload in their body; a handshake record
// puts its handshake type in front of that. The four record classes share
// this framing and differ only in the type byte, the handshake type and the
// texts of their length error.
#pragma once

#include "CLErrorBase.h"

class CLRecord : public CLErrorBase {
 public:
  // Failure codes shared by every record kind.
  static constexpr int kBadVersion = 100;
  static constexpr int kBadHandshakeType = 110;

  ~CLRecord() override;

  // What sets one record kind apart from the others.
  struct Kind {
    unsigned char contentType;
    bool handshake;          // a handshake-type byte precedes the payload length
    int lengthErrorCode;     // the code of a malformed record
    const char* location;    // the trace location of the parse
    const char* (*lengthErrorText)();
  };

  ByteString& GetHeader() { return m_bsHeader; }
  ByteString& GetBody() { return m_bsBody; }
  ByteString& GetRecord() { return m_bsRecord; }
  int& GetType() { return m_nContentType; }
  int& GetVersion() { return m_nVersion; }

 protected:
  explicit CLRecord(const Kind& kind);

  // Appends the record to m_bsHeader, m_bsBody and m_bsRecord: 0,
  // kBadVersion or kBadHandshakeType (nothing appended).
  int MakeRecord(int version, int handshakeType, const ByteString& payload);
  // Reads type, version (and handshake type) and cuts the payload into
  // m_bsBody: 0, or the kind's length-error code with a trace line.
  int ParseRecord(const ByteString& record);
  bool IsKind(const ByteString& record) const;

  int m_nContentType;
  int m_nVersion;
  int m_nHandshakeType;
  ByteString m_bsHeader;
  ByteString m_bsBody;
  ByteString m_bsRecord;

 private:
  const Kind& kind_;
};
