// What the DSA, KCDSA and elliptic-curve key records share beside the
// octet getters of KeyMaterial.h: the DER INTEGER in and out, and the
// Dss-Parms (SEQUENCE { p, q, g }) that both DSA key records read and write
// beside their own encoding.
#pragma once

#include "ASN1Integer.h"
#include "ByteString.h"
#include "RObject.h"
#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"

namespace veld {
namespace record {

// The member's DER INTEGER in the record's result buffer; 1 under `label`
// when it does not encode.
ByteString& writeInteger(RObject& self, const char* cls, Site site, const char* label, ASN1Integer& member);
// A DER INTEGER read into `into`, which changes only on success; `code`
// under `label` with the integer's text when it does not read.
int readInteger(RObject& self, const char* cls, Site site, const char* label, int code, const ByteString& der,
                ASN1Integer& into);

// The DER of SEQUENCE { p, q, g }, always untagged, in the record's result
// buffer: 1 to 3 when p, q or g does not encode (labels m_p, m_q, m_g), 4
// "asnSeq" when the sequence does not.
ByteString& writeDssParms(RObject& self, const char* cls, Site site, ASN1Integer& p, ASN1Integer& q,
                          ASN1Integer& g);

// Reads SEQUENCE { p, q, g } into the three members: 1 "asnSeq" the
// sequence; with `exactlyThree` 2 when it has another count; then take /
// decode / type 3/4/5, 6/7/8, 9/10/11. Without the count test components
// after the third are ignored and a missing one fails its type test. A
// failure leaves the members as they were; the record's own tag is not
// touched.
int readDssParms(RObject& self, const char* cls, Site site, const ByteString& der, bool exactlyThree,
                 ASN1Integer& p, ASN1Integer& q, ASN1Integer& g);

}  // namespace record
}  // namespace veld
