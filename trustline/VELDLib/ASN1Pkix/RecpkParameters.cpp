/*
 * Encodes and decodes the EcpkParameters choice, dispatching on m_ucBitMask when writing and on
 * the element's universal tag when reading. toASN1Object puts the record's own tag on the chosen
 * alternative through passTagOn before encoding it, so a container's tag lands on the alternative.
 * readFresh first reads the input as a generic element to learn its tag, then lets the matching
 * alternative decode the same bytes in full. The setters build a local value and commit it, with
 * the choice, only on success.
 */
#include "RecpkParameters.h"

#include "ASN1Null.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RecpkParameters";

// The record's own tag, put on the alternative that carries its encoding.
template <class T>
void passTagOn(const RObject& self, T& alternative) {
  if (self.getTaggedType() == ASN1_IMPLICIT) {
    alternative.setImplicit(self.getOptionTagNo(), self.getTagClass());
  } else if (self.getTaggedType() == ASN1_EXPLICIT) {
    alternative.setExplicit(self.getOptionTagNo(), self.getTagClass());
  }
}
}  // namespace

RecpkParameters::RecpkParameters() : m_ucBitMask(kNone) {}

R_RECORD_BASICS(RecpkParameters);

ByteString& RecpkParameters::toASN1Object() {
  // Cleared first so an earlier failure's code and bytes never leak into this result.
  m_nErrorCode = 0;
  m_bsResult.clear();
  int site = 0;
  const char* label = nullptr;
  ByteString detail;
  switch (m_ucBitMask) {
    case kECParameters: {
      passTagOn(*this, m_ecParameters);
      const ByteString& der = m_ecParameters.toASN1Object();
      // Copied out because `der` is the member's own buffer, not this record's result.
      if (m_ecParameters.getError() == 0) return m_bsResult = der;
      site = 1;
      label = "m_ecParameters";
      detail = m_ecParameters.getErrorMessage();
      break;
    }
    case kNamedCurve: {
      passTagOn(*this, m_namedCurve);
      const ByteString& der = m_namedCurve.toASN1Object();
      if (m_namedCurve.getError() == 0) return m_bsResult = der;
      site = 2;
      label = "m_namedCurve";
      detail = m_namedCurve.getErrorMessage();
      break;
    }
    case kImplicitlyCA: {
      // implicitlyCA keeps no member, so a fresh NULL carries the tag on each call.
      ASN1Null null;
      passTagOn(*this, null);
      m_bsResult = null.toASN1Object();
      return m_bsResult;
    }
    default:
      site = 3;
      label = "m_ucBitMask";
      detail = veld::rtext::kDoesNotChosen;
      break;
  }
  // The error code equals the site: 1 ecParameters, 2 namedCurve, 3 nothing chosen.
  m_nErrorCode = site;
  SET_ERROR(kClass, "toASN1Object", label, site, detail.getString());
  return m_bsResult;
}

int RecpkParameters::readFresh(const ByteString& der) {
  ASN1Object element;
  if (element.fromASN1Object(der) != 0) {
    return SET_ERROR(kClass, "fromASN1Object", "asnObj", 1, element.getErrorMessage().getString());
  }
  // An IMPLICIT tag hides the universal tag: no alternative can be told.
  const int tag = element.getTaggedType() == ASN1_IMPLICIT ? -1 : element.getPrimitiveTag();
  // For example an OID tag selects namedCurve; the -1 of an IMPLICIT input always falls to code 5.
  switch (tag) {
    case ASN1_TAG_OID:
      if (m_namedCurve.fromASN1Object(der) != 0) {
        return SET_ERROR(kClass, "fromASN1Object", "m_namedCurve", 2, m_namedCurve.getErrorMessage().getString());
      }
      // The choice changes only after the alternative decoded.
      m_ucBitMask = kNamedCurve;
      return 0;
    case ASN1_TAG_NULLTAG: {
      ASN1Null null;
      if (null.fromASN1Object(der) != 0) {
        return SET_ERROR(kClass, "fromASN1Object", "asnImplicitlyCA", 3, null.getErrorMessage().getString());
      }
      m_ucBitMask = kImplicitlyCA;
      return 0;
    }
    case ASN1_TAG_SEQUENCE:
      if (m_ecParameters.fromASN1Object(der) != 0) {
        return SET_ERROR(kClass, "fromASN1Object", "m_ecParameters", 4, m_ecParameters.getErrorMessage().getString());
      }
      m_ucBitMask = kECParameters;
      return 0;
    default:
      return SET_ERROR(kClass, "fromASN1Object", "asnObj", 5, veld::rtext::kDoesNotChosen);
  }
}

int RecpkParameters::setECParameters(RECParameters& parameters) {
  // Working on a local copy keeps m_ecParameters and the choice unchanged when copying fails.
  RECParameters copy;
  if (int code = copyThroughDer(*this, kClass, R_SITE, "m_ecParameters", parameters, copy)) return code;
  m_ecParameters = copy;
  m_ucBitMask = kECParameters;
  return 0;
}

int RecpkParameters::setNamedCurve(const ByteString& oid) {
  ASN1ObjectIdentifier curve;
  if (curve.setOID(oid) != 0) {
    return SET_ERROR(kClass, "setNamedCurve", "m_namedCurve", 1, curve.getErrorMessage().getString());
  }
  m_namedCurve = curve;
  m_ucBitMask = kNamedCurve;
  return 0;
}

int RecpkParameters::setNamedCurve(const char* oid) { return setNamedCurve(ByteString(oid)); }

ByteString& RecpkParameters::getNamedCurve() {
  return getOidText(*this, kClass, R_SITE, "m_namedCurve", m_namedCurve);
}
