/*
 * Frames and parses the records of every kind, driven by the Kind each subclass passes in. The
 * Kind gives the content type, whether a handshake byte comes before the payload, and the code and
 * texts of a length error. MakeRecord appends to the header, body and record members, while
 * ParseRecord overwrites the body and each field it reaches.
 */
#include "CLRecord.h"

#include "ByteCursor.h"

CLRecord::CLRecord(const Kind& kind)
    : m_nContentType(0), m_nVersion(0), m_nHandshakeType(0), kind_(kind) {}

CLRecord::~CLRecord() = default;

int CLRecord::MakeRecord(int version, int handshakeType, const ByteString& payload) {
  if (version < 0 || version > 255) return kBadVersion;
  if (kind_.handshake && (handshakeType < 0 || handshakeType > 255)) return kBadHandshakeType;
  ByteString body;
  if (kind_.handshake) trustline_base::AppendByte(body, static_cast<uint8_t>(handshakeType));
  trustline_base::AppendCounted(body, payload);
  // For a handshake record with a 3-byte payload, the body is 1 + 4 + 3 = 8 bytes, and the header
  // of 1 + 1 + 4 = 6 bytes announces 8.
  m_bsBody += body;
  ByteString header;
  trustline_base::AppendByte(header, kind_.contentType);
  trustline_base::AppendByte(header, static_cast<uint8_t>(version));
  trustline_base::AppendU32(header, static_cast<uint32_t>(trustline_base::LengthOf(m_bsBody)));
  m_bsHeader += header;
  m_bsRecord += m_bsHeader;
  m_bsRecord += m_bsBody;
  return 0;
}

int CLRecord::ParseRecord(const ByteString& record) {
  trustline_base::ByteCursor in(record);
  uint8_t type = 0, version = 0, handshakeType = 0;
  uint32_t bodyLength = 0, payloadLength = 0;
  bool whole = in.takeByte(&type);
  // Each field is stored as soon as it is read, so a record cut short keeps the type and version
  // it did supply.
  if (whole) m_nContentType = type;
  whole = whole && in.takeByte(&version);
  if (whole) m_nVersion = version;
  // The body length is not compared with anything: the payload length decides.
  whole = whole && in.takeU32(&bodyLength);
  if (kind_.handshake) {
    whole = whole && in.takeByte(&handshakeType);
    if (whole) m_nHandshakeType = handshakeType;
  }
  whole = whole && in.takeU32(&payloadLength);
  if (whole) {
    m_bsBody.clear();
    // Bytes left after the payload fail the same way as a short record, so the payload length must
    // account for every byte that follows it.
    whole = in.takeBytes(payloadLength, &m_bsBody) && in.remaining() == 0;
  }
  if (whole) return 0;
  CL_TRACE(kind_.location, kind_.lengthErrorText(), kind_.lengthErrorCode, nullptr);
  return kind_.lengthErrorCode;
}

bool CLRecord::IsKind(const ByteString& record) const {
  return trustline_base::LengthOf(record) > 0 && trustline_base::BytesOf(record)[0] == kind_.contentType;
}
