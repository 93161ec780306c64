// The splice itself, in C++: the exports add the C buffers around it.
#pragma once

#include <cstdint>
#include <vector>

#include "Asn1rt.h"

namespace stampsplice {

// Both return a VXT_ code. The outputs are filled only on VXT_OK.
int InsertToken(bool wrapped, asn1rt::ByteView signedData, asn1rt::ByteView token,
                std::vector<uint8_t>& out);
int TakeToken(bool wrapped, asn1rt::ByteView signedData, std::vector<uint8_t>& outSignedData,
              std::vector<uint8_t>& outToken);

}  // namespace stampsplice
