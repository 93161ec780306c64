// What the distribution point and the issuing distribution point share:
// their leading [0] member, a DistributionPointName under a constructed tag.
#pragma once

#include "RDistributionPointName.h"
#include "internal/RecordLayout.h"

namespace veld {
namespace record {

// Decodes a record whose first field is the leading [0] name and whose
// other fields are OPTIONAL members tried once each, in order, against the
// next component. Sites: 1 the SEQUENCE, 2 taking the name, 3 its tag
// ("asnSeqDP"), 4 the name, then two per member. Other components are
// passed over. 0 with the presence bits in `mask`, or the site's code.
int decodePointRecord(RObject& self, const Layout& layout, RDistributionPointName& name,
                      const ByteString& der, unsigned char& mask);

// The reason flags of both records: the octets as a named-bit list under
// the IMPLICIT tag, and back.
void setReasonFlags(ASN1BitString& reasons, const ByteString& flags, int tagNo);
int getReasonFlags(RObject& self, const char* cls, Site site, ASN1BitString& reasons,
                   ByteString& flags, int* unusedBits);

}  // namespace record
}  // namespace veld
