// Feeds arbitrary bytes to the PKCS#12 file, time-stamp answer, token
// contents and enciphered identity records (and every record they hold),
// reads every member, decodes the encodings the members and lists carry
// with their own records, and encodes what was decoded. What a record that
// decoded writes must decode again and come out the same a second time
// (FuzzStable.h).
// Below 10,000 inputs a second (about 1,200 on a quiet machine): each input is
// decoded by the PKCS#12 and time-stamp records down to every bag, each
// written and read a second time.
#include "RAuthenticatedSafe.h"
#include "RCRLBag.h"
#include "RCertBag.h"
#include "REncryptContent.h"
#include "REncryptedVID.h"
#include "RHashContent.h"
#include "RIdentifyData.h"
#include "RPFX.h"
#include "RSafeContents.h"
#include "RTSTInfo.h"
#include "RTimeStampResp.h"
#include "RVID.h"

#include "FuzzStable.h"

#include <cstddef>
#include <cstdint>

namespace {

using fuzzrec::stable;

void readBag(const ByteString& der) {
  RSafeBag bag(der);
  const bool decoded = bag.getError() == 0;
  bag.getBagId();
  for (int i = 0; i <= bag.getBagAttributesCount(); ++i) RAttribute attribute(bag.getBagAttributes(i));
  RCertBag cert(bag.getBagValue());
  cert.getCertId();
  stable(cert, cert.getError() == 0);
  RCRLBag crl(bag.getBagValue());
  crl.getCrlId();
  stable(crl, crl.getError() == 0);
  RSafeContents nested(bag.getBagValue());
  stable(nested, nested.getError() == 0);
  stable(bag, decoded);
}

void readSafeContents(const ByteString& der) {
  RSafeContents contents(der);
  for (int i = 0; i <= contents.getCount(); ++i) readBag(contents.get(i));
  stable(contents, contents.getError() == 0);
}

void readPfx(const ByteString& der) {
  RPFX pfx(der);
  const bool decoded = pfx.getError() == 0;
  pfx.getVersion();
  RMacData& mac = pfx.getMacData();
  mac.getMacSalt();
  mac.getIterations();
  mac.getMac().getDigest();
  stable(mac, decoded);
  RContentInfo& auth = pfx.getAuthSafe();
  auth.getContentType();
  // The data content: an OCTET STRING holding the authenticated safe.
  ASN1OctetString data;
  const ByteString safeDer = data.fromASN1Object(auth.getContent()) == 0 ? data.getValue() : auth.getContent();
  RAuthenticatedSafe safe(safeDer);
  for (int i = 0; i <= safe.getCount(); ++i) {
    RContentInfo info(safe.get(i));
    ASN1OctetString inner;
    readSafeContents(inner.fromASN1Object(info.getContent()) == 0 ? inner.getValue() : info.getContent());
  }
  stable(safe, safe.getError() == 0);
  stable(pfx, decoded);
}

void readTstInfo(const ByteString& der) {
  RTSTInfo info(der);
  const bool decoded = info.getError() == 0;
  info.getVersion();
  info.getPolicy();
  info.getMessageImprint().getHashAlgorithm();
  info.getMessageImprint().getHashedMessage();
  ByteString serial;
  info.getSerialNumber(serial);
  info.getGenTime();
  info.getGenTimeFraction();
  info.getAccuracy().getSeconds();
  info.getAccuracy().getMillis();
  info.getAccuracy().getMicros();
  info.getOrdering();
  info.getNonce();
  RExtensions& extensions = info.getExtensions();
  for (int i = 0; i <= extensions.getCount(); ++i) RExtension extension(extensions.get(i));
  stable(info.getAccuracy(), decoded);
  stable(info, decoded);
}

void readResponse(const ByteString& der) {
  RTimeStampResp resp(der);
  const bool decoded = resp.getError() == 0;
  RPKIStatusInfo& status = resp.getStatusInfo();
  status.getPKIStatus();
  status.getPKIFailureInfo();
  RPKIFreeText& texts = status.getPKIFreeText();
  for (int i = 0; i <= texts.getCount(); ++i) {
    texts.get(i, 1);
    texts.get(i, 0);
  }
  stable(status, decoded);
  stable(resp, decoded);
}

void readEncryptedVid(const ByteString& der) {
  REncryptedVID vid(der);
  const bool decoded = vid.getError() == 0;
  vid.getVersion();
  vid.getVidHashAlg().getAlgorithm();
  vid.getCertID().getSerialNumber();
  vid.getEncryptedVID();
  stable(vid, decoded);
}

void readIdentity(const ByteString& der) {
  RIdentifyData id(der);
  id.getRealName();
  for (int i = 0; i <= id.getUserInfoCount(); ++i) {
    RAttributeTypeAndValue info(id.getUserInfo(i));
    RVID vid(info.getValue());
    vid.getVirtualID();
    stable(vid, vid.getError() == 0);
  }
  stable(id, id.getError() == 0);
  REncryptContent content(der);
  content.getRandomNum();
  content.getVid().getVirtualID();
  stable(content, content.getError() == 0);
  RHashContent hash(der);
  hash.getIdn();
  hash.getRandomNum();
  stable(hash, hash.getError() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const ByteString der(data, static_cast<int>(size));
  readPfx(der);
  readSafeContents(der);
  readResponse(der);
  readTstInfo(der);
  readEncryptedVid(der);
  readIdentity(der);
  return 0;
}
