// The identity-verification value (VID) a certificate of the national PKI
// carries for its holder: an otherName 1.2.410.200004.10.1.1 (IdentifyData)
// in subjectAltName, whose first userInfo element 1.2.410.200004.10.1.1.1
// holds VID ::= SEQUENCE { hashAlg AlgorithmIdentifier, virtualID [0]
// EXPLICIT OCTET STRING }. The virtual ID is H(H(DER of HashContent
// ::= SEQUENCE { idn PrintableString, randomNum BIT STRING })), so whoever
// is told the identification number and the key's random number R can
// check them without the number being in the certificate.
#pragma once

#include "internal/Core.h"

#include <string_view>

namespace vxtcore {

struct Vid {
  pki::Bytes hash_oid;    // the hashAlg OID element, tag and length included
  pki::Bytes virtual_id;
};

// The VID of an IdentifyData encoding (the otherName's value): 0, or
// QX_ERR_CERT_DECODE for a structure that does not read, QX_ERR_NO_VID when
// it reads but holds no VID.
int ParseIdentifyData(const uint8_t* data, size_t size, Vid& out);

// The VID of the first IdentifyData otherName of the certificate's first
// subjectAltName extension (later ones are not looked at): 0, QX_ERR_NO_VID
// or QX_ERR_CERT_DECODE.
int FindVid(X509* cert, Vid& out);

// 0 when the VID belongs to the identification number and R; QX_ERR_VID on a
// mismatch, QX_ERR_ARGUMENT for a number that is not printable text,
// QX_ERR_ALGORITHM for a hash we do not have.
int CheckVid(const Vid& vid, std::string_view idn, const pki::Bytes& r);

}  // namespace vxtcore
