// What the two key-derivation inputs (OtherInfo and ECC-CMS-SharedInfo)
// share beside the runner: they differ only in the class of their key info.
#pragma once

#include "ASN1OctetString.h"
#include "ByteString.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

namespace veld {
namespace record {

// At least the key info and the suppPubInfo.
constexpr Count keyDerivationCount() { return AtLeast(2, "nCount", rtext::kAtLeast2Singular); }

// The suppPubInfo ([2] EXPLICIT): a component in its place that is not [2]
// fails with its own text.
constexpr Field suppPubInfoField(Field f) {
  return f.typeTestText("suppPubInfo component's option number is not 2");
}

// The octets under [tagNo] EXPLICIT; the setters report nothing.
inline void setExplicitOctets(ASN1OctetString& member, int tagNo, const ByteString& octets) {
  member.setValue(octets);
  member.setExplicit(tagNo, 0x80);
}

}  // namespace record
}  // namespace veld
