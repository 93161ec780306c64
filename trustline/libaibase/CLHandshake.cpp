/*
 * Frames handshake records on the shared CLRecord code. A fixed Kind with content type 22 and a
 * handshake-type byte selects that framing, and both methods forward to it.
 */
#include "CLHandshake.h"

#include "ClientTexts.h"

namespace {

const char* LengthErrorText() { return cltext::HandshakeLengthError(); }

const CLRecord::Kind kKind = {22, true, CLHandshake::kLengthError, cltext::kHandshakeParse, &LengthErrorText};

}  // namespace

CLHandshake::CLHandshake() : CLRecord(kKind) {}

CLHandshake::~CLHandshake() = default;

int CLHandshake::MakeHandshake(int version, int handshakeType, const ByteString& payload) {
  return MakeRecord(version, handshakeType, payload);
}

int CLHandshake::ParseHandshake(const ByteString& record) { return ParseRecord(record); }
