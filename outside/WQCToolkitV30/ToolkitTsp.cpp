// RFC 3161 time-stamp tokens: checking one against the trusted roots and the
// stamped data, and reading its fields.
#include "internal/ToolkitContext.h"

#include "Certificate.h"

#include <openssl/err.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509v3.h>

#include <cstring>

using namespace wqtk;

namespace {

using Pkcs7Ptr = pki::OsslPtr<PKCS7, PKCS7_free>;
using TstInfoPtr = pki::OsslPtr<TS_TST_INFO, TS_TST_INFO_free>;
using VerifyCtxPtr = pki::OsslPtr<TS_VERIFY_CTX, TS_VERIFY_CTX_free>;

// A token is exactly one DER ContentInfo.
int ParseToken(const BINSTR* str, Pkcs7Ptr& token) {
  // View is false for a null or empty string or a negative length. Such a token therefore gives
  // WQTK_ERR_ARGUMENT with the detail "token", not a decode error.
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!View(str, data, size)) return Fail(WQTK_ERR_ARGUMENT, "token");
  const unsigned char* p = data;
  // d2i_PKCS7 moves p past the bytes it consumed, and the next check compares that position with
  // the end of the input.
  token.reset(d2i_PKCS7(nullptr, &p, static_cast<long>(size)));
  // A token that decodes but leaves bytes behind is refused as well. With one extra zero byte, p
  // stops one byte short of data + size. A token cut short by one byte fails to decode at all.
  // Both give WQTK_ERR_TOKEN_DECODE.
  if (!token || p != data + size) return Fail(WQTK_ERR_TOKEN_DECODE);
  return 0;
}

// The last argument 1 of OBJ_obj2txt asks for the dotted form, never a short name. A null object
// gives an empty text. A result that fills the 128-byte buffer also gives an empty text, because
// OBJ_obj2txt returns the length it needed and that text was cut off.
std::string OidText(const ASN1_OBJECT* obj) {
  char buf[128];
  const int n = obj ? OBJ_obj2txt(buf, sizeof buf, obj, 1) : 0;
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
  return buf;
}

// A null output is skipped with success, so callers can pass null for fields they don't want. An
// absent field (null s) is written as an empty string rather than leaving the output's old bytes.
int PutString(BINSTR* out, const ASN1_STRING* s) {
  if (!out) return 0;
  if (!s) return Put(out, nullptr, 0);
  return Put(out, ASN1_STRING_get0_data(s), static_cast<size_t>(ASN1_STRING_length(s)));
}

// Skips a null output with success, like PutString, so the chain of writes in
// WQTK_TSP_GetTokenInfo goes on.
int PutText(BINSTR* out, const std::string& text) { return out ? Put(out, text) : 0; }

