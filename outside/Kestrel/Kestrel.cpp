// The Windows certificate-store library over folders of the machine.
#include "Kestrel.h"

#include "AsciiText.h"
#include "Base64Codec.h"
#include "Certificate.h"
#include "Cms.h"
#include "Cp949.h"
#include "Files.h"
#include "HexDigits.h"
#include "Pfx.h"
#include "PrivateKey.h"
#include "WinPath.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// ---- last error (per thread) ----

thread_local int g_code = 0;
// The last error's text for the calling thread; each thread keeps its own copy, so QXMGetError
// reports only what that thread's most recent call left.
thread_local std::string g_text;

// Records the code and text as the last error and returns the code itself, so the exports that
// return error codes (QXMEnvelop, QXMDevelop) can write `return Fail(...)`.
int Fail(int code, std::string text) {
  g_code = code;
  g_text = std::move(text);
  return code;
}
// The same record for the exports that return TRUE/FALSE: it stores the error and always returns
// 0.
int False(int code, std::string text) {
  Fail(code, std::move(text));
  return 0;
}

// Runs one export's body. It clears the thread's error at entry, so a later QXMGetError sees only
// what this call set. Any exception that escapes becomes KESTREL_ERR_ARGUMENT with the text "out
// of memory", and the call returns on_escape: 0, -1 or an error code, whichever the export uses
// for failure.
template <typename F>
int Guard(int on_escape, F&& body) {
  try {
    g_code = 0;
    g_text.clear();
    // The crypto helpers' own error state is cleared too, so errors left from an earlier call do
    // not carry into this one.
    pki::ClearErrors();
    return body();
  } catch (...) {
    // Catching everything keeps C++ exceptions from crossing the extern "C" boundary into the
    // caller.
    Fail(KESTREL_ERR_ARGUMENT, "out of memory");
    return on_escape;
  }
}

// ---- stores ----

bool ValidStoreName(const std::string& name) {
  // 1 to 64 ASCII letters, digits or "_". Because no other character passes, the name cannot add a
  // "\\" or "." to the folder path it is joined to.
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Converts a UTF-16 store name to code page 949. A null pointer or more than 256 UTF-16 units
// gives the empty string, which ValidStoreName then rejects.
std::string StoreName(const char16_t* wide) {
  if (!wide) return {};
  std::u16string_view v(wide);
  if (v.size() > 256) return {};
  return cp949::FromUtf16(v);
}

// A store is only its folder path. Certificates and keys live in two fixed subfolders beneath it.
struct Store {
  std::string folder;   // Windows form
  std::string certs() const { return folder + "\\Certificates"; }
  std::string keys() const { return folder + "\\Keys"; }
};

// Leaves `out` unchanged and returns false for an invalid name. Nothing on disk is checked here,
// so a valid name whose folder does not exist still opens and simply lists no certificates.
bool OpenStore(const std::string& name, Store& out) {
  if (!ValidStoreName(name)) return false;
  out.folder = winpath::FolderPath(winpath::Folder::kAppData) + "\\Microsoft\\SystemCertificates\\" + name;
  return true;
}

// A certificate's index is its position in this list. It is rebuilt from the folder on every call,
// so any file added or removed renumbers every later certificate.
std::vector<std::string> CertFiles(const Store& s) {
  return pki::FilesInFolder(s.certs(), {".der", ".cer", ".crt", ".pem"});
}

// Strips the folder and the last extension: "C:\\s\\Certificates\\ab.cd.der" gives "ab.cd".
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('\\');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The key file pairs with a certificate file by base name. For the example above it is
// "<store>\\Keys\\ab.cd.key".
std::string KeyPath(const Store& s, const std::string& cert_file) { return s.keys() + "\\" + BaseName(cert_file) + ".key"; }

// The certificate at an index of a store.
bool CertAt(const Store& s, int index, pki::X509Ptr& cert, std::string* file = nullptr) {
  // Lists the folder again on each call, so the loops that call CertAt once per index list the
  // folder once per certificate.
  const std::vector<std::string> files = CertFiles(s);
  // A negative index or one past the end fails with KESTREL_ERR_NOT_FOUND. For example, with 3
  // files, indexes 0 to 2 are valid.
  if (index < 0 || static_cast<size_t>(index) >= files.size()) return False(KESTREL_ERR_NOT_FOUND, "no such certificate");
  pki::Bytes bytes;
  // Any file over 1 MiB (1 << 20 bytes) counts as unreadable here.
  if (pki::ReadWholeFile(files[index], bytes, size_t{1} << 20) != pki::FileStatus::kOk)
    return False(KESTREL_ERR_FILE, "the certificate cannot be read");
  cert = pki::ParseCertificate(bytes.data(), bytes.size());
  if (!cert) return False(KESTREL_ERR_FORMAT, "not a certificate");
  if (file) *file = files[index];
  return true;
}

// A missing or unreadable key file is KESTREL_ERR_NOT_FOUND. A key file that is present but does
// not parse, or holds another certificate's key, is KESTREL_ERR_FORMAT.
bool KeyAt(const Store& s, const std::string& cert_file, X509* cert, pki::PkeyPtr& key) {
  pki::Bytes bytes;
  if (pki::ReadWholeFile(KeyPath(s, cert_file), bytes, size_t{1} << 20) != pki::FileStatus::kOk)
    return False(KESTREL_ERR_NOT_FOUND, "the certificate has no private key");
  key = pki::ParsePlainPrivateKey(bytes.data(), bytes.size());
  // The file's bytes hold the unencrypted key, so they are wiped as soon as parsing is done,
  // whether or not the parse succeeded.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  if (!key || !pki::KeyMatchesCertificate(key.get(), cert))
    return False(KESTREL_ERR_FORMAT, "the key file does not hold the certificate's key");
  return true;
}

// A folder and the folders above it, as far as they are missing.
bool MakeFolders(const std::string& folder) {
  // The search starts at position 3 to skip a drive root such as "C:\\". For "C:\\a\\b\\c" it
  // makes "C:\\a", then "C:\\a\\b", then the full path. MakeFolder's results are ignored, so
  // folders that already exist cause no failure.
  for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1))
    winpath::MakeFolder(folder.substr(0, at));
  winpath::MakeFolder(folder);
  // Success is judged only by whether the folder exists as a directory at the end.
  const winpath::Attributes a = winpath::GetAttributes(folder);
  return a.exists && a.directory;
}

