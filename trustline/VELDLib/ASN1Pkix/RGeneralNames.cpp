#include "RGeneralNames.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RGeneralNames);
}  // namespace

RGeneralNames::RGeneralNames() : RSequenceOf(kInfo) {}

RGeneralNames::RGeneralNames(const ByteString& der) : RGeneralNames() {
  m_nErrorCode = fromASN1Object(der);
}

RGeneralNames::~RGeneralNames() = default;
