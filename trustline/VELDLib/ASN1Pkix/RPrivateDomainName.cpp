/*
 * Binds the PrivateDomainName CHOICE to the shared string-choice code: kInfo gives the two member
 * labels, and each setter and getter forwards to that base, passing its own method name for
 * traces.
 */
#include "RPrivateDomainName.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::StringChoiceInfo kInfo =
    R_STRING_CHOICE_INFO(RPrivateDomainName, "m_numeric", "m_printable", -1, true, 4);
}  // namespace

RPrivateDomainName::RPrivateDomainName() : StringChoice(kInfo) {}

R_RECORD_BASICS(RPrivateDomainName);

int RPrivateDomainName::setNumeric(const ByteString& text) { return setNumericText("setNumeric", text); }

int RPrivateDomainName::setPrintable(const ByteString& text) { return setPrintableText("setPrintable", text); }

ByteString& RPrivateDomainName::getNumeric() { return numericText(); }

ByteString& RPrivateDomainName::getPrintable() { return printableText(); }
