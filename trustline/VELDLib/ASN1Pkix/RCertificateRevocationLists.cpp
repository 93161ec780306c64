/*
 * A SET OF CertificateList built on the shared list code, holding encodings in the order they were
 * added.
 */
#include "RCertificateRevocationLists.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
const ListInfo kInfo = R_LIST_INFO(RCertificateRevocationLists);
}  // namespace

RCertificateRevocationLists::RCertificateRevocationLists() : RSetOf(kInfo) {}

R_LIST_BASICS(RCertificateRevocationLists);

// Appends only when the element encodes; otherwise the set is unchanged and error 1 is set.
int RCertificateRevocationLists::addCertificateRevocationList(RCertificateList& element) { return listAdd(*this, kInfo, "addCertificateRevocationList", m_SET, element); }

// Index from 0; error 1 under "m_SET" when it is outside the set.
ByteString& RCertificateRevocationLists::getCertificateRevocationList(int index) { return listGet(*this, kInfo, "getCertificateRevocationList", "m_SET", m_SET, index); }
