// The identity data an otherName carries: the subject's real name and,
// among its user information, the virtual identifier (VID).
//   IdentifyData ::= SEQUENCE { realName UTF8String,
//                               userInfo SEQUENCE OF AttributeTypeAndValue OPTIONAL }
//   VID ::= SEQUENCE { hashAlg AlgorithmIdentifier, virtualID [0] EXPLICIT OCTET STRING }
#pragma once

#include "ByteString.h"

namespace veld {
namespace process {

// 0 with the real name in code page 949 and the DER of the VID value (empty
// when the user information holds none); 1 when the value is no identity
// data, and then both outputs are untouched.
int readIdentifyData(const ByteString& der, ByteString& realName, ByteString& vid);

// The VID's hash algorithm identifier text and its virtual identifier
// octets. 1 the VID does not decode (`trace` gets the failing element's
// text), 2 the hash algorithm does not read.
int readVID(const ByteString& der, ByteString& hashAlg, ByteString& virtualID, ByteString& trace);

}  // namespace process
}  // namespace veld
