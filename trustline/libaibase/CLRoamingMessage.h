// The application message exchanged with the validation server: a type, a
// result byte, identifiers and an item-list body. The short form is what the
// client sends and expects; the long form carries two address-and-port pairs
// and two identifiers and is only built and read here.
#pragma once

#include <cstdint>

#include "CLErrorBase.h"

class CLRoamingMessage : public CLErrorBase {
 public:
  // Failure codes.
  static constexpr int kNullMessage = 190;
  static constexpr int kWrongLength = 191;

  CLRoamingMessage();
  ~CLRoamingMessage() override;

  // Short form. Null fields count as empty. 0, or kWrongLength (nothing
  // built) when the short identifier does not fit its one-byte length.
  int MakeRoamingMessage(unsigned char type, unsigned char result, const ByteString* shortId,
                         const ByteString* longId, const ByteString* body);
  // Long form; note the long identifier comes before the extra identifier
  // here, while the extra identifier comes first on the wire. 0, or
  // kWrongLength when an address does not fit its one-byte length.
  int MakeRoamingMessage(unsigned char type, unsigned char result, const ByteString* firstAddress,
                         uint16_t firstPort, const ByteString* secondAddress, uint16_t secondPort,
                         const ByteString* longId, const ByteString* extraId, const ByteString* body);

  // 0; kNullMessage; kWrongLength. A short-form answer that does not parse
  // is also left in the dump file for the operators.
  int ParseRoamingMessage(const ByteString* message);
  int ParseLongRoamingMessage(const ByteString* message);

  int GetType() const { return m_nType; }
  int GetResult() const { return m_nResult; }
  ByteString& GetMessage() { return m_bsMessage; }
  ByteString& GetBody() { return m_bsBody; }
  ByteString& GetFirstAddress() { return m_bsFirstAddress; }
  uint16_t GetFirstPort() const { return m_nFirstPort; }
  ByteString& GetSecondAddress() { return m_bsSecondAddress; }
  uint16_t GetSecondPort() const { return m_nSecondPort; }
  ByteString& GetExtraID() { return m_bsExtraID; }
  ByteString& GetLongID() { return m_bsLongID; }
  ByteString& GetShortID() { return m_bsShortID; }

 private:
  // A field too long for its one-byte length is refused rather than
  // announced with its length cut to 8 bits, which the server would misread.
  int FailMake();
  int FailParse(int code, const char* step, const ByteString* dump);

  int m_nType;
  int m_nResult;
  ByteString m_bsMessage;
  ByteString m_bsBody;
  ByteString m_bsFirstAddress;
  uint16_t m_nFirstPort;
  ByteString m_bsSecondAddress;
  uint16_t m_nSecondPort;
  ByteString m_bsExtraID;
  ByteString m_bsLongID;
  ByteString m_bsShortID;
};
