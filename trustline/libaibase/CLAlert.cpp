#include "CLAlert.h"

#include "ClientTexts.h"

namespace {

const char* LengthErrorText() { return cltext::AlertLengthError(); }

const CLRecord::Kind kKind = {21, false, CLAlert::kLengthError, cltext::kAlertParse, &LengthErrorText};

}  // namespace

CLAlert::CLAlert() : CLRecord(kKind) {}

CLAlert::~CLAlert() = default;

int CLAlert::MakeAlert(int version, const ByteString& payload) { return MakeRecord(version, 0, payload); }

int CLAlert::ParseAlert(const ByteString& record) { return ParseRecord(record); }

bool CLAlert::IsAlert(const ByteString& record) const { return IsKind(record); }
