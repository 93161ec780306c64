/*
 * Binds the SEQUENCE OF ContentInfo list to the shared list machinery through kInfo.
 */
#include "RAuthenticatedSafe.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RAuthenticatedSafe);
}  // namespace

RAuthenticatedSafe::RAuthenticatedSafe() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RAuthenticatedSafe);
