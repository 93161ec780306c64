// What the key and password-based encryption records share beside the
// record runner: octet getters, the unsigned reading of key integers and the
// wiping of private-key material.
#pragma once

#include "ASN1Integer.h"
#include "ASN1Object.h"
#include "ByteString.h"
#include "RObject.h"
#include "internal/RecordLayout.h"

#include <initializer_list>

namespace veld {
namespace record {

// A primitive member's content octets in the record's result buffer, error
// code 0; 1 under the label with the member's trace when the member holds
// an error from its last operation.
ByteString& getOctets(RObject& self, const char* cls, Site site, const char* label, ASN1Object& member);

// A key integer's octets without its sign octet, error code 0. A negative
// value (top bit of the first octet set) is still handed out, with error 1
// under the label: `negativeText` as detail, or the integer's own trace when
// it is null.
ByteString& getUnsignedOctets(RObject& self, const char* cls, Site site, const char* label,
                              ASN1Integer& member, const char* negativeText);

// An INTEGER as the primitive reads it (0 when empty or longer than four
// octets); error code 0.
int intValue(RObject& self, ASN1Integer& member);

// Overwrites the bytes of private-key members and of the record's result
// buffer (which getters and the encoder fill with them), so that no copy
// stays readable after the record is gone or the value is replaced. The
// buffers themselves are wiped again when they are released.
void wipeKeyMaterial(RObject& self, std::initializer_list<ASN1Object*> members);

}  // namespace record
}  // namespace veld
