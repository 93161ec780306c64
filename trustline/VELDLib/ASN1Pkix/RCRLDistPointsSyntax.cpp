/*
 * Ties the DistributionPoint list to the shared SEQUENCE OF machinery through its description
 * kInfo.
 */
#include "RCRLDistPointsSyntax.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RCRLDistPointsSyntax);
}  // namespace

RCRLDistPointsSyntax::RCRLDistPointsSyntax() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RCRLDistPointsSyntax);
