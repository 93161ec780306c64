/*
 * Implements a two-way choice whose chosen alternative is kept as DER in m_bsEncoded, with
 * m_ucBitMask holding that alternative's number. When decoding, the choice layout selects the
 * alternative by context number. Each alternative's check reads the bytes into a fresh record of
 * its type and then holds that record's own encoding, so what is kept is always re-encoded. The
 * setters go through the same holding helpers, so a set value and a decoded value are stored
 * alike.
 */
#include "RKeyAgreeRecipientIdentifier.h"

#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {

// The alternative is read by its record (1, its trace under `readLabel`) and
// written again by it (2): what is held is that record's encoding, not the
// input.
template <class T>
int heldAsWritten(RObject& self, const ChoiceLayout& layout, const Alternative& a, int site, const ByteString& der,
                  const char* readLabel, ByteString& held) {
  // A local record, so that a failed probe leaves nothing behind on this object.
  T record;
  if (int code = probeHeldAlternative(self, layout, readLabel, site, record, der)) return code;
  // holdRecord needs somewhere to write the chosen number; here it is not kept.
  uint8_t choice = 0;
  // The write is traced one site after the read and under "fromASN1Object", so a trace shows
  // whether reading or re-encoding failed.
  return holdRecord(self, layout, {layout.file, layout.line, "fromASN1Object"}, a.choice, record, site + 1, held,
                    choice);
}

}  // namespace

const ChoiceLayout& RKeyAgreeRecipientIdentifier::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("issuerAndSerialNum", ASN1_TAG_SEQUENCE, kIssuerAndSerialNumber)
          .checkedBy(
              [](RObject& self, const ChoiceLayout& layout, const Alternative& a, int site, const ByteString& der,
                 ByteString& held) {
                // A failed read is traced under the alternative's own label.
                return heldAsWritten<RIssuerAndSerialNumber>(self, layout, a, site, der, a.label, held);
              },
              2),
      R_HELD_TAGGED_ALTERNATIVE("recKeyId", Tagging::kImplicitSequence, 0, kRecipientKeyIdentifier)
          .checkedBy(
              [](RObject& self, const ChoiceLayout& layout, const Alternative& a, int site, const ByteString& der,
                 ByteString& held) {
                // The [0] IMPLICIT tag is replaced with the universal SEQUENCE tag 0x30 on a copy,
                // so the plain record decoder accepts it: A0 05 … is read as 30 05 …, and the
                // caller's bytes stay as they were.
                ByteString plain(der);
                plain.setAt(0, 0x30);
                // Read failures here are traced under "recipientKeyId" rather than the
                // alternative's label.
                return heldAsWritten<RRecipientKeyIdentifier>(self, layout, a, site, plain, "recipientKeyId", held);
              },
              2),
  };
  static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(RKeyAgreeRecipientIdentifier, kAlternatives,
                                                      veld::rtext::kDoesNotChosen, veld::rtext::kDoesNotChosen,
                                                      "asnObj", false)
                                          .selectedBy(Selection::kByContextNumber);
  return kLayout;
}

RKeyAgreeRecipientIdentifier::RKeyAgreeRecipientIdentifier() : m_ucBitMask(0) {}

R_HELD_CHOICE_RECORD(RKeyAgreeRecipientIdentifier);

int RKeyAgreeRecipientIdentifier::setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial) {
  // Holds the record's encoding, with a failure reported as code 1, and writes the alternative's
  // number into the bit mask.
  return holdRecord(*this, choices(), R_SITE, kIssuerAndSerialNumber, issuerAndSerial, 1, m_bsEncoded, m_ucBitMask);
}

int RKeyAgreeRecipientIdentifier::setRecipientKeyIdentifier(RRecipientKeyIdentifier& keyId) {
  // The caller's record is first copied into this fresh one, and the copy's encoding is what gets
  // held, so later changes to the caller's record are not seen here.
  RRecipientKeyIdentifier copy;
  return holdCopyOf(*this, choices(), R_SITE, kRecipientKeyIdentifier, keyId, copy, m_bsEncoded, m_ucBitMask);
}
