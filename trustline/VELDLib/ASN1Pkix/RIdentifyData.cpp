/*
 * Holds a UTF-8 real name and an optional list of user-information encodings, encoded and decoded
 * through one static layout that needs at least the name. The add methods append through a shared
 * list helper and set the kUserInfo bit only on success. The getters clear the error code and the
 * result before they read.
 */
#include "RIdentifyData.h"

#include "internal/RecordLayout.h"
#include "internal/RecordList.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RIdentifyData";
const ListInfo kUserInfoList = R_LIST_INFO(RIdentifyData);
}  // namespace

const Layout& RIdentifyData::layout() {
  using R = RIdentifyData;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_realName, "realName", Universal(ASN1_TAG_UTF8STRING), Presence::kRequired),
      R_FIELD(R, m_userInfo, "userInfo", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
  };
  // Decoding accepts one component or more: the name alone, or the name followed by the
  // user-information sequence.
  static const Layout kLayout = R_LAYOUT(RIdentifyData, AtLeast(1, "nCount", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

RIdentifyData::RIdentifyData() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RIdentifyData);

// Through a fresh string: the string empties itself before it converts, and
// a refused name must leave the one held.
int RIdentifyData::setRealName(const ByteString& ucs2) {
  ASN1UTF8String converted;
  const int code = converted.setUnicode(ucs2);
  // Only a successful conversion replaces the held name; setPrimitive then reports the
  // conversion's code either way.
  if (code == 0) m_realName.setValue(converted.getValue());
  return setPrimitive(*this, layout(), R_SITE, m_realName, code);
}

int RIdentifyData::addUserInfo(RAttributeTypeAndValue& info) {
  // The last argument is the code given when the list cannot grow: 2 here, since 1 is the code for
  // an element that does not encode.
  const int code = addListMember(*this, kUserInfoList, "addUserInfo", "m_userInfo", m_userInfo, info, 2);
  if (code == 0) m_ucBitMask |= kUserInfo;
  return code;
}

int RIdentifyData::addUserInfo(const ByteString& der) {
  const int code = addListMember(*this, kUserInfoList, "addUserInfo", "m_userInfo", m_userInfo, der, 1);
  if (code == 0) m_ucBitMask |= kUserInfo;
  return code;
}

ByteString& RIdentifyData::getRealName() {
  const Site site = R_SITE;
  m_nErrorCode = 0;
  m_bsResult.clear();
  // An error left in the string is reported with the string's own message, and the result stays
  // empty.
  if (m_realName.getError() != 0) {
    m_nErrorCode = 1;
    setError(site.file, site.line, kClass, site.method, "m_realName", 1,
             m_realName.getErrorMessage().getString());
    return m_bsResult;
  }
  m_bsResult = m_realName.getUnicode();
  return m_bsResult;
}

ByteString& RIdentifyData::getUserInfo(int index) {
  return listGet(*this, kUserInfoList, "getUserInfo", "m_userInfo", m_userInfo, index);
}
