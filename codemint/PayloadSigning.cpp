#include "PayloadSigning.h"

#include <climits>
#include <cstring>
#include <new>

#include "CoreCalls.h"
#include "ProfileStore.h"
#include "VXTCore.h"

namespace codemint {
namespace {

// The folder handed to the certificate check; the core's configured trust
// folder applies as well.
constexpr const char* kCertCheckFolder = "C:\\Program Files\\nvl";

// A path into one of the context's named fields. A path the field cannot hold
// is refused the way the core refuses one, never cut or overrun.
ReplyCode CopyPath(const char* path, char (&field)[QX_PATH_MAX]) {
  const size_t n = std::strlen(path);
  if (n >= QX_PATH_MAX) return kCauseCryptoCore | QX_ERR_PATH_TOO_LONG;
  std::memcpy(field, path, n + 1);
  return 0;
}

// The context both ways fill: signed data with the signing time and the key
// and certificate files of the credentials.
ReplyCode FillContext(const mwxCredentials& c, int32_t signer_certs, QXContext& ctx) {
  if (QXSetDefaultContext(&ctx, QX_CONTEXT_SIGN) != 0) return CoreFailure();
  ctx.signFormat = QX_SIGNFORMAT_SIGNEDDATA;
  ctx.signerCertOption = signer_certs;
  ctx.signedAttrOption = QX_SIGNED_ATTRS_TIME;
  ctx.keyStorage = QX_KEY_STORAGE_DISK;
  if (ReplyCode e = CopyPath(c.certPath, ctx.certPath)) return e;
  return CopyPath(c.keyPath, ctx.keyPath);
}

// Takes the core's signed data over and releases the core's buffer.
ReplyCode TakeSigned(int rc, unsigned char* out, int out_length, std::string& payload) {
  if (rc != 0) {
    const ReplyCode e = CoreFailure();
    QXFree(out);
    return e;
  }
  ReplyCode e = 0;
  try {
    payload.assign(reinterpret_cast<const char*>(out), out_length > 0 ? static_cast<size_t>(out_length) : 0);
  } catch (const std::bad_alloc&) {
    e = kCauseNoMemory;
  }
  QXFree(out);
  return e;
}

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

ReplyCode SignPayload(const mwxCredentials& c, std::string& payload) {
  if (payload.size() > INT_MAX) return kCauseNoMemory;
  if (QXInit(c.initpath[0] ? c.initpath : nullptr) != 0) return CoreFailure();
  std::string cert;
  // A certificate file that cannot be read keeps its file cause under 0x50.
  if (const ReplyCode cause = ReadFileBytes(c.certPath, cert)) return 0x500000 | cause;
  if (cert.size() > INT_MAX) return kCauseNoMemory;
  if (QXVerifyCert(1, Bytes(cert), static_cast<int>(cert.size()), kCertCheckFolder, 0, 0, QX_TIME_CHECK_ON) != 0)
    return CoreFailure();
  QXContext ctx;
  ReplyCode e = FillContext(c, QX_SIGNER_CERT_INCLUDE, ctx);
  if (e == 0) {
    unsigned char* out = nullptr;
    int out_length = 0;
    const int rc = QXSignContext(&ctx, 0, 0, c.passwd, 1, Bytes(payload), static_cast<int>(payload.size()), &out,
                                 &out_length);
    e = TakeSigned(rc, out, out_length, payload);
  }
  QXFreeContext(&ctx);
  return e;
}

ReplyCode SignPayloadForBatch(const mwxCredentials& c, const char* init_path, std::string& payload) {
  if (payload.size() > INT_MAX) return kCauseNoMemory;
  // The core refuses to sign before it is initialised, whichever way signs.
  if (QXInit(init_path && *init_path ? init_path : nullptr) != 0) return CoreFailure();
  unsigned char* out = nullptr;
  int out_length = 0;
  if (std::strstr(c.signprofile, "yes")) {
    const int rc = QXSign(c.profilepath, 0, 0, c.passwd, 1, Bytes(payload), static_cast<int>(payload.size()), &out,
                          &out_length);
    return TakeSigned(rc, out, out_length, payload);
  }
  QXContext ctx;
  ReplyCode e = FillContext(c, QX_SIGNER_CERT_CHAIN, ctx);
  if (e == 0) {
    const int rc = QXSignContext(&ctx, 0, 0, c.passwd, 1, Bytes(payload), static_cast<int>(payload.size()), &out,
                                 &out_length);
    e = TakeSigned(rc, out, out_length, payload);
  }
  QXFreeContext(&ctx);
  return e;
}

}  // namespace codemint
