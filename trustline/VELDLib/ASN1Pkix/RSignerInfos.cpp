/*
 * Binds SignerInfos to the shared SET OF list code. One static list info serves the constructor,
 * the add and the indexed read.
 */
#include "RSignerInfos.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
const ListInfo kInfo = R_LIST_INFO(RSignerInfos);
}  // namespace

RSignerInfos::RSignerInfos() : RSetOf(kInfo) {}

R_LIST_BASICS(RSignerInfos);

int RSignerInfos::addSignerInfo(RSignerInfo& info) { return listAdd(*this, kInfo, "addSignerInfo", m_SET, info); }

ByteString& RSignerInfos::getSignerInfo(int index) {
  return listGet(*this, kInfo, "getSignerInfo", "m_SET", m_SET, index);
}
