/*
 * A SET OF CertificateChoices built on the shared list code, keeping the encodings in the order
 * they were added.
 */
#include "RCertificateSet.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
const ListInfo kInfo = R_LIST_INFO(RCertificateSet);
}  // namespace

RCertificateSet::RCertificateSet() : RSetOf(kInfo) {}

R_LIST_BASICS(RCertificateSet);

// A choice that does not encode is not appended.
int RCertificateSet::addCertificateChoices(RCertificateChoices& element) { return listAdd(*this, kInfo, "addCertificateChoices", m_SET, element); }

ByteString& RCertificateSet::getCertificateChoices(int index) { return listGet(*this, kInfo, "getCertificateChoices", "m_SET", m_SET, index); }
