/*
 * A list of OtherPrimeInfo records whose codec and accessors come from RSequenceOf.
 */
#include "ROtherPrimeInfos.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(ROtherPrimeInfos);
}  // namespace

ROtherPrimeInfos::ROtherPrimeInfos() : RSequenceOf(kInfo) {}

R_LIST_BASICS(ROtherPrimeInfos);
