#include "RTime.h"

#include "ASN1GeneralizedTime.h"
#include "ASN1UTCTime.h"
#include "internal/RecordTexts.h"

namespace {
constexpr const char kClass[] = "RTime";
}  // namespace

RTime::RTime() : m_ucBitMask(kNone), m_time(0) {}

RTime::RTime(const ByteString& der) : RTime() { m_nErrorCode = fromASN1Object(der); }

RTime::~RTime() = default;

ByteString& RTime::toASN1Object() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  if (m_ucBitMask == kUTCTime) {
    ASN1UTCTime utc;
    if (utc.setGMTTime(m_time) != 0) {
      m_nErrorCode = 1;
      SET_ERROR(kClass, "toASN1Object", "asnUtcTime", 1, utc.getErrorMessage().getString());
      return m_bsResult;
    }
    m_bsResult = utc.toASN1Object();
  } else if (m_ucBitMask == kGeneralizedTime) {
    ASN1GeneralizedTime general;
    if (general.setGMTTime(m_time, 0) != 0) {
      m_nErrorCode = 2;
      SET_ERROR(kClass, "toASN1Object", "asnGeneralTime", 2, general.getErrorMessage().getString());
      return m_bsResult;
    }
    m_bsResult = general.toASN1Object();
  } else {
    m_nErrorCode = 3;
    SET_ERROR(kClass, "toASN1Object", "m_ucBitMask", 3, veld::rtext::kNotChosen);
  }
  return m_bsResult;
}

int RTime::fromASN1Object(const ByteString& der) {
  static constexpr char kMethod[] = "fromASN1Object";
  m_ucBitMask = kNone;
  ASN1Object element;
  if (element.fromASN1Object(der) != 0) {
    SET_ERROR(kClass, kMethod, "asnObj", 1, element.getErrorMessage().getString());
    return 1;
  }
  const bool universal = element.getTaggedType() != ASN1_IMPLICIT;
  if (universal && element.getPrimitiveTag() == ASN1_TAG_UTCTIME) {
    ASN1UTCTime utc;
    if (utc.fromASN1Object(der) != 0) {
      SET_ERROR(kClass, kMethod, "asnUtcTime", 2, utc.getErrorMessage().getString());
      return 2;
    }
    m_time = utc.getGMTTime();
    m_ucBitMask = kUTCTime;
    return 0;
  }
  if (universal && element.getPrimitiveTag() == ASN1_TAG_GENERALIZEDTIME) {
    ASN1GeneralizedTime general;
    if (general.fromASN1Object(der, 1) != 0) {
      SET_ERROR(kClass, kMethod, "asnGeneralTime", 3, general.getErrorMessage().getString());
      return 3;
    }
    m_time = general.getGMTTime();
    m_ucBitMask = kGeneralizedTime;
    return 0;
  }
  SET_ERROR(kClass, kMethod, "asnObj", 4, veld::rtext::kUnknownChosen);
  return 4;
}

int RTime::setUTCTime(const ByteString& text) {
  ASN1UTCTime utc;
  if (utc.setValue(text) != 0) {
    SET_ERROR(kClass, "setUTCTime", "asnUtcTime", 1, utc.getErrorMessage().getString());
    return 1;
  }
  m_time = utc.getGMTTime();
  m_ucBitMask = kUTCTime;
  return 0;
}

int RTime::setUTCTime(int64_t seconds) {
  m_time = seconds;
  m_ucBitMask = kUTCTime;
  return 0;
}

int RTime::setGeneralizedTime(const ByteString& text) {
  ASN1GeneralizedTime general;
  if (general.setValue(text) != 0) {
    SET_ERROR(kClass, "setGeneralizedTime", "asnGeneralTime", 1,
              general.getErrorMessage().getString());
    return 1;
  }
  m_time = general.getGMTTime();
  m_ucBitMask = kGeneralizedTime;
  return 0;
}

int RTime::setGeneralizedTime(int64_t seconds) {
  m_time = seconds;
  m_ucBitMask = kGeneralizedTime;
  return 0;
}

ByteString& RTime::getUTCTime() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  ASN1UTCTime utc;
  if (utc.setGMTTime(m_time) != 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getUTCTime", "asnUtcTime", 1, utc.getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = utc.getValue();
  return m_bsResult;
}

ByteString& RTime::getGeneralizedTime() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  ASN1GeneralizedTime general;
  if (general.setGMTTime(m_time, 0) != 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getGeneralizedTime", "asnGeneralTime", 1,
              general.getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = general.getValue();
  return m_bsResult;
}
