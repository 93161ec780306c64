/*
 * Makes the digest algorithm set a generic SET OF list of RAlgorithmIdentifier, with kInfo
 * supplying its names. Adding and reading elements go through listAdd and listGet on the shared
 * m_SET storage.
 */
#include "RDigestAlgorithmIdentifiers.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
const ListInfo kInfo = R_LIST_INFO(RDigestAlgorithmIdentifiers);
}  // namespace

RDigestAlgorithmIdentifiers::RDigestAlgorithmIdentifiers() : RSetOf(kInfo) {}

R_LIST_BASICS(RDigestAlgorithmIdentifiers);

int RDigestAlgorithmIdentifiers::addDigestAlgorithmIdentifier(RAlgorithmIdentifier& element) { return listAdd(*this, kInfo, "addDigestAlgorithmIdentifier", m_SET, element); }

ByteString& RDigestAlgorithmIdentifiers::getDigestAlgorithmIdentifier(int index) { return listGet(*this, kInfo, "getDigestAlgorithmIdentifier", "m_SET", m_SET, index); }
