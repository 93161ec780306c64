#include "RRDNSequence.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RRDNSequence);
}  // namespace

RRDNSequence::RRDNSequence() : RSequenceOf(kInfo) {}

R_RECORD_BASICS(RRDNSequence);

void RRDNSequence::clear() { m_SEQ.clear(); }

void RRDNSequence::reset() { m_SEQ.clear(); }
