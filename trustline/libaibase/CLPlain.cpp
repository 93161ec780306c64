/*
 * Frames plain records on the shared CLRecord code with content type 20 and no handshake byte.
 * MakePlain passes 0 as the handshake type, which that framing never writes.
 */
#include "CLPlain.h"

#include "ClientTexts.h"

namespace {

const char* LengthErrorText() { return cltext::PlainLengthError(); }

const CLRecord::Kind kKind = {20, false, CLPlain::kLengthError, cltext::kPlainParse, &LengthErrorText};

}  // namespace

CLPlain::CLPlain() : CLRecord(kKind) {}

CLPlain::~CLPlain() = default;

int CLPlain::MakePlain(int version, const ByteString& payload) { return MakeRecord(version, 0, payload); }

int CLPlain::ParsePlain(const ByteString& record) { return ParseRecord(record); }

bool CLPlain::IsPlain(const ByteString& record) const { return IsKind(record); }
