#include "RGeneralName.h"

#include "ASN1IA5String.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "ASN1Sequence.h"
#include "RAnotherName.h"
#include "REDIPartyName.h"
#include "RORAddress.h"
#include "RRDNSequence.h"
#include "UDNSettings.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {

constexpr const char kClass[] = "RGeneralName";
constexpr unsigned char kContextClass = 0x80;
constexpr int kLastTagNo = 8;  // registeredID

}  // namespace

RGeneralName::RGeneralName() : m_ucBitMask(kNone) {}

RGeneralName::RGeneralName(const ByteString& der) : RGeneralName() { m_nErrorCode = fromASN1Object(der); }

RGeneralName::~RGeneralName() = default;

ByteString& RGeneralName::toASN1Object() {
  m_nErrorCode = 0;
  if (m_ucBitMask == kNone) {
    m_nErrorCode = 1;
    m_bsResult.clear();
    SET_ERROR(kClass, "toASN1Object", "m_ucBitMask", 1, veld::rtext::kDoesNotChosen);
    return m_bsResult;
  }
  if (m_ucTaggedType == ASN1_UNTAGGED) return m_bsEncoded;
  // A CHOICE under a tag is always written with the tag around it.
  m_bsResult = wrapConstructed(m_ucTagClass, m_nOptionTagNo, m_bsEncoded);
  if (m_bsResult.getLength() <= m_bsEncoded.getLength()) {
    m_nErrorCode = 2;
    m_bsResult.clear();
    SET_ERROR(kClass, "toASN1Object", "asnObj", 2, "Memory allocation is failed.");
  }
  return m_bsResult;
}

int RGeneralName::fromASN1Object(const ByteString& der) {
  m_ucBitMask = kNone;
  m_bsEncoded.clear();
  ByteString alternative = der;
  if (m_ucTaggedType != ASN1_UNTAGGED) {
    // The container's tag around the alternative.
    ByteString copy(der);
    copy.setAt(0, 0x30);
    ASN1Sequence wrapper;
    if (wrapper.fromASN1Object(copy) != 0 || wrapper.getComponentCount() == 0) {
      SET_ERROR(kClass, "fromASN1Object", "asnSeq", 1,
                wrapper.getError() != 0 || wrapper.getComponentCount() != 0
                    ? wrapper.getErrorMessage().getString()
                    : veld::rtext::kEmptyWrapper);
      return 1;
    }
    alternative = wrapper.getComponent(0);
  }
  ASN1Object element;
  if (element.fromASN1Object(alternative) != 0) {
    SET_ERROR(kClass, "fromASN1Object", "asnObj", 2, element.getErrorMessage().getString());
    return 2;
  }
  const int tagNo = element.getOptionTagNo();
  if (element.getTaggedType() == ASN1_UNTAGGED || element.getTagClass() != kContextClass ||
      tagNo < 0 || tagNo > kLastTagNo) {
    SET_ERROR(kClass, "fromASN1Object", "m_ucBitMask", 3, veld::rtext::kNotChosen);
    return 3;
  }
  m_bsEncoded = alternative;
  m_ucBitMask = static_cast<unsigned char>(tagNo + 1);
  return 0;
}

int RGeneralName::setString(const char* method, const char* label, ASN1Object& value, int code,
                            int tagNo, unsigned char choice) {
  value.setImplicit(tagNo, kContextClass);
  const int result = holdValue(*this, kClass, Site{__FILE__, __LINE__, method}, label, value, code, m_bsEncoded);
  if (result == 0) m_ucBitMask = choice;
  return result;
}

int RGeneralName::setRecord(const char* method, const char* label, RObject& argument, RObject& copy,
                            int tagNo, unsigned char choice) {
  const ByteString der = argument.toASN1Object();
  if (argument.getError() != 0) {
    SET_ERROR(kClass, method, "data", 1, argument.getErrorMessage().getString());
    return 1;
  }
  if (copy.fromASN1Object(der) != 0) {
    SET_ERROR(kClass, method, label, 2, copy.getErrorMessage().getString());
    return 2;
  }
  copy.setExplicit(tagNo, kContextClass);
  const ByteString& tagged = copy.toASN1Object();
  if (copy.getError() != 0) {
    SET_ERROR(kClass, method, label, 3, copy.getErrorMessage().getString());
    return 3;
  }
  m_bsEncoded = tagged;
  m_ucBitMask = choice;
  return 0;
}

int RGeneralName::setOtherName(const ByteString& typeOid, const ByteString& value) {
  RAnotherName name;
  if (name.setTypeId(typeOid) != 0) {
    SET_ERROR(kClass, "setOtherName", "anotherName", 1, name.getErrorMessage().getString());
    return 1;
  }
  if (name.setValue(value) != 0) {
    SET_ERROR(kClass, "setOtherName", "anotherName", 2, name.getErrorMessage().getString());
    return 2;
  }
  name.setImplicit(0, kContextClass);
  const ByteString& der = name.toASN1Object();
  if (name.getError() != 0) {
    SET_ERROR(kClass, "setOtherName", "anotherName", 3, name.getErrorMessage().getString());
    return 3;
  }
  m_bsEncoded = der;
  m_ucBitMask = kOtherName;
  return 0;
}

int RGeneralName::setOtherName(const char* typeOid, const ByteString& value) {
  return setOtherName(ByteString(typeOid), value);
}

int RGeneralName::setRFC822Name(const ByteString& text) {
  ASN1IA5String value;
  return setString("setRFC822Name", "asnRFC822Name", value, value.setValue(text), 1, kRFC822Name);
}

