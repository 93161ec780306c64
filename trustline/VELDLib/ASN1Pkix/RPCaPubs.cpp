/*
 * A SEQUENCE OF certificate encodings on the generic list; untagging also reaches the carrier.
 */
#include "RPCaPubs.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RPCaPubs);
}  // namespace

RPCaPubs::RPCaPubs() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RPCaPubs);

void RPCaPubs::clearTag() {
  RObject::clearTag();
  m_SEQ.clearTag();
}