// A directory name goes through pki::NameText, the same name text used for certificates. Every
// other kind of name is printed by OpenSSL into a memory BIO. A null name, which is how an absent
// TSA field arrives, gives an empty text.
std::string GeneralNameText(const GENERAL_NAME* name) {
  if (!name) return {};
  if (name->type == GEN_DIRNAME) return pki::NameText(name->d.directoryName);
  pki::BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio) return {};
  GENERAL_NAME_print(bio.get(), const_cast<GENERAL_NAME*>(name));
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  // The memory BIO's data is not zero-terminated, so the length from BIO_get_mem_data bounds the
  // copy. The copy is made before bio frees the buffer on return.
  return std::string(data, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int WQTK_TSP_VerifyToken(WQTK_HANDLE handle, const BINSTR* token, const BINSTR* data,
                                       const BINSTR* tsaCert) {
  return Guard([&] {
    Trace("WQTK_TSP_VerifyToken", {handle, token, data, tsaCert});
    Context* ctx = FromHandle(handle);
    if (!ctx) return Fail(WQTK_ERR_HANDLE);
    // Data may hold zero bytes with a null pData. Only a null BINSTR, a negative length, or a null
    // pointer with a nonzero length is refused. Unlike the token, empty data is accepted, because
    // the imprint of empty data can still be checked.
    if (!data || data->nLen < 0 || (!data->pData && data->nLen > 0)) return Fail(WQTK_ERR_ARGUMENT, "data");
    Pkcs7Ptr parsed;
    if (const int r = ParseToken(token, parsed)) return r;
    VerifyCtxPtr verify(TS_VERIFY_CTX_new());
    pki::StorePtr store(X509_STORE_new());
    // For empty data a non-null empty literal is passed with length 0, so a null pData never
    // reaches BIO_new_mem_buf.
    pki::BioPtr content(BIO_new_mem_buf(data->nLen > 0 ? data->pData : reinterpret_cast<const unsigned char*>(""),
                                        data->nLen));
    // All three allocations are checked together. Whichever of them exists is freed by its smart
    // pointer on the early return.
    if (!verify || !store || !content) return Fail(WQTK_ERR_MEMORY);
    // The handle's roots are added to a fresh store for this call only. X509_STORE_add_cert takes
    // its own reference, so ctx->trusted keeps its certificates.
    for (const pki::X509Ptr& root : ctx->trusted)
      if (!X509_STORE_add_cert(store.get(), root.get())) return Fail(WQTK_ERR_MEMORY);
    // The caller's TSA certificate becomes the verify context's certificate list. A token that
    // carries no signer certificate can then still be checked, and the certificate must still
    // chain to a trusted root.
    if (tsaCert) {
      pki::X509Ptr tsa;
      const uint8_t* bytes = nullptr;
      size_t size = 0;
      // View refuses an empty or negative-length tsaCert before any parsing is tried.
      if (!View(tsaCert, bytes, size)) return Fail(WQTK_ERR_ARGUMENT, "tsaCert");
      tsa = pki::ParseCertificate(bytes, size);
      if (!tsa) return Fail(WQTK_ERR_CERT_DECODE, "tsaCert");
      pki::X509StackPtr certs(sk_X509_new_null());
      if (!certs || !sk_X509_push(certs.get(), tsa.get())) return Fail(WQTK_ERR_MEMORY);
      // Once the push has succeeded the stack holds the pointer, so tsa gives up ownership. If the
      // push fails, tsa still owns the certificate and frees it.
      tsa.release();
      TS_VERIFY_CTS_set_certs(verify.get(), certs.release());
    }
    // The verify context owns what it is given from here on.
    TS_VERIFY_CTX_set_store(verify.get(), store.release());
    TS_VERIFY_CTX_set_data(verify.get(), content.release());
    // The flags check the TSTInfo version, the signature with the signer's chain to the store, and
    // the imprint recomputed over the data BIO. Policy, nonce and TSA name are not compared.
    TS_VERIFY_CTX_set_flags(verify.get(), TS_VFY_VERSION | TS_VFY_SIGNATURE | TS_VFY_DATA);
    if (TS_RESP_verify_token(verify.get(), parsed.get()) != 1) {
      // The last queued OpenSSL error becomes the detail text, and the queue is cleared so it does
      // not carry into a later call on this thread. With an empty queue, why stays empty and Fail
      // adds no brackets.
      const unsigned long err = ERR_peek_last_error();
      char why[256] = "";
      if (err) ERR_error_string_n(err, why, sizeof why);
      pki::ClearErrors();
      return Fail(WQTK_ERR_TOKEN_VERIFY, why);
    }
    return 0;
  });
}

BUNDLE_EXPORT int WQTK_TSP_GetTokenInfo(WQTK_HANDLE handle, const BINSTR* token, int* version, BINSTR* policy,
                                        BINSTR* hashAlgorithm, BINSTR* messageImprint, BINSTR* serialNumber,
                                        char* genTime, BINSTR* nonce, BINSTR* tsaName) {
  return Guard([&] {
    Trace("WQTK_TSP_GetTokenInfo",
          {handle, token, version, policy, hashAlgorithm, messageImprint, serialNumber, genTime, nonce, tsaName});
    // Only the handle's liveness is checked. The fields come from the token alone, and the context
    // is never read.
    if (!FromHandle(handle)) return Fail(WQTK_ERR_HANDLE);
    Pkcs7Ptr parsed;
    if (const int r = ParseToken(token, parsed)) return r;
    // This gives null for a SignedData whose content is not a TSTInfo, which is then reported as a
    // decode error with the detail "TSTInfo".
    TstInfoPtr info(PKCS7_to_TS_TST_INFO(parsed.get()));
    if (!info) return Fail(WQTK_ERR_TOKEN_DECODE, "TSTInfo");
    // Every field is read before any output is written.
    int64_t seconds = 0;
    // genTime is turned into seconds and then into a local time text. If pki::TimeSeconds cannot
    // convert the time, the text stays empty, and the next line turns that into a decode error.
    const std::string time = pki::TimeSeconds(TS_TST_INFO_get_time(info.get()), seconds)
                                 ? pki::LocalTimeText(seconds)
                                 : std::string();
    // The text must fit the caller's WQTK_TIME_SIZE buffer with its zero byte: "YYYY-MM-DD
    // hh:mm:ss" is 19 characters, so 20 bytes exactly.
    if (time.empty() || time.size() >= WQTK_TIME_SIZE) return Fail(WQTK_ERR_TOKEN_DECODE, "genTime");
    TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info.get());
    const X509_ALGOR* algorithm = TS_MSG_IMPRINT_get_algo(imprint);
    const ASN1_OBJECT* algorithmOid = nullptr;
    // Only the digest algorithm's OID is taken, and its parameters are ignored.
    X509_ALGOR_get0(&algorithmOid, nullptr, nullptr, algorithm);
    const std::string policyText = OidText(TS_TST_INFO_get_policy_id(info.get()));
    const std::string algorithmText = OidText(algorithmOid);
    const std::string tsa = GeneralNameText(TS_TST_INFO_get_tsa(info.get()));
    // Outputs are written from here on. Only a failing BINSTR write can still fail, and by then
    // the outputs before it are already filled.
    if (version) *version = static_cast<int>(TS_TST_INFO_get_version(info.get()));
    // The copy includes the terminating zero, which the size check above left room for.
    if (genTime) std::memcpy(genTime, time.c_str(), time.size() + 1);
    // Each Put runs only while the one before succeeded. A null output returns 0, so a skipped
    // output doesn't stop the chain.
    int r = PutText(policy, policyText);
    if (!r) r = PutText(hashAlgorithm, algorithmText);
    if (!r) r = PutString(messageImprint, TS_MSG_IMPRINT_get_msg(imprint));
    if (!r) r = PutString(serialNumber, TS_TST_INFO_get_serial(info.get()));
    if (!r) r = PutString(nonce, TS_TST_INFO_get_nonce(info.get()));
    if (!r) r = PutText(tsaName, tsa);
    return r;
  });
}

}  // extern "C"
