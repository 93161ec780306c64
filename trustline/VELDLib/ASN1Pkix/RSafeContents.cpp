/*
 * Holds SafeContents as an ordered SEQUENCE OF SafeBag encodings on the shared list base.
 */
#include "RSafeContents.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RSafeContents);
}  // namespace

RSafeContents::RSafeContents() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RSafeContents);
