/*
 * Holds RecipientInfos as a SET OF whose element encodings are kept in m_SET in the order added.
 * listAdd and listGet do the work, using this class's list info and method names.
 */
#include "RRecipientInfos.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
const ListInfo kInfo = R_LIST_INFO(RRecipientInfos);
}  // namespace

RRecipientInfos::RRecipientInfos() : RSetOf(kInfo) {}

R_LIST_BASICS(RRecipientInfos);

int RRecipientInfos::addRecipientInfo(RRecipientInfo& element) { return listAdd(*this, kInfo, "addRecipientInfo", m_SET, element); }

ByteString& RRecipientInfos::getRecipientInfo(int index) { return listGet(*this, kInfo, "getRecipientInfo", "m_SET", m_SET, index); }
