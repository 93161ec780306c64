// SEQUENCE OF and SET OF records, written once. A list record holds its
// elements as their encodings in one container (m_SEQ or m_SET), in the
// order of insertion or of the input, and decodes an element only when a
// caller takes it out with the element's own record class; so a large list
// (CRL entries, certificate sets) is split once and never decoded whole.
//
// Sites, as every list record reports them: add 1 "data" (the element did
// not encode), get 1 under the container's label, toASN1Object and
// fromASN1Object 1 under the container's label (also for an element of a
// list of one universal type under another identifier).
#pragma once

#include "ASN1Sequence.h"
#include "ASN1Set.h"
#include "ByteString.h"
#include "RObject.h"

#include <utility>

namespace veld {
namespace record {

// Who reports: the list record's class and the source file that names it;
// for a list of one universal type, the identifier octet every element
// must begin with and the text that refuses another (0: not tested).
struct ListInfo {
  const char* cls;
  const char* file;
  int line;
  unsigned char elementIdentifier = 0;
  const char* wrongElement = nullptr;
};
#define R_LIST_INFO(R) (::veld::record::ListInfo{#R, __FILE__, __LINE__})
#define R_LIST_INFO_OF(R, identifier, wrongText) \
  (::veld::record::ListInfo{#R, __FILE__, __LINE__, identifier, wrongText})

// The steps every list record shares; `label` is "m_SEQ" or "m_SET" and
// `method` the name the caller's trace shows.
int listAdd(RObject& self, const ListInfo& info, const char* method, ASN1Sequence& list,
            RObject& element);
ByteString& listGet(RObject& self, const ListInfo& info, const char* method, const char* label,
                    ASN1Sequence& list, int index);
ByteString& listEncode(RObject& self, const ListInfo& info, const char* label, ASN1Sequence& list);
// Reads `der` into `fresh`, an empty container that the caller moves into
// the list only when this succeeds (so a failure leaves the list as it was);
// the record takes the input's tagging on success.
int listDecode(RObject& self, const ListInfo& info, const char* label, ASN1Sequence& fresh,
               const ByteString& der);

// A list record's constructor from DER: its decode's result becomes the
// error code.
#define R_LIST_BASICS(R) \
  R::R(const ByteString& der) : R() { m_nErrorCode = fromASN1Object(der); }

// Appends to a list that is one member of a record (a bag's attributes,
// the user information of identity data), in the record's own trace:
// `growCode` under `label` when the list cannot grow; from an element
// record, 1 "data" first when it does not encode.
int addListMember(RObject& self, const ListInfo& info, const char* method, const char* label,
                  ASN1Sequence& list, const ByteString& der, int growCode);
int addListMember(RObject& self, const ListInfo& info, const char* method, const char* label,
                  ASN1Sequence& list, RObject& element, int growCode);

// A list record over an ASN1Sequence (m_SEQ) or an ASN1Set (m_SET), or a
// container of its own (its readList gives it to readInto). Records
// whose Parts name the operations differently (addSignerInfo, ...) wrap
// the protected steps under those names.
template <class Element>
class RListOf : public RObject {
 public:
  // Appends the element's encoding; 1 "data" when it does not encode.
  int add(Element& element) { return listAdd(*this, *m_info, "add", list(), element); }
  // Appends one encoded element as it is, without a test; 0, or 1 when the
  // container cannot grow.
  int add(const ByteString& encoded) { return list().addComponent(encoded, -1); }
  // The encoding of element `index` (in the result buffer); outside the
  // list, 1 with an empty result.
  ByteString& get(int index) { return listGet(*this, *m_info, "get", label(), list(), index); }
  int getCount() const { return list().getComponentCount(); }

  ByteString& toASN1Object() override { return listEncode(*this, *m_info, label(), list()); }
  int fromASN1Object(const ByteString& der) override { return readList(der); }

 protected:
  explicit RListOf(const ListInfo& info) : m_info(&info) {}
  virtual ASN1Sequence& list() = 0;
  virtual const ASN1Sequence& list() const = 0;
  virtual const char* label() const = 0;
  // Decodes into a fresh container and moves it in (see listDecode): every
  // list record gives readInto its container.
  virtual int readList(const ByteString& der) = 0;
  template <class Container>
  int readInto(Container& list, const ByteString& der) {
    Container fresh;
    const int code = listDecode(*this, *m_info, label(), fresh, der);
    if (code == 0) list = std::move(fresh);
    return code;
  }

  // Static; a pointer so that list records copy and assign like any record.
  const ListInfo* m_info;

 private:
  // A list touches nothing when its decode fails: it needs no fresh record.
  int readFresh(const ByteString& der) override { return readList(der); }
};

// SEQUENCE OF Element.
template <class Element>
class RSequenceOf : public RListOf<Element> {
 public:

 protected:
  explicit RSequenceOf(const ListInfo& info) : RListOf<Element>(info) {}
  ASN1Sequence& list() override { return m_SEQ; }
  const ASN1Sequence& list() const override { return m_SEQ; }
  const char* label() const override { return "m_SEQ"; }
  int readList(const ByteString& der) override { return this->readInto(m_SEQ, der); }

  ASN1Sequence m_SEQ;
};

// SET OF Element, in the order of insertion (never sorted).
template <class Element>
class RSetOf : public RListOf<Element> {
 public:

 protected:
  explicit RSetOf(const ListInfo& info) : RListOf<Element>(info) {}
  ASN1Sequence& list() override { return m_SET; }
  const ASN1Sequence& list() const override { return m_SET; }
  const char* label() const override { return "m_SET"; }
  int readList(const ByteString& der) override { return this->readInto(m_SET, der); }

  ASN1Set m_SET;
};

}  // namespace record
}  // namespace veld
