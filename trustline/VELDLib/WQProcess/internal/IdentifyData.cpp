/*
 * Reads two DER shapes through the record classes. readIdentifyData takes the real name from UTF-8
 * through UCS-2 to code page 949 and picks the VID value out of the optional user information.
 * readVID splits a VID into the text of its hash algorithm identifier and its virtual identifier
 * octets. The vid bytes readIdentifyData returns have the shape readVID takes. Neither function
 * writes its result outputs until every step has succeeded; only readVID's trace is written on
 * failure.
 */
#include "internal/IdentifyData.h"

#include "ASN1OctetString.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1Sequence.h"
#include "ASN1UTF8String.h"
#include "RAlgorithmIdentifier.h"
#include "UUniCode.h"

namespace veld {
namespace process {

namespace {
// Compared as dotted OID text against each user-information entry's type; a match marks the entry
// whose value is the VID.
constexpr const char kVIDType[] = "1 2 410 200004 10 1 1 1";
}  // namespace

int readIdentifyData(const ByteString& der, ByteString& realName, ByteString& vid) {
  ASN1Sequence data;
  // One component is the real name alone, two add the user information; an empty SEQUENCE or a
  // third component is refused.
  if (data.fromASN1Object(der) != 0 || data.getComponentCount() < 1 ||
      data.getComponentCount() > 2) {
    return 1;
  }
  ASN1UTF8String name;
  if (name.fromASN1Object(data.getComponent(0)) != 0) return 1;
  ByteString ucs2 = name.getUnicode();
  // getUnicode reports a failure through the record's error state, not its return value, so the
  // error is read right after the call.
  if (name.getError() != 0) return 1;
  ByteString ksc;
  // The conversion to code page 949 fails for characters that code page lacks, and that refuses
  // the whole value.
  if (UUniCode::Unicode2KSC(ucs2, ksc) != 0) return 1;
  ByteString found;
  if (data.getComponentCount() == 2) {
    ASN1Sequence infos;
    if (infos.fromASN1Object(data.getComponent(1)) != 0) return 1;
    for (int i = 0; i < infos.getComponentCount(); ++i) {
      ASN1Sequence info;
      // Every entry must decode as a two-component SEQUENCE, even after the VID is found, so one
      // malformed entry anywhere refuses the value.
      if (info.fromASN1Object(infos.getComponent(i)) != 0 || info.getComponentCount() != 2) return 1;
      ASN1ObjectIdentifier type;
      if (type.fromASN1Object(info.getComponent(0)) != 0) return 1;
      // Only the first VID entry counts: once `found` is non-empty, later entries of the same type
      // are skipped.
      if (type.getOID() == kVIDType && found.getLength() == 0) found = info.getComponent(1);
    }
  }
  // The outputs are written only here, so every failure above leaves both as they were.
  realName = ksc;
  vid = found;
  return 0;
}

int readVID(const ByteString& der, ByteString& hashAlg, ByteString& virtualID, ByteString& trace) {
  ASN1Sequence sequence;
  if (sequence.fromASN1Object(der) != 0) {
    trace = sequence.getErrorMessage();
    return 1;
  }
  ASN1Object wrapper;
  ASN1OctetString id;
  // Exactly two components are required, the second under context tag [0]; getOptionNo(1) gives
  // that component's tag number.
  if (sequence.getComponentCount() != 2 || sequence.getOptionNo(1) != 0) {
    trace = "VID is not a hash algorithm and a [0] virtualID.";
    return 1;
  }
  // The [0] wrapper read as a SEQUENCE: its content is the OCTET STRING.
  ByteString tagged = sequence.getComponent(1);
  // Turning the first octet into 0x30 lets ASN1Object read the explicit [0] as a SEQUENCE whose
  // value is the inner OCTET STRING. For example, A0 0A 04 08 ... is read as 30 0A 04 08 ....
  tagged.setAt(0, 0x30);
  if (wrapper.fromASN1Object(tagged) != 0 || id.fromASN1Object(wrapper.getValue()) != 0) {
    // The trace comes from whichever of the two decodes failed: the wrapper first, otherwise the
    // OCTET STRING.
    trace = wrapper.getError() != 0 ? wrapper.getErrorMessage() : id.getErrorMessage();
    return 1;
  }
  RAlgorithmIdentifier algorithm;
  if (algorithm.fromASN1Object(sequence.getComponent(0)) != 0) {
    trace = algorithm.getErrorMessage();
    return 1;
  }
  const ByteString oid = algorithm.getAlgorithm();
  // The identifier can decode while its algorithm field still does not read; only that case
  // returns 2.
  if (algorithm.getError() != 0) {
    trace = algorithm.getErrorMessage();
    return 2;
  }
  // The outputs are set only after both parts have read; failures above touch only `trace`.
  hashAlg = oid;
  virtualID = id.getValue();
  return 0;
}

}  // namespace process
}  // namespace veld
