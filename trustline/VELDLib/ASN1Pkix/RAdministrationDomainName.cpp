/*
 * Binds AdministrationDomainName to the shared string-choice machinery. kInfo describes the two
 * held texts, and each setter passes its own name as the label under which a refusal is logged.
 */
#include "RAdministrationDomainName.h"

#include "internal/RecordLayout.h"

namespace {
const veld::record::StringChoiceInfo kInfo =
    R_STRING_CHOICE_INFO(RAdministrationDomainName, "m_numeric", "m_printable", 2, false, 2);
}  // namespace

RAdministrationDomainName::RAdministrationDomainName() : StringChoice(kInfo) {}

R_RECORD_BASICS(RAdministrationDomainName);

// Forwards to StringChoice, which chooses the form.
int RAdministrationDomainName::setNumeric(const ByteString& text) { return setNumericText("setNumeric", text); }

int RAdministrationDomainName::setPrintable(const ByteString& text) { return setPrintableText("setPrintable", text); }

ByteString& RAdministrationDomainName::getNumeric() { return numericText(); }

ByteString& RAdministrationDomainName::getPrintable() { return printableText(); }
