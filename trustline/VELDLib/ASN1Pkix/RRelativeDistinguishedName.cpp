/*
 * Holds an RDN as a SET OF attribute-value encodings on the shared list base, and clear empties
 * m_SET.
 */
#include "RRelativeDistinguishedName.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RRelativeDistinguishedName);
}  // namespace

RRelativeDistinguishedName::RRelativeDistinguishedName() : RSetOf(kInfo) {}

R_LIST_BASICS(RRelativeDistinguishedName);

void RRelativeDistinguishedName::clear() { m_SET.clear(); }
