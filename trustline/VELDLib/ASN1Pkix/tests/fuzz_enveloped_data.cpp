// Feeds arbitrary bytes to the enveloped-data records: the bytes are read
// as a ContentInfo (its content as an EnvelopedData or EncryptedData), as
// an EnvelopedData, an EncryptedData and a RecipientInfo; every member is
// read and every recipient decoded down to its identifiers, and what was
// decoded is encoded. What a record that decoded writes must decode again
// and come out the same a second time (FuzzStable.h).
// Below 10,000 inputs a second (about 3,600 on a quiet machine): each input is
// decoded by four records down to every recipient, written and read a second
// time.
#include "RContentInfo.h"
#include "REncryptedData.h"
#include "REnvelopedData.h"
#include "RRecipientInfo.h"

#include "FuzzStable.h"

#include <cstddef>
#include <cstdint>

namespace {

using fuzzrec::stable;

void readOtherKeyAttribute(ROtherKeyAttribute& other, bool decoded) {
  other.getKeyAttrId();
  other.getKeyAttr();
  stable(other, decoded);
}

void readKeyAgree(const ByteString& der) {
  RKeyAgreeRecipientInfo kari(der);
  const bool decoded = kari.getError() == 0;
  kari.getVersion();
  kari.getUserKeyingMaterial();
  ROriginatorIdentifierOrKey& originator = kari.getOriginator();
  if (originator.getBitMask() == ROriginatorIdentifierOrKey::kOriginatorKey) {
    ROriginatorPublicKey key(originator.getOriginatorPublicKey());
    key.getPublicKey();
    stable(key, key.getError() == 0);
  }
  stable(originator, decoded);
  RRecipientEncryptedKeys& keys = kari.getRecipientEncryptedKeys();
  for (int i = 0; i <= keys.getCount(); ++i) {
    RRecipientEncryptedKey key(keys.getRecipientEncryptedKey(i));
    const bool keyDecoded = key.getError() == 0;
    key.getEncryptedKey();
    RKeyAgreeRecipientIdentifier& rid = key.getRid();
    if (rid.getBitMask() == RKeyAgreeRecipientIdentifier::kRecipientKeyIdentifier) {
      ByteString plain(rid.getRecipientKeyIdentifier());
      plain.setAt(0, 0x30);
      RRecipientKeyIdentifier keyId(plain);
      time_t when = 0;
      keyId.getDate(&when);
      keyId.getSubjectKeyIdentifier();
      readOtherKeyAttribute(keyId.getOther(), keyId.getError() == 0);
      stable(keyId, keyId.getError() == 0);
    }
    stable(key, keyDecoded);
  }
  stable(kari, decoded);
}

void readRecipient(const ByteString& der) {
  RRecipientInfo info(der);
  const bool decoded = info.getError() == 0;
  if (info.getBitMask() == RRecipientInfo::kKeyTrans) {
    RKeyTransRecipientInfo ktri(info.getKeyTransRecipientInfo());
    ktri.getVersion();
    ktri.getEncryptedKey();
    ktri.getKeyEncryptionAlgorithm().getAlgorithm();
    stable(ktri.getRid(), ktri.getError() == 0);
    stable(ktri, ktri.getError() == 0);
  } else if (info.getBitMask() == RRecipientInfo::kKeyAgree) {
    readKeyAgree(info.getKeyAgreeRecipientInfo());
  } else if (info.getBitMask() == RRecipientInfo::kKEK) {
    RKEKRecipientInfo kekri(info.getKEKRecipientInfo());
    kekri.getencryptedKey();
    kekri.getKekid().getKeyIdentifier();
    kekri.getKekid().getDate();
    readOtherKeyAttribute(kekri.getKekid().getOther(), kekri.getError() == 0);
    stable(kekri, kekri.getError() == 0);
  }
  stable(info, decoded);
}

void readEncryptedContent(REncryptedContentInfo& eci, bool decoded) {
  eci.getContentType();
  eci.getEncryptedContent();
  eci.getContentEncryptionAlgorithm().getParameters();
  stable(eci, decoded);
}

void readEnveloped(const ByteString& der) {
  REnvelopedData data(der);
  const bool decoded = data.getError() == 0;
  data.getVersion();
  ROriginatorInfo& originator = data.getOriginatorInfo();
  for (int i = 0; i <= originator.getCerts().getCount(); ++i) originator.getCerts().getCertificateChoices(i);
  stable(originator, decoded);
  RRecipientInfos& infos = data.getRecipientInfos();
  for (int i = 0; i <= infos.getCount(); ++i) readRecipient(infos.getRecipientInfo(i));
  readEncryptedContent(data.getEncryptedContentInfo(), decoded);
  stable(data, decoded);
}

void readEncrypted(const ByteString& der) {
  REncryptedData data(der);
  const bool decoded = data.getError() == 0;
  data.getVersion();
  readEncryptedContent(data.getEncryptedContentInfo(), decoded);
  stable(data, decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const ByteString der(data, static_cast<int>(size));
  RContentInfo info(der);
  if (info.getError() == 0 && info.getBitMask() != 0) {
    readEnveloped(info.getContent());
    readEncrypted(info.getContent());
  }
  readEnveloped(der);
  readEncrypted(der);
  readRecipient(der);
  readKeyAgree(der);
  return 0;
}
