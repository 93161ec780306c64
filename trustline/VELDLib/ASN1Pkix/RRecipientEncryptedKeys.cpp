/*
 * Holds RecipientEncryptedKeys as a SEQUENCE OF whose elements are kept as encodings in m_SEQ.
 * Adding and reading go through the shared listAdd and listGet helpers, with this class's list
 * info and method names used for error traces.
 */
#include "RRecipientEncryptedKeys.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
const ListInfo kInfo = R_LIST_INFO(RRecipientEncryptedKeys);
}  // namespace

RRecipientEncryptedKeys::RRecipientEncryptedKeys() : RSequenceOf(kInfo) {}

R_LIST_BASICS(RRecipientEncryptedKeys);

int RRecipientEncryptedKeys::addRecipientEncryptedKey(RRecipientEncryptedKey& element) { return listAdd(*this, kInfo, "addRecipientEncryptedKey", m_SEQ, element); }

ByteString& RRecipientEncryptedKeys::getRecipientEncryptedKey(int index) { return listGet(*this, kInfo, "getRecipientEncryptedKey", "m_SEQ", m_SEQ, index); }
