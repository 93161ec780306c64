// The setters the OAEP and PSS parameter records share. Their members have
// defaults that DER never carries: a value equal to its default is not
// stored, and it takes away a value set before (member and bit), so that
// the last value set is the one written.
#pragma once

#include "RAlgorithmIdentifier.h"
#include "RObject.h"
#include "internal/RecordLayout.h"

namespace veld {
namespace record {
namespace rsaparams {

constexpr const char kSha1[] = "1 3 14 3 2 26";
constexpr const char kMgf1[] = "1 2 840 113549 1 1 8";
constexpr const char kPSpecified[] = "1 2 840 113549 1 1 9";

// hashAlgorithm: 1 "data" when the argument's identifier does not read,
// 2 "data" / 3 the member when it does not copy. SHA-1 is the default.
int setHash(RObject& self, const Layout& layout, Site site, RAlgorithmIdentifier& member,
            RAlgorithmIdentifier& argument, unsigned char& bits);
// maskGenAlgorithm: 1 "data" (identifier), 2 "hashAlg" when the parameters
// are no AlgorithmIdentifier, 3 "hashAlg" when its identifier does not read,
// 4 "data" / 5 the member. MGF1 over SHA-1 is the default.
int setMaskGen(RObject& self, const Layout& layout, Site site, RAlgorithmIdentifier& member,
               RAlgorithmIdentifier& argument, unsigned char& bits);
// pSourceAlgorithm: 1 "data" (identifier), 1 "encodingParameters" when the
// parameters are no OCTET STRING, 2 "data" / 3 the member. pSpecified with
// empty octets is the default.
int setPSource(RObject& self, const Layout& layout, Site site, RAlgorithmIdentifier& member,
               RAlgorithmIdentifier& argument, unsigned char& bits);

}  // namespace rsaparams
}  // namespace record
}  // namespace veld
