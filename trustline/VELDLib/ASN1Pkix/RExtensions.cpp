#include "RExtensions.h"

namespace {
const veld::record::ListInfo kInfo = R_LIST_INFO(RExtensions);
}  // namespace

RExtensions::RExtensions() : RSequenceOf(kInfo) {}

RExtensions::RExtensions(const ByteString& der) : RExtensions() { m_nErrorCode = fromASN1Object(der); }

RExtensions::~RExtensions() = default;
