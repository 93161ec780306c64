/*
 * A list of Attribute encodings on the generic list, described by this type's info.
 */
#include "RPKCS12Attributes.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RPKCS12Attributes);
}  // namespace

RPKCS12Attributes::RPKCS12Attributes() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RPKCS12Attributes);
