/*
 * Parses a DER time-stamp token, reads its facts and, when asked, checks it with OpenSSL's TS
 * code. CheckToken parses the PKCS7 and requires that only zero bytes follow it. It then extracts
 * the TSTInfo and fills the facts through ReadFacts, and stops there when only listing. Otherwise
 * it runs CheckSignature, which loads the store's roots afresh, and then CheckImprint, so a
 * signature or trust failure is reported ahead of an imprint mismatch. FillTokenInfo turns the
 * facts into the zeroed, fixed-size exported record.
 */
#include "TokenCheck.h"

#include <openssl/err.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>

#include <algorithm>
#include <cstring>

#include "Certificate.h"
#include "Settings.h"

namespace qtsa {
namespace {

using Pkcs7Ptr = pki::OsslPtr<PKCS7, PKCS7_free>;
using TstInfoPtr = pki::OsslPtr<TS_TST_INFO, TS_TST_INFO_free>;
using VerifyCtxPtr = pki::OsslPtr<TS_VERIFY_CTX, TS_VERIFY_CTX_free>;

// A null or zero-length integer gives an empty string; otherwise its content bytes become hex,
// e.g. bytes 0x01 0xA2 give "01A2".
std::string Hex(const ASN1_INTEGER* v) {
  return v && v->length > 0 ? UpperHex(v->data, static_cast<size_t>(v->length)) : std::string();
}

// The last argument 1 asks for the dotted numeric form rather than a name; a longer text is cut to
// the 64-byte buffer.
std::string ObjectText(const ASN1_OBJECT* obj) {
  char buf[64];
  return obj && OBJ_obj2txt(buf, sizeof buf, obj, 1) > 0 ? buf : "";
}

// The generation time is copied by its length, not up to a NUL; when no signer certificate is
// found, facts.tsa is left as it was.
void ReadFacts(PKCS7* p7, TS_TST_INFO* tst, TokenFacts& facts) {
  const ASN1_GENERALIZEDTIME* t = TS_TST_INFO_get_time(tst);
  facts.gen_time = t ? std::string(reinterpret_cast<const char*>(t->data), t->length) : "";
  facts.serial = Hex(TS_TST_INFO_get_serial(tst));
  facts.policy = ObjectText(TS_TST_INFO_get_policy_id(tst));
  STACK_OF(X509)* signers = PKCS7_get0_signers(p7, nullptr, 0);
  if (signers && sk_X509_num(signers) > 0) facts.tsa = pki::NameText(X509_get_subject_name(sk_X509_value(signers, 0)));
  sk_X509_free(signers);
  // Clears any error left by the signer lookup, because CheckSignature reads the queue's first
  // error to classify a failure.
  ERR_clear_error();
}

// The signature and the TSA's chain to a root of the user's store.
int CheckSignature(PKCS7* p7) {
  // The roots are read from the store folder on each check, so a root added or removed takes
  // effect on the next call.
  VerifyCtxPtr ctx(TS_VERIFY_CTX_new());
  X509_STORE* store = X509_STORE_new();
  if (!ctx || !store) {
    X509_STORE_free(store);
    return QTSA_ERR_INTERNAL;
  }
  for (const pki::X509Ptr& root : StoreCertificates(Settings::Load().store_folder())) X509_STORE_add_cert(store, root.get());
  TS_VERIFY_CTX_set_store(ctx.get(), store);   // the context owns it now
  // Only the version and signature (with the signer's chain to the store) are checked here; the
  // imprint is a separate pass so the two failures can be told apart.
  TS_VERIFY_CTX_set_flags(ctx.get(), TS_VFY_VERSION | TS_VFY_SIGNATURE);
  if (TS_RESP_verify_token(ctx.get(), p7) == 1) return QTSA_OK;
  const unsigned long e = ERR_peek_error();
  // A TS certificate-verify error means the chain did not reach a store root; every other failure
  // counts as a bad signature.
  const bool chain = ERR_GET_LIB(e) == ERR_LIB_TS && ERR_GET_REASON(e) == TS_R_CERTIFICATE_VERIFY_ERROR;
  return chain ? QTSA_ERR_UNTRUSTED : QTSA_ERR_SIGNATURE;
}

int CheckImprint(PKCS7* p7, const uint8_t* data, size_t size) {
  VerifyCtxPtr ctx(TS_VERIFY_CTX_new());
  // With zero size a non-null pointer is passed, so the imprint is computed over no bytes.
  BIO* bio = BIO_new_mem_buf(size ? data : reinterpret_cast<const uint8_t*>(""), static_cast<int>(size));
  if (!ctx || !bio) {
    BIO_free(bio);
    return QTSA_ERR_INTERNAL;
  }
  TS_VERIFY_CTX_set_data(ctx.get(), bio);   // the context owns it now
  TS_VERIFY_CTX_set_flags(ctx.get(), TS_VFY_DATA);
  return TS_RESP_verify_token(ctx.get(), p7) == 1 ? QTSA_OK : QTSA_ERR_IMPRINT;
}

}  // namespace

int CheckToken(const uint8_t* token, size_t token_size, const uint8_t* data, size_t data_size, bool check,
               TokenFacts& facts) {
  // Lengths above INT32_MAX are refused because OpenSSL takes them as int or long; data may be
  // null only when its size is 0.
  if (!token || token_size == 0 || token_size > INT32_MAX || (data_size && !data) || data_size > INT32_MAX)
    return QTSA_ERR_ARGUMENT;
  const unsigned char* p = token;
  // d2i_PKCS7 advances p past the DER element, so used is its length; e.g. a 1500-byte token
  // holding a 1200-byte element must end in 300 zero bytes.
  Pkcs7Ptr p7(d2i_PKCS7(nullptr, &p, static_cast<long>(token_size)));
  const size_t used = static_cast<size_t>(p - token);
  // A PDF reserves room for its token and pads what is left with zeros.
  if (!p7 || !std::all_of(token + used, token + token_size, [](uint8_t b) { return b == 0; })) {
    ERR_clear_error();
    return QTSA_ERR_BAD_TOKEN;
  }
  TstInfoPtr tst(PKCS7_to_TS_TST_INFO(p7.get()));
  if (!tst) {
    ERR_clear_error();
    return QTSA_ERR_BAD_TOKEN;
  }
  ReadFacts(p7.get(), tst.get(), facts);
  // Listing stops here with the facts filled and no signature, chain or imprint checked.
  if (!check) return QTSA_OK;
  int r = CheckSignature(p7.get());
  if (r == QTSA_OK) r = CheckImprint(p7.get(), data, data_size);
  ERR_clear_error();
  return r;
}

void FillTokenInfo(const TokenFacts& facts, int status, QTSA_TOKEN_INFO& info) {
  // Zeroing first leaves every field NUL-padded; CopyField then cuts a 300-character subject to
  // 255 characters in tsaName.
  std::memset(&info, 0, sizeof info);
  CopyField(info.genTime, facts.gen_time);
  CopyField(info.serial, facts.serial);
  CopyField(info.policy, facts.policy);
  CopyField(info.tsaName, facts.tsa);
  info.status = status;
}

}  // namespace qtsa
