#include "CLApplicationData.h"

#include "ClientTexts.h"

namespace {

const char* LengthErrorText() { return cltext::ApplicationDataLengthError(); }

const CLRecord::Kind kKind = {23, false, CLApplicationData::kLengthError, cltext::kApplicationDataParse, &LengthErrorText};

}  // namespace

CLApplicationData::CLApplicationData() : CLRecord(kKind) {}

CLApplicationData::~CLApplicationData() = default;

int CLApplicationData::MakeApplicationData(int version, const ByteString& payload) { return MakeRecord(version, 0, payload); }

int CLApplicationData::ParseApplicationData(const ByteString& record) { return ParseRecord(record); }
