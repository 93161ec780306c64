/*
 * Gives the GeneralNames list its list description and the shared list members.
 */
#include "RGeneralNames.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RGeneralNames);
}  // namespace

RGeneralNames::RGeneralNames() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RGeneralNames);