int RGeneralName::setDNSName(const ByteString& text) {
  ASN1IA5String value;
  return setString("setDNSName", "asnDNSName", value, value.setValue(text), 2, kDNSName);
}

int RGeneralName::setUniformResourceIdentifier(const ByteString& text) {
  ASN1IA5String value;
  return setString("setUniformResourceIdentifier", "asnUniformResId", value, value.setValue(text),
                   6, kUniformResourceIdentifier);
}

int RGeneralName::setIPAddress(const ByteString& octets) {
  ASN1OctetString value;
  return setString("setIPAddress", "asnIPAddr", value, value.setValue(octets), 7, kIPAddress);
}

int RGeneralName::setRegisteredID(const ByteString& oid) {
  ASN1ObjectIdentifier value;
  return setString("setRegisteredID", "asnRegisteredID", value, value.setOID(oid), 8, kRegisteredID);
}

int RGeneralName::setRegisteredID(const char* oid) { return setRegisteredID(ByteString(oid)); }

int RGeneralName::setX400Address(RORAddress& address) {
  RORAddress copy;
  return setRecord("setX400Address", "orAddress", address, copy, 3, kX400Address);
}

int RGeneralName::setDirectoryName(RRDNSequence& name) {
  RRDNSequence copy;
  return setRecord("setDirectoryName", "rdnSequence", name, copy, 4, kDirectoryName);
}

int RGeneralName::setDirectoryName(const ByteString& dnText) {
  RRDNSequence name;
  if (UDNSettings::Str2RDN(dnText, name, 1) != 0) {
    SET_ERROR(kClass, "setDirectoryName", "UDNSettings::Str2RDN", 1, nullptr);
    return 1;
  }
  name.setExplicit(4, kContextClass);
  const ByteString& der = name.toASN1Object();
  if (name.getError() != 0) {
    SET_ERROR(kClass, "setDirectoryName", "rdnSequence", 2, name.getErrorMessage().getString());
    return 2;
  }
  m_bsEncoded = der;
  m_ucBitMask = kDirectoryName;
  return 0;
}

int RGeneralName::setEdiPartyName(REDIPartyName& name) {
  REDIPartyName copy;
  return setRecord("setEdiPartyName", "ediPartyName", name, copy, 5, kEdiPartyName);
}

ByteString& RGeneralName::readAs(const char* method, const char* label, ASN1Object& reader) {
  return readHeldAs(*this, kClass, Site{__FILE__, __LINE__, method}, label, reader, m_bsEncoded);
}

ByteString& RGeneralName::getRFC822Name() {
  ASN1IA5String reader;
  return readAs("getRFC822Name", "asnRFC822Name", reader);
}

ByteString& RGeneralName::getDNSName() {
  ASN1IA5String reader;
  return readAs("getDNSName", "asnDNSName", reader);
}

ByteString& RGeneralName::getUniformResourceIdentifier() {
  ASN1IA5String reader;
  return readAs("getUniformResourceIdentifier", "asnUniformResId", reader);
}

ByteString& RGeneralName::getIPAddress() {
  ASN1OctetString reader;
  return readAs("getIPAddress", "asnIPAddr", reader);
}

ByteString& RGeneralName::getRegisteredID() {
  ASN1ObjectIdentifier reader;
  readAs("getRegisteredID", "asnRegisteredID", reader);
  if (m_nErrorCode != 0) return m_bsResult;
  m_bsResult = reader.getOID(' ');
  if (reader.getError() != 0) {
    m_nErrorCode = 1;
    m_bsResult.clear();
    SET_ERROR(kClass, "getRegisteredID", "asnRegisteredID", 1, reader.getErrorMessage().getString());
  }
  return m_bsResult;
}

ByteString& RGeneralName::held() {
  m_nErrorCode = 0;
  return m_bsEncoded;
}
ByteString& RGeneralName::getOtherName() { return held(); }
ByteString& RGeneralName::getX400Address() { return held(); }
ByteString& RGeneralName::getDirectoryName() { return held(); }
ByteString& RGeneralName::getEdiPartyName() { return held(); }

ByteString& RGeneralName::getOtherName(ByteString& typeOid) {
  m_nErrorCode = 0;
  m_bsResult = m_bsEncoded;
  m_bsResult.setAt(0, 0x30);
  RAnotherName name;
  if (name.fromASN1Object(m_bsResult) != 0) {
    m_nErrorCode = 1;
    m_bsResult.clear();
    SET_ERROR(kClass, "getOtherName", "anotherName", 1, name.getErrorMessage().getString());
    return m_bsResult;
  }
  const ByteString type = name.getTypeId();
  if (name.getError() != 0) {
    m_nErrorCode = 2;
    m_bsResult.clear();
    SET_ERROR(kClass, "getOtherName", "anotherName", 2, name.getErrorMessage().getString());
    return m_bsResult;
  }
  typeOid = type;
  m_bsResult = name.getValue();
  return m_bsResult;
}

ByteString& RGeneralName::getDNformDirectoryName() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  RRDNSequence name;
  if (name.fromASN1Object(m_bsEncoded) != 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getDNformDirectoryName", "rdnSequence", 1, name.getErrorMessage().getString());
    return m_bsResult;
  }
  if (name.isEmpty()) return m_bsResult;
  ByteString text;
  if (UDNSettings::RDN2Str(name, text) != 0) {
    m_nErrorCode = 1;
    return m_bsResult;
  }
  m_bsResult = text;
  return m_bsResult;
}
