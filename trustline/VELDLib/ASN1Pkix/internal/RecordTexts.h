// Every fixed text of the records, byte for byte as callers and logs know
// them (odd wordings included). The type-test texts are made from one
// pattern: "<field> component is not ASN1_TAG_<TYPE>[ or ASN1_TAG_<TYPE>]",
// with or without a closing full stop as the record has it.
#pragma once

namespace veld {
namespace rtext {

// Counts of components.
constexpr const char kAtLeast1[] = "At least 1 component is required.";
constexpr const char kAtLeast2[] = "At least 2 components are required.";
constexpr const char kAtLeast3[] = "At least 3 components are required.";
constexpr const char kAtLeast6[] = "At least 6 components are required.";
constexpr const char kNot2[] = "The number of components is not 2.";
constexpr const char kNot3[] = "The number of components is not 3.";
constexpr const char kNot2Or3[] = "The number of components is not 2 or 3.";

// Choices.
constexpr const char kNotChosen[] = "Any component is not chosen.";
constexpr const char kDoesNotChosen[] = "Any component does not chosen.";
constexpr const char kUnknownChosen[] = "Unknown component is chosen.";

// Setters and getters.
constexpr const char kNotUniversalString[] = "TagType(%d) is not ASN1_TAG_UNIVERSALSTRING";
constexpr const char kWrongVersion[] = "Wrong version!";
constexpr const char kNegativeSerial[] = "Serial Number is Negative";
constexpr const char kDoesNotFitInt[] = "The value does not fit in an int.";

constexpr const char kNothingDecoded[] = "Nothing has been decoded yet.";

// Type tests.
constexpr const char kTypeTest[] = "%s component is not %s%s";
constexpr const char kTagWord[] = "ASN1_TAG_%s";
constexpr const char kContextWord[] = "[%d]";
constexpr const char kOr[] = " or ";
// A component that none of the record's members took.
constexpr const char kReadByNoMember[] = "Component No(%d) is read by no member.";

// Reading a constructed [n] wrapper.
constexpr const char kEmptyWrapper[] = "The tagged wrapper holds no component.";

// Key records: PKCS#8, password-based encryption and RSA keys.
constexpr const char kAtLeast9[] = "At least 9 components are required.";
constexpr const char kDataVersionIncorrect[] = "Data version is incorrect.";
constexpr const char kSaltNotChosen[] = "Any component does not choesen(salt component).";
constexpr const char kIvLength8[] = "iv's length must be 8.";
constexpr const char kFirstNotOid[] = "First component is not ASN1_TAG_OID.";

// Signed-data, signer-info and content-info records.
constexpr const char kContentNotTagged0[] = "content option number is not 0.";
constexpr const char kContentNotOne[] = "asnSeqContent does not have 1 component.";
constexpr const char kAtLeast4[] = "At least 4 components are required.";
constexpr const char kAtLeast5[] = "At least 5 components are required.";
constexpr const char kAtLeast1Plural[] = "At least 1 components are required.";
constexpr const char kAtLeast2Singular[] = "At least 2 component is required.";
constexpr const char kEContentNotTagged0[] = "eContent option number is not 0.";
constexpr const char kUnknownComponentType[] = "Unknown component type.";
constexpr const char kNoCertificateSet[] = "Any certificate does not setting.";
constexpr const char kSerialIsNegative[] = "SerialNumber is negative.";

// Enveloped-data and key-agreement records.
constexpr const char kAtLeast3Is[] = "At least 3 components is required.";
constexpr const char kNot4[] = "The number of components is not 4.";
constexpr const char kOriginatorNotExplicit0[] = "originator component is not [0] Explicit.";
constexpr const char kNotChosenOrUnknown[] = "Any component is not chosen. (or Unknown component is contained.)";

// PKCS#12, identity-verification and time-stamp records.
constexpr const char kPfxAtLeast2[] = "At least 2 components are requried.";
constexpr const char kBagValueOptionWrong[] = "bagValue component's option number is wrong.";
constexpr const char kNotOneComponent[] = "The number of component is not 1.";
constexpr const char kCertValueOption[] = "certValue's option number is not 0";
constexpr const char kNotOneComponentNoStop[] = "The number of components is not 1";
constexpr const char kNotTwo[] = "The number of components is not two.";
constexpr const char kCrlValueOption[] = "crlValue's option number is not 0.";
constexpr const char kCrlValueNotOne[] = "asnSeqCrlValue does not have 1 content.";
constexpr const char kVirtualIdOption[] = "virtualID component's option number is not 0.";
constexpr const char kVidHashAlgOption[] = "vidHashAlg component's OptionNo is not 1.";
constexpr const char kVidEncAlgOption[] = "vidEncAlg component's OptionNo is not 2.";
constexpr const char kCertIdOption[] = "certID component's OptionNo is not 3.";
constexpr const char kEncryptedVidOption[] = "encryptedVID component's OptionNo is not 4.";
constexpr const char kVersionNot1[] = "version is not 1.";
constexpr const char kStatusNotInteger[] = "status component is not ASN1_TAG_INTEGER.";
constexpr const char kIdnNotPrintable[] = "The identification number holds a character a PrintableString cannot.";

}  // namespace rtext
}  // namespace veld
