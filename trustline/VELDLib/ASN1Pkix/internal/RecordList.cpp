#include "internal/RecordList.h"

#include "internal/RecordLayout.h"

#include "ASN1Texts.h"

namespace veld {
namespace record {

int listAdd(RObject& self, const ListInfo& info, const char* method, ASN1Sequence& list,
            RObject& element) {
  const ByteString& der = element.toASN1Object();
  if (element.getError() != 0) {
    return self.setError(info.file, info.line, info.cls, method, "data", 1,
                         element.getErrorMessage().getString());
  }
  if (list.addComponent(der, -1) != 0) {
    return self.setError(info.file, info.line, info.cls, method, "data", 1,
                         list.getErrorMessage().getString());
  }
  return 0;
}

int addListMember(RObject& self, const ListInfo& info, const char* method, const char* label,
                  ASN1Sequence& list, const ByteString& der, int growCode) {
  if (list.addComponent(der, -1) != 0) {
    return self.setError(info.file, info.line, info.cls, method, label, growCode, list.getErrorMessage().getString());
  }
  return 0;
}

int addListMember(RObject& self, const ListInfo& info, const char* method, const char* label,
                  ASN1Sequence& list, RObject& element, int growCode) {
  const ByteString& der = element.toASN1Object();
  if (element.getError() != 0) {
    return self.setError(info.file, info.line, info.cls, method, "data", 1, element.getErrorMessage().getString());
  }
  return addListMember(self, info, method, label, list, der, growCode);
}

ByteString& listGet(RObject& self, const ListInfo& info, const char* method, const char* label,
                    ASN1Sequence& list, int index) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  result = list.getComponent(index);
  if (list.getError() != 0) {
    Access::error(self) = 1;
    result.clear();
    self.setError(info.file, info.line, info.cls, method, label, 1,
                  list.getErrorMessage().getString());
  }
  return result;
}

ByteString& listEncode(RObject& self, const ListInfo& info, const char* label, ASN1Sequence& list) {
  ByteString& result = Access::result(self);
  Access::error(self) = 0;
  // The container carries the record's tag from now on; an untagged record
  // also takes off a tag that an earlier decode left on it.
  Access::applyTagging(self, list, true);
  result = list.toASN1Object();
  if (list.getError() != 0) {
    Access::error(self) = 1;
    result.clear();
    self.setError(info.file, info.line, info.cls, "toASN1Object", label, 1,
                  list.getErrorMessage().getString());
  }
  return result;
}

int listDecode(RObject& self, const ListInfo& info, const char* label, ASN1Sequence& fresh,
               const ByteString& der) {
  if (fresh.fromASN1Object(der) != 0) {
    return self.setError(info.file, info.line, info.cls, "fromASN1Object", label, 1,
                         fresh.getErrorMessage().getString());
  }
  // A list of one universal type: its elements are read only when taken
  // out, but one under another identifier (a tag in place of the type's
  // own) is refused now, as any reader of the list refuses it.
  for (int i = 0; info.elementIdentifier != 0 && i < fresh.getComponentCount(); ++i) {
    unsigned char identifier = 0;
    fresh.getComponent(i).getAt(0, identifier);
    if (identifier != info.elementIdentifier) {
      return self.setError(info.file, info.line, info.cls, "fromASN1Object", label, 1,
                           veld::textf(info.wrongElement, static_cast<int>(identifier)).c_str());
    }
  }
  Access::takeTagging(self, fresh);
  return 0;
}

}  // namespace record
}  // namespace veld