// "MY" always passes ValidStoreName, so the ignored result of OpenStore is always true here.
Store My() {
  Store s;
  OpenStore("MY", s);
  return s;
}

// ---- outputs ----

// The two-call output of a result in `form`.
bool Hand(int form, const uint8_t* data, size_t size, unsigned char* out, int* out_length) {
  // Both the size query and the copy need out_length, so a null out_length fails before anything
  // else.
  if (!out_length) return False(KESTREL_ERR_ARGUMENT, "no length");
  std::string text;
  // Form 1 swaps the bytes for their Base64 text, and the length checks below then apply to the
  // text. Any other form value hands out the raw bytes.
  if (form == 1) {
    text = base64::Encode(data, size);
    data = reinterpret_cast<const uint8_t*>(text.data());
    size = text.size();
  }
  // The length must fit the int that out_length reports.
  if (size > static_cast<size_t>(INT_MAX)) return False(KESTREL_ERR_BUFFER, "too large");
  // With a null buffer, the call only reports the needed size and succeeds. The terminating zero
  // byte is not counted.
  if (!out) {
    *out_length = static_cast<int>(size);
    return true;
  }
  // A negative capacity, or one below the result's size, fails without writing anything.
  if (*out_length < 0 || static_cast<size_t>(*out_length) < size) return False(KESTREL_ERR_BUFFER, "buffer too small");
  if (size) std::memcpy(out, data, size);
  // The zero byte is added only when there is room. With a 10-byte result, a capacity of 10 gives
  // no terminator, while 11 puts one at out[10].
  if (static_cast<size_t>(*out_length) > size) out[size] = 0;
  *out_length = static_cast<int>(size);
  return true;
}

// Input data is valid when the length is non-negative, and a null pointer is allowed only with
// length 0.
bool Input(const unsigned char* data, int length) { return length >= 0 && (data || length == 0); }

