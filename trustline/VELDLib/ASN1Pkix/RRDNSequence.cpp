#include "RRDNSequence.h"

#include "ASN1Texts.h"
#include "internal/RecordLayout.h"

namespace {
// A Name: a SEQUENCE OF RelativeDistinguishedName, each a SET.
const veld::record::ListInfo kInfo = R_LIST_INFO_OF(RRDNSequence, 0x31, veld::text::kNotSet);
}  // namespace

RRDNSequence::RRDNSequence() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RRDNSequence);

void RRDNSequence::clear() { m_SEQ.clear(); }

void RRDNSequence::reset() { m_SEQ.clear(); }
