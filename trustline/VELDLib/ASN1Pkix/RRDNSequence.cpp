#include "RRDNSequence.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RRDNSequence);
}  // namespace

RRDNSequence::RRDNSequence() : RSequenceOf(kInfo) {}

RRDNSequence::RRDNSequence(const ByteString& der) : RRDNSequence() {
  m_nErrorCode = fromASN1Object(der);
}

RRDNSequence::~RRDNSequence() = default;

void RRDNSequence::clear() { m_SEQ.clear(); }

void RRDNSequence::reset() { m_SEQ.clear(); }
