// What the distribution point and the issuing distribution point share:
// their leading [0] member, a DistributionPointName under a constructed tag.
#pragma once

#include "RDistributionPointName.h"
#include "internal/RecordLayout.h"

namespace veld {
namespace record {

// Reads the leading [0] member when the next component carries it, at
// sites 2 (taking it), 3 (its tag, "asnSeqDP") and 4 (the name): 0 when
// read or absent (`present` says which), else the site's code.
int decodeDistributionPointName(Decoder& d, const Field& f, RDistributionPointName& member,
                                bool& present);

// The reason flags of both records: the octets as a named-bit list under
// the IMPLICIT tag, and back.
void setReasonFlags(ASN1BitString& reasons, const ByteString& flags, int tagNo);
int getReasonFlags(RObject& self, const char* cls, Site site, ASN1BitString& reasons,
                   ByteString& flags, int* unusedBits);

}  // namespace record
}  // namespace veld
