// The base of every record: a record holds one structured ASN.1 value as
// members and turns DER into members and back. The base keeps what every
// record shares: the error code of the operations that store one, the result
// buffer that encoders and byte-string getters hand out, the record's own
// tagging and the error trace of the last failure.
//
// A record decodes BER or DER into its members, hands them out through
// getters, and encodes DER; a failure returns the failing step's code and
// leaves a trace that chains from the outermost record inwards. List
// records (names, extensions, CRL entries, certificate lists) keep their
// elements encoded and decode one only when it is read. `RCertificate` and
// `RCertificateList` keep the bytes they decoded as they came:
// `getEncodedTBSCertificate` and `getEncodedTBSCertList` give the
// to-be-signed body exactly as signed, which a valid BER (not DER)
// certificate or CRL needs for its signature to verify. Times are 64-bit
// instants (validities past 2038 and 2050 decode); the int getters of
// INTEGER members give error code 1, not a silent 0, for values an int
// cannot hold. The records are written as field tables that one runner
// encodes and decodes (`internal/RecordLayout.h`, with the list and choice
// records in `internal/RecordList.h` and `internal/RecordChoice.h`). They
// check no signatures, validity periods or extension meanings, do not sort
// SET OF values, and write a decoded time back in its normal form (seconds,
// "Z", no fraction); a record that came under an IMPLICIT tag is read back
// only through its container.
#pragma once

#include "ByteString.h"
#include "ErrorTrace.h"

// The record toolkit (internal/): records name their descriptions in their
// headers and give the toolkit access to the fields below.
namespace veld {
namespace record {
struct Access;
struct Layout;
struct ChoiceLayout;
}  // namespace record
}  // namespace veld

// Declares what every record class has beside its constructor without
// arguments: the constructor from DER and the codec, with the reader of a
// fresh record (their definitions: R_RECORD_BASICS and the R_SEQUENCE_RECORD
// forms in the toolkit). The declarations after it are public again.
#define R_RECORD_INTERFACE(R)                         \
  explicit R(const ByteString& der);                  \
  ByteString& toASN1Object() override;                \
  int fromASN1Object(const ByteString& der) override; \
                                                      \
 private:                                             \
  int readFresh(const ByteString& der) override;      \
                                                      \
 public:

class RObject {
 public:
  RObject();
  virtual ~RObject();

  // Every record encodes into its result buffer (the error code says whether
  // it worked) and decodes one element, returning 0 or the failing site's
  // code without storing it. A failed decode leaves the record as it was,
  // its trace aside, which tells why.
  virtual ByteString& toASN1Object() = 0;
  virtual int fromASN1Object(const ByteString& der) = 0;

  int getError() const { return m_nErrorCode; }
  ByteString& getErrorMessage() { return m_bsErrorMsg; }

  // The tag a container puts on this record. The class bits are kept as
  // given; the constructed bit is added when an EXPLICIT tag is written.
  void setImplicit(int tagNo, unsigned char classBits);
  void setExplicit(int tagNo, unsigned char classBits);
  // Untagged again; tag number and class bits stay and play no part.
  void clearTag();

  unsigned char getTaggedType() const { return m_ucTaggedType; }
  int getOptionTagNo() const { return m_nOptionTagNo; }
  unsigned char getTagClass() const { return m_ucTagClass; }

  // Replaces the trace and gives `code` back, so that a failing step reads
  // `return SET_ERROR(...);`; leaves the error code alone. `detail` may be
  // this record's own trace.
  int setError(const char* file, int line, const char* className, const char* method,
               const char* member, int code, const char* detail);

 protected:
  // Records copy and move member by member.
  RObject(const RObject&) = default;
  RObject(RObject&&) = default;
  RObject& operator=(const RObject&) = default;
  RObject& operator=(RObject&&) = default;

  int m_nErrorCode;
  ByteString m_bsResult;
  int m_nOptionTagNo;
  unsigned char m_ucTaggedType;
  unsigned char m_ucTagClass;
  ByteString m_bsErrorMsg;

 private:
  // Reads one element into this record as its constructor left it; a
  // failure may leave it part-read. fromASN1Object runs it on a fresh record
  // and moves that in only when it succeeds.
  virtual int readFresh(const ByteString& der) = 0;

  // The record toolkit reads and writes the fields above for every record.
  friend struct veld::record::Access;
};
