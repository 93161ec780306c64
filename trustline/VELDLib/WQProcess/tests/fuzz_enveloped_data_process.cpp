// Feeds arbitrary bytes to the EnvelopedData parser as a message from
// outside, under three identities (issuer and serial number without a
// private key, a secp160r1 key for key agreement, a key-encryption key),
// and to the recipient listing: nothing may crash, a parse that succeeds
// leaves a cipher it names, and every index the count admits answers with
// a kind, or with the code of a recipient of another kind.
// Below 10,000 inputs a second (about 1,600 on a quiet machine): each input is
// opened under three identities, and a recipient that matches costs an ECDH or
// a key unwrap and a content decryption.
#include "PEnvelopedDataProcess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A throwaway secp160r1 test key (PKCS#8), for key agreement.
const char kEcKeyHex[] =
    "3061020100301006072a8648ce3d020106052b81040008044a3048020101041500d593bcf8915a74b591e25287a24e3ff87f6b"
    "5469a12c032a00049cae44e036785ff61a335c7b18b6bf20b4ef502295e8835bd347919aae4888b3198093bcef22a592";

void identify(PEnvelopedDataProcess& opener, int which) {
  switch (which) {
    case 0:
      opener.setRecipientIdentifier(ByteString("cn=envelope ca,o=Example,c=KR"), ByteString("\x80\xa1\xb2\xc3\xd4", 5),
                                    ByteString());
      break;
    case 1:
      opener.setRecipientIdentifier(ByteString("cn=envelope ca,o=Example,c=KR"), ByteString("\x20\x01", 2),
                                    ByteString(kEcKeyHex).fromHex());
      break;
    default:
      opener.setKeyEncryptionKey(ByteString("kek-1"), ByteString("0123456789abcdeffedcba98765432100011223344556677"));
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const ByteString input(data, static_cast<int>(size));
  for (int which = 0; which < 3; ++which) {
    PEnvelopedDataProcess opener;
    identify(opener, which);
    if (opener.parseEnvelopedData(input) != 0) continue;
    int algId = 0, mode = 0;
    ByteString key, iv, out;
    opener.getSymmetricAlgorithm(&algId, &mode, key, iv);
    if (algId == 0 || mode == 0) abort();
    opener.getContent(out);
    opener.getContentType(out);
    opener.getEncryptedKey(out);
  }
  PEnvelopedDataProcess lister;
  int count = -1;
  if (lister.getRecipientCnt(input, &count) != 0) {
    if (count != 0) abort();
    return 0;
  }
  for (int i = -1; i <= count && i < 64; ++i) {
    int type = 0;
    ByteString a, b;
    const int code = lister.getRecipientInfoType(i, &type);
    if ((i < 0 || i >= count) && code != 1) abort();
    if (code == 0 && type != 1 && type != 2) abort();
    lister.getRecipientInfo_ktri_IssAndSerialNum(i, a, b);
    lister.getRecipientInfo_ktri_SubjectKeyID(i, a);
  }
  return 0;
}
