/*
 * Builds the country name as a string choice whose kInfo names the numeric and printable members;
 * each setter and getter forwards to the shared StringChoice code, passing its own method name for
 * error reports.
 */
#include "RCountryName.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::StringChoiceInfo kInfo =
    R_STRING_CHOICE_INFO(RCountryName, "m_x121_dcc_code", "m_iso_3166_alpha2_code", 1, false, 2);
}  // namespace

RCountryName::RCountryName() : StringChoice(kInfo) {}

R_RECORD_BASICS(RCountryName);

int RCountryName::setX121_dcc_code(const ByteString& text) { return setNumericText("setX121_dcc_code", text); }

int RCountryName::setIso_3166_alpha2_code(const ByteString& text) { return setPrintableText("setIso_3166_alpha2_code", text); }

ByteString& RCountryName::getX121_dcc_code() { return numericText(); }

ByteString& RCountryName::getIso_3166_alpha2_code() { return printableText(); }