// Writes at most width - 1 bytes, cut on a code page 949 character boundary, then a zero byte.
// Width 15 fills at most bytes offset to offset + 14.
void PutText(unsigned char* record, int offset, size_t width, const std::string& text) {
  const size_t n = cp949::CutOnCharBoundary(text, width - 1);
  std::memcpy(record + offset, text.data(), n);
  record[offset + n] = 0;
}

}  // namespace

extern "C" {

BUNDLE_EXPORT int QXMEnumCertDN(const char16_t* store, int index, char* dn, int size) {
  return Guard(0, [&] {
    Store s;
    // A size of 0 or less is refused, so size - 1 below cannot wrap around.
    if (!OpenStore(StoreName(store), s) || !dn || size <= 0) return False(KESTREL_ERR_ARGUMENT, "bad argument");
    pki::X509Ptr cert;
    if (!CertAt(s, index, cert)) return 0;
    const std::string subject = pki::NameText(X509_get_subject_name(cert.get()));
    const size_t n = cp949::CutOnCharBoundary(subject, static_cast<size_t>(size) - 1);
    std::memcpy(dn, subject.data(), n);
    dn[n] = 0;
    return 1;
  });
}

BUNDLE_EXPORT int QXMGetDNFiltering(const char16_t* store, const char* filter, int* indexes, int* count) {
  return Guard(0, [&] {
    Store s;
    // When indexes is given, *count is its capacity and must not be negative. When indexes is
    // null, only the number of matches is reported.
    if (!OpenStore(StoreName(store), s) || !filter || !count || (indexes && *count < 0))
      return False(KESTREL_ERR_ARGUMENT, "bad argument");
    // The filter is lowercased, and so are both DNs, so the match ignores case only for ASCII
    // letters.
    const std::string wanted = ascii::LowerText(filter);
    std::vector<int> found;
    const std::vector<std::string> files = CertFiles(s);
    for (size_t i = 0; i < files.size(); ++i) {
      pki::X509Ptr cert;
      // A certificate that cannot be read or parsed is skipped, not treated as a failure. Its
      // index is still used up.
      if (!CertAt(s, static_cast<int>(i), cert)) continue;
      const std::string names = ascii::LowerText(pki::NameText(X509_get_subject_name(cert.get()))) + "\n" +
                                ascii::LowerText(pki::NameText(X509_get_issuer_name(cert.get())));
      if (names.find(wanted) != std::string::npos) found.push_back(static_cast<int>(i));
    }
    // Skipped certificates leave CertAt's error behind, and this reset clears it, so a successful
    // filter reports no error.
    g_code = 0;
    if (indexes) {
      // When the matches do not fit, the call fails before copying anything, and *count keeps its
      // capacity value.
      if (static_cast<size_t>(*count) < found.size()) return False(KESTREL_ERR_BUFFER, "too many");
      std::copy(found.begin(), found.end(), indexes);
    }
    *count = static_cast<int>(found.size());
    return 1;
  });
}

BUNDLE_EXPORT int QXMCertInfo(int index, const char16_t* store, void* record) {
  return Guard(0, [&] {
    Store s;
    if (!OpenStore(StoreName(store), s) || !record) return False(KESTREL_ERR_ARGUMENT, "bad argument");
    pki::X509Ptr cert;
    if (!CertAt(s, index, cert)) return 0;
    const pki::CertTexts t = pki::DescribeCertificate(cert.get());
    auto* r = static_cast<unsigned char*>(record);
    // The whole block is zeroed first, so the bytes between fields and after each text are 0.
    std::memset(r, 0, KESTREL_RECORD_SIZE);
    PutText(r, KESTREL_VERSION, 15, t.version);
    PutText(r, KESTREL_SERIAL, 65, t.serial);
    PutText(r, KESTREL_SIGNATURE_ALGORITHM, 30, t.signatureAlgorithm);
    PutText(r, KESTREL_ISSUER, 512, t.issuer);
    PutText(r, KESTREL_VALID_FROM, 64, t.notBefore);
    PutText(r, KESTREL_VALID_TO, 64, t.notAfter);
    PutText(r, KESTREL_SUBJECT, 512, t.subject);
    PutText(r, KESTREL_PUBLIC_KEY, 64, t.publicKey);
    PutText(r, KESTREL_PUBLIC_KEY_VALUE, 2048, t.publicKeyValue);
    PutText(r, KESTREL_SIGNATURE_VALUE, 513, t.signatureValue);
    PutText(r, KESTREL_AUTHORITY_KEY_ID, 100, t.authorityKeyId);
    PutText(r, KESTREL_SUBJECT_KEY_ID, 100, t.subjectKeyId);
    PutText(r, KESTREL_KEY_USAGE, 300, t.keyUsage);
    PutText(r, KESTREL_EXT_KEY_USAGE, 300, t.extKeyUsage);
    PutText(r, KESTREL_POLICIES, 512, t.policies);
    PutText(r, KESTREL_POLICY_MAPPINGS, 64, t.policyMappings);
    PutText(r, KESTREL_SUBJECT_ALT_NAME, 512, t.subjectAltName);
    PutText(r, KESTREL_BASIC_CONSTRAINTS, 100, t.basicConstraints);
    PutText(r, KESTREL_POLICY_CONSTRAINTS, 100, t.policyConstraints);
    PutText(r, KESTREL_CRL_POINTS, 512, t.crlDistributionPoints);
    return 1;
  });
}

BUNDLE_EXPORT int QXMDNParsing(const char* dn, const char* key, char* value, int size) {
  return Guard(0, [&] {
    if (!dn || !key || !*key || !value || size <= 0) return False(KESTREL_ERR_ARGUMENT, "bad argument");
    const std::string text = dn;
    const std::string lowered = ascii::LowerText(text);
    const std::string wanted = ascii::LowerText(key) + "=";
    size_t at = 0;
    // An attribute starts the DN or follows a ",".
    for (;;) {
      at = lowered.find(wanted, at);
      if (at == std::string::npos) return False(KESTREL_ERR_NOT_FOUND, "no such attribute");
      size_t before = at;
      while (before > 0 && lowered[before - 1] == ' ') --before;
      if (before == 0 || lowered[before - 1] == ',') break;
      ++at;
    }
    const size_t start = at + wanted.size();
    // The value runs from after the "=" to the next ",", or to the end of the DN. It is cut from
    // the original text, so its case and any trailing spaces are kept.
    const size_t end = text.find(',', start);
    const std::string v = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t n = cp949::CutOnCharBoundary(v, static_cast<size_t>(size) - 1);
    std::memcpy(value, v.data(), n);
    value[n] = 0;
    return 1;
  });
}

BUNDLE_EXPORT int QXMFindIndexToRDN(const char16_t* store, const char* rdn) {
  return Guard(-1, [&] {
    Store s;
    // This export reports failure as -1 rather than 0, which is why it calls Fail directly instead
    // of False.
    if (!OpenStore(StoreName(store), s) || !rdn || !*rdn) {
      Fail(KESTREL_ERR_ARGUMENT, "bad argument");
      return -1;
    }
    const std::string wanted = ascii::LowerText(rdn);
    const size_t count = CertFiles(s).size();
    for (size_t i = 0; i < count; ++i) {
      pki::X509Ptr cert;
      // Certificates that cannot be read are passed over. The first readable one whose lowercased
      // subject contains the lowercased rdn wins.
      if (CertAt(s, static_cast<int>(i), cert) &&
          ascii::LowerText(pki::NameText(X509_get_subject_name(cert.get()))).find(wanted) != std::string::npos)
        return static_cast<int>(i);
    }
    Fail(KESTREL_ERR_NOT_FOUND, "no such certificate");
    return -1;
  });
}

BUNDLE_EXPORT int QXMGetCert(int index, const char16_t* store, unsigned char* cert, int* length) {
  return Guard(0, [&] {
    Store s;
    if (!OpenStore(StoreName(store), s)) return False(KESTREL_ERR_ARGUMENT, "bad store");
    pki::X509Ptr c;
    if (!CertAt(s, index, c)) return 0;
    const pki::Bytes der = pki::CertificateDer(c.get());
    // Always form 0: the certificate's DER bytes are handed out raw, never as Base64.
    return Hand(0, der.data(), der.size(), cert, length) ? 1 : 0;
  });
}

BUNDLE_EXPORT int QXMSign(int index, int form, int detached, int includeCert, int signedAttributes,
                          const unsigned char* data, int length, unsigned char* out, int* outLength) {
  return Guard(0, [&] {
    if (!Input(data, length)) return False(KESTREL_ERR_ARGUMENT, "bad input");
    const Store s = My();
    pki::X509Ptr cert;
    std::string file;
    // Signing always uses the "MY" store; there is no store argument. The file name is needed to
    // find the matching key.
    if (!CertAt(s, index, cert, &file)) return 0;
    pki::PkeyPtr key;
    if (!KeyAt(s, file, cert.get(), key)) return 0;
    pki::SignRequest req;
    req.cert = cert.get();
    req.key = key.get();
    // Any detached value other than 0 leaves the content out of the message.
    req.attached = detached == 0;
    req.include_cert = includeCert != 0;
    req.time_attribute = signedAttributes != 0;
    pki::Bytes der;
    if (pki::SignData(req, data, static_cast<size_t>(length), der) != pki::CmsStatus::kOk)
      return False(KESTREL_ERR_CRYPTO, "signing failed");
    return Hand(form, der.data(), der.size(), out, outLength) ? 1 : 0;
  });
}

BUNDLE_EXPORT int QXMVerify(int form, int detached, const unsigned char* signedData, int signedLength,
                            const unsigned char* data, int length, unsigned char* out, int* outLength) {
  return Guard(0, [&] {
    if (!Input(signedData, signedLength) || !Input(data, length)) return False(KESTREL_ERR_ARGUMENT, "bad input");
    // Only data that parses as CMS SignedData is accepted; anything else is KESTREL_ERR_FORMAT.
    pki::CmsPtr cms = pki::ParseCms(signedData, static_cast<size_t>(signedLength), NID_pkcs7_signed);
    if (!cms) return False(KESTREL_ERR_FORMAT, "not signed data");
    pki::Bytes given(data, data + length);
    pki::Bytes content;
    pki::X509Ptr signer;
    // The given data is used only when detached is non-zero. Otherwise the content comes from the
    // message itself, and the data argument is ignored.
    switch (pki::VerifySignature(cms.get(), detached ? &given : nullptr, content, signer)) {
      case pki::CmsStatus::kOk: break;
      case pki::CmsStatus::kBadFormat: return False(KESTREL_ERR_FORMAT, "not signed data");
      default: return False(KESTREL_ERR_SIGNATURE, "the signature does not verify");
    }
    return Hand(form, content.data(), content.size(), out, outLength) ? 1 : 0;
  });
}

BUNDLE_EXPORT int QXMEnvelop(int form, int cipher, int reserved, int count, const int* indexes, int inMy,
                             const unsigned char* data, int length, unsigned char* out, int* outLength) {
  return Guard(KESTREL_ERR_ARGUMENT, [&] {
    // One recipient: the CMS helper envelopes for one certificate.
    if (cipher != 0 || reserved != 0 || count != 1 || !indexes || inMy != 1 || !Input(data, length))
      return Fail(KESTREL_ERR_ARGUMENT, "bad argument");
    pki::X509Ptr cert;
    // CertAt has already recorded the error through False, so its code is returned as this
    // export's result.
    if (!CertAt(My(), indexes[0], cert)) return g_code;
    pki::Bytes der;
    if (pki::EnvelopData(cert.get(), "AES-256-CBC", data, static_cast<size_t>(length), der) != pki::CmsStatus::kOk)
      return Fail(KESTREL_ERR_CRYPTO, "enveloping failed");
    // The result is 0 on success, or the code that Hand recorded.
    return Hand(form, der.data(), der.size(), out, outLength) ? 0 : g_code;
  });
}

BUNDLE_EXPORT int QXMDevelop(int form, const unsigned char* data, int length, unsigned char* out, int* outLength) {
  return Guard(KESTREL_ERR_ARGUMENT, [&] {
    if (!Input(data, length)) return Fail(KESTREL_ERR_ARGUMENT, "bad input");
    pki::CmsPtr cms = pki::ParseCms(data, static_cast<size_t>(length), NID_pkcs7_enveloped);
    if (!cms) return Fail(KESTREL_ERR_FORMAT, "not enveloped data");
    const Store s = My();
    const size_t count = CertFiles(s).size();
    // Certificates of "MY" are tried in index order. Any certificate that cannot be read or has no
    // matching key is skipped.
    for (size_t i = 0; i < count; ++i) {
      pki::X509Ptr cert;
      std::string file;
      pki::PkeyPtr key;
      if (!CertAt(s, static_cast<int>(i), cert, &file) || !KeyAt(s, file, cert.get(), key)) continue;
      pki::SecretBytes content;
      const pki::CmsStatus st = pki::OpenEnvelopedData(cms.get(), cert.get(), key.get(), content);
      // Only "not a recipient" moves on to the next certificate. Any other failure ends the search
      // with KESTREL_ERR_CRYPTO.
      if (st == pki::CmsStatus::kNotRecipient) continue;
      if (st != pki::CmsStatus::kOk) return Fail(KESTREL_ERR_CRYPTO, "opening failed");
      // Clears the error left by certificates skipped earlier, so a successful open reports none.
      g_code = 0;
      return Hand(form, content.data(), content.size(), out, outLength) ? 0 : g_code;
    }
    return Fail(KESTREL_ERR_NOT_RECIPIENT, "no certificate of the store opens it");
  });
}

BUNDLE_EXPORT int QXMCertImport(const char16_t* store, const unsigned char* cert, int length) {
  return Guard(0, [&] {
    Store s;
    // A PEM certificate is converted to DER before it is stored.
    if (!OpenStore(StoreName(store), s) || !cert || length <= 0) return False(KESTREL_ERR_ARGUMENT, "bad argument");
    pki::X509Ptr c = pki::ParseCertificate(cert, static_cast<size_t>(length));
    if (!c) return False(KESTREL_ERR_FORMAT, "not a certificate");
    const pki::Bytes der = pki::CertificateDer(c.get());
    // Named by the certificate's SHA-1 thumbprint, as the system store names them.
    pki::Bytes thumb;
    if (!pki::Digest("SHA1", der.data(), der.size(), thumb)) return False(KESTREL_ERR_CRYPTO, "no digest");
    // The thumbprint is uppercase hex. Importing the same certificate again yields the same file
    // name, so the file is overwritten rather than added a second time.
    const std::string name = hexdigits::UpperText(thumb.data(), thumb.size());
    if (!MakeFolders(s.certs())) return False(KESTREL_ERR_FILE, "the store cannot be made");
    if (pki::WriteWholeFile(s.certs() + "\\" + name + ".der", der.data(), der.size()) != pki::FileStatus::kOk)
      return False(KESTREL_ERR_FILE, "the store cannot be written");
    return 1;
  });
}

BUNDLE_EXPORT int QXMCertExport(int index, const char16_t* store, const char* path) {
  return Guard(0, [&] {
    Store s;
    if (!OpenStore(StoreName(store), s) || !path || !*path) return False(KESTREL_ERR_ARGUMENT, "bad argument");
    pki::X509Ptr c;
    if (!CertAt(s, index, c)) return 0;
    const pki::Bytes der = pki::CertificateDer(c.get());
    if (pki::WriteWholeFile(path, der.data(), der.size()) != pki::FileStatus::kOk)
      return False(KESTREL_ERR_FILE, "the file cannot be written");
    return 1;
  });
}

BUNDLE_EXPORT int QXMIsPriKey(int index, const char16_t* store) {
  return Guard(0, [&] {
    Store s;
    if (!OpenStore(StoreName(store), s)) return False(KESTREL_ERR_ARGUMENT, "bad store");
    pki::X509Ptr c;
    std::string file;
    pki::PkeyPtr key;
    // A certificate without a usable key returns 0, with KESTREL_ERR_NOT_FOUND or
    // KESTREL_ERR_FORMAT left as the error.
    return CertAt(s, index, c, &file) && KeyAt(s, file, c.get(), key) ? 1 : 0;
  });
}

// Runs without Guard, so reading the error does not clear it, and repeated calls return the same
// error.
BUNDLE_EXPORT int QXMGetError(char* text, int size) {
  if (text && size > 0) {
    const size_t n = cp949::CutOnCharBoundary(g_text, static_cast<size_t>(size) - 1);
    std::memcpy(text, g_text.data(), n);
    text[n] = 0;
  }
  return g_code;
}

BUNDLE_EXPORT int QXMPfxImport(const char* pfxPath, const char* password, const char* store, int flags) {
  return Guard(0, [&] {
    Store s;
    // This store name is code page 949 text and goes straight to OpenStore.
    if (!pfxPath || !password || !store || !OpenStore(store, s) || flags != 0)
      return False(KESTREL_ERR_ARGUMENT, "bad argument");
    pki::Bytes pfx;
    if (pki::ReadWholeFile(pfxPath, pfx, size_t{1} << 20) != pki::FileStatus::kOk)
      return False(KESTREL_ERR_FILE, "the PFX cannot be read");
    pki::X509Ptr cert;
    pki::PkeyPtr key;
    switch (pki::OpenPfx(pfx.data(), pfx.size(), password, cert, key)) {
      case pki::PfxStatus::kOk: break;
      case pki::PfxStatus::kWrongPassword: return False(KESTREL_ERR_PASSWORD, "wrong password");
      default: return False(KESTREL_ERR_FORMAT, "not a PFX of a certificate and key");
    }
    const pki::Bytes der = pki::CertificateDer(cert.get());
    const std::u16string wide = cp949::ToUtf16(store);
    // The nested call runs its own Guard, and on failure it has already recorded its error.
    if (!QXMCertImport(wide.c_str(), der.data(), static_cast<int>(der.size()))) return 0;
    // The key goes beside the certificate, under its name.
    const std::vector<std::string> files = CertFiles(s);
    pki::SecretBytes plain;
    // The key is serialised once, before the search, and the same bytes are written for the file
    // that matches.
    if (!pki::PlainPrivateKeyDer(key.get(), plain)) return False(KESTREL_ERR_CRYPTO, "the key cannot be kept");
    for (const std::string& f : files) {
      pki::X509Ptr c;
      pki::Bytes bytes;
      if (pki::ReadWholeFile(f, bytes, size_t{1} << 20) != pki::FileStatus::kOk) continue;
      c = pki::ParseCertificate(bytes.data(), bytes.size());
      if (!c || X509_cmp(c.get(), cert.get()) != 0) continue;
      if (!MakeFolders(s.keys())) return False(KESTREL_ERR_FILE, "the store cannot be made");
      if (pki::WriteWholeFile(KeyPath(s, f), plain.data(), plain.size()) != pki::FileStatus::kOk)
        return False(KESTREL_ERR_FILE, "the key cannot be written");
      return 1;
    }
    // Reached when no file in the store holds a certificate equal to the one just imported.
    return False(KESTREL_ERR_FILE, "the certificate did not reach the store");
  });
}

BUNDLE_EXPORT int QXMPfxExport(int index, const char* store, const char* pfxPath, const char* password, int flags) {
  return Guard(0, [&] {
    Store s;
    if (!store || !OpenStore(store, s) || !pfxPath || !password || flags != 0)
      return False(KESTREL_ERR_ARGUMENT, "bad argument");
    pki::X509Ptr cert;
    std::string file;
    pki::PkeyPtr key;
    if (!CertAt(s, index, cert, &file) || !KeyAt(s, file, cert.get(), key)) return 0;
    pki::Bytes der;
    if (pki::MakePfx(cert.get(), key.get(), password, der) != pki::PfxStatus::kOk)
      return False(KESTREL_ERR_CRYPTO, "the PFX cannot be made");
    if (pki::WriteWholeFile(pfxPath, der.data(), der.size()) != pki::FileStatus::kOk)
      return False(KESTREL_ERR_FILE, "the PFX cannot be written");
    return 1;
  });
}

BUNDLE_EXPORT int QXMDeleteCertificate(int index, const char* store, int withKey) {
  return Guard(0, [&] {
    Store s;
    if (!store || !OpenStore(store, s)) return False(KESTREL_ERR_ARGUMENT, "bad store");
    pki::X509Ptr cert;
    std::string file;
    if (!CertAt(s, index, cert, &file)) return 0;
    // The result of removing the key is ignored, so a missing key file does not fail the call.
    if (withKey) winpath::RemoveFile(KeyPath(s, file));
    // The key is removed before the certificate. If the certificate's removal then fails, the key
    // may already be gone.
    if (!winpath::RemoveFile(file)) return False(KESTREL_ERR_FILE, "the certificate cannot be removed");
    return 1;
  });
}

}  // extern "C"
