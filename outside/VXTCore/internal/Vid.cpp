/*
 * Finds and checks the holder's identity-verification value in a certificate. FindVid looks
 * through the first subjectAltName extension for the IdentifyData otherName and passes its DER to
 * ParseIdentifyData. ParseIdentifyData reads the first userInfo pair and hands that pair's value
 * to ParseVid, which fills a Vid. CheckVid rebuilds the HashContent DER from the identification
 * number and R, hashes it twice with the algorithm named in the VID, and compares the result with
 * the stored virtual ID in constant time. Every failure returns a code through Fail, and ParseVid
 * writes out only after all of its checks pass.
 */
#include "internal/Vid.h"

#include "internal/Der.h"

#include <cstring>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

namespace vxtcore {
namespace {

// The context-specific constructed tag [0], which wraps the VID's virtualID as an EXPLICIT field.
constexpr uint8_t kExplicit0 = 0xA0;

// 1.2.410.200004.10.1.1 and 1.2.410.200004.10.1.1.1, content octets.
constexpr uint8_t kIdentifyData[] = {0x2A, 0x83, 0x1A, 0x8C, 0x9A, 0x44, 0x0A, 0x01, 0x01};
// kIdVid is kIdentifyData plus one more arc. Both comparisons below check the length as well as
// the bytes, so neither OID can match as the other.
constexpr uint8_t kIdVid[] = {0x2A, 0x83, 0x1A, 0x8C, 0x9A, 0x44, 0x0A, 0x01, 0x01, 0x01};

// Matches an OID element by its content octets only, where N is the array size. An OID that shares
// the same prefix but is longer fails the size test.
template <size_t N>
bool IsOid(const DerElement& e, const uint8_t (&oid)[N]) {
  return e.tag == kOid && e.content_size == N && std::memcmp(e.content, oid, N) == 0;
}

// VID ::= SEQUENCE { hashAlg AlgorithmIdentifier, virtualID [0] EXPLICIT OCTET STRING }
int ParseVid(const DerElement& element, Vid& out) {
  // Only the first two members are read, and any members after them are not checked.
  if (element.tag != kSequence) return Fail(QX_ERR_CERT_DECODE, "VID");
  DerCursor members(element.content, element.content_size);
  DerElement algorithm, tagged, oid, octets;
  if (!members.Next(algorithm) || algorithm.tag != kSequence || !members.Next(tagged) || tagged.tag != kExplicit0)
    return Fail(QX_ERR_CERT_DECODE, "VID");
  DerCursor algorithm_members(algorithm.content, algorithm.content_size);
  // The algorithm's OID must be present and non-empty. Parameters after it are not looked at.
  if (!algorithm_members.Next(oid) || oid.tag != kOid || oid.content_size == 0)
    return Fail(QX_ERR_CERT_DECODE, "VID hash algorithm");
  // The explicit [0] wrapper's content must read as an OCTET STRING.
  if (!ReadOnly(tagged.content, tagged.content_size, octets) || octets.tag != kOctetString)
    return Fail(QX_ERR_CERT_DECODE, "VID virtual ID");
  // The whole OID element, tag and length included, is kept because CheckVid decodes it with
  // d2i_ASN1_OBJECT, which needs the full encoding.
  out.hash_oid.assign(oid.whole, oid.whole + oid.whole_size);
  out.virtual_id.assign(octets.content, octets.content + octets.content_size);
  return 0;
}

// Accepts the PrintableString alphabet: letters, digits, space and ' ( ) + , - . / : = ?. An empty
// text passes.
bool IsPrintable(std::string_view text) {
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::string_view(" '()+,-./:=?").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// IdentifyData ::= SEQUENCE { realName UTF8String, userInfo SEQUENCE OF AttributeTypeAndValue OPTIONAL }
int ParseIdentifyData(const uint8_t* data, size_t size, Vid& out) {
  DerElement whole, name, info, first, type, value;
  // A null pointer fails before anything is read.
  if (!data || !ReadOnly(data, size, whole) || whole.tag != kSequence) return Fail(QX_ERR_CERT_DECODE, "IdentifyData");
  DerCursor members(whole.content, whole.content_size);
  if (!members.Next(name) || name.tag != kUtf8String) return Fail(QX_ERR_CERT_DECODE, "IdentifyData name");
  // Only the first userInfo element is looked at, and it must be the VID.
  if (!members.Next(info)) return Fail(QX_ERR_NO_VID);
  if (info.tag != kSequence) return Fail(QX_ERR_CERT_DECODE, "IdentifyData userInfo");
  DerCursor elements(info.content, info.content_size);
  // An empty userInfo sequence is treated the same way, as no VID.
  if (!elements.Next(first)) return Fail(QX_ERR_NO_VID);
  if (first.tag != kSequence) return Fail(QX_ERR_CERT_DECODE, "IdentifyData userInfo");
  DerCursor pair(first.content, first.content_size);
  if (!pair.Next(type) || !pair.Next(value)) return Fail(QX_ERR_CERT_DECODE, "IdentifyData userInfo");
  // When the first pair has another type, the result is no VID, even if a later pair would hold
  // one.
  if (!IsOid(type, kIdVid)) return Fail(QX_ERR_NO_VID);
  return ParseVid(value, out);
}

int FindVid(X509* cert, Vid& out) {
  if (!cert) return Fail(QX_ERR_ARGUMENT);
  // Because idx is passed as nullptr, OpenSSL sets critical to -1 when the extension is absent and
  // to -2 when it occurs more than once. Only -2 becomes a decode error.
  int critical = 0;
  // The first subjectAltName only: a second one makes the certificate
  // unusable for OpenSSL anyway (it reports -2 then).
  GENERAL_NAMES* names =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, &critical, nullptr));
  if (!names) {
    // Clears OpenSSL's error queue so that a later error report does not pick up this lookup.
    ERR_clear_error();
    return critical == -2 ? Fail(QX_ERR_CERT_DECODE, "subjectAltName") : Fail(QX_ERR_NO_VID);
  }
  // Frees the names stack on every return path, including the returns from inside the loop.
  const std::unique_ptr<GENERAL_NAMES, void (*)(GENERAL_NAMES*)> owner(names, GENERAL_NAMES_free);
  for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
    // Skips other name kinds and any otherName that lacks a type OID.
    if (name->type != GEN_OTHERNAME || !name->d.otherName || !name->d.otherName->type_id) continue;
    const ASN1_OBJECT* type = name->d.otherName->type_id;
    const ASN1_TYPE* value = name->d.otherName->value;
    // Compares the OID's content octets from OBJ_get0_data with IdentifyData's content octets,
    // checking the length first.
    if (static_cast<size_t>(OBJ_length(type)) != sizeof kIdentifyData ||
        std::memcmp(OBJ_get0_data(type), kIdentifyData, sizeof kIdentifyData) != 0)
      continue;
    // The first IdentifyData decides, whether or not it holds a VID.
    if (!value || value->type != V_ASN1_SEQUENCE || !value->value.sequence)
      return Fail(QX_ERR_CERT_DECODE, "IdentifyData");
    // The sequence string holds the whole SEQUENCE encoding, tag and length included, which
    // ParseIdentifyData reads as its top element.
    const ASN1_STRING* encoded = value->value.sequence;
    return ParseIdentifyData(ASN1_STRING_get0_data(encoded), static_cast<size_t>(ASN1_STRING_length(encoded)), out);
  }
  return Fail(QX_ERR_NO_VID);
}

int CheckVid(const Vid& vid, std::string_view idn, const pki::Bytes& r) {
  // The number is checked first because it goes into HashContent as a PrintableString.
  if (!IsPrintable(idn)) return Fail(QX_ERR_ARGUMENT, "the identification number is not printable text");
  const unsigned char* p = vid.hash_oid.data();
  // p is a separate pointer because d2i_ASN1_OBJECT advances the pointer it is given.
  const pki::OsslPtr<ASN1_OBJECT, ASN1_OBJECT_free> oid(
      d2i_ASN1_OBJECT(nullptr, &p, static_cast<long>(vid.hash_oid.size())));
  char dotted[128] = {};
  // With no_name set to 1, OBJ_obj2txt writes the numeric dotted form, which both FetchDigest and
  // Digest take. A result of 0 or less covers a failed conversion.
  if (!oid || OBJ_obj2txt(dotted, sizeof dotted, oid.get(), 1) <= 0) {
    ERR_clear_error();
    return Fail(QX_ERR_ALGORITHM);
  }
  // Fetching by the OID text finds exactly the digests the providers offer.
  if (!pki::FetchDigest(dotted)) return Fail(QX_ERR_ALGORITHM, dotted);

  // A BIT STRING's content starts with its count of unused bits. R is whole octets, so the count
  // is 0; a 20-byte R gives 21 content bytes.
  pki::Bytes bits{0};  // no unused bits
  bits.insert(bits.end(), r.begin(), r.end());
  pki::Bytes members;
  // HashContent is built from the inside out: both members are appended first, then wrapped in the
  // SEQUENCE.
  AppendDer(kPrintableString, reinterpret_cast<const uint8_t*>(idn.data()), idn.size(), members);
  AppendDer(kBitString, bits.data(), bits.size(), members);
  pki::Bytes content;
  AppendDer(kSequence, members.data(), members.size(), content);

  pki::Bytes once, twice;
  // The first digest covers the DER of HashContent, and the second digest covers the first
  // digest's bytes.
  if (!pki::Digest(dotted, content.data(), content.size(), once) || !pki::Digest(dotted, once.data(), once.size(), twice))
    return Fail(QX_ERR_ALGORITHM, dotted);
  // The lengths are compared first. CRYPTO_memcmp then takes the same time wherever the bytes
  // differ.
  if (twice.size() != vid.virtual_id.size() || CRYPTO_memcmp(twice.data(), vid.virtual_id.data(), twice.size()) != 0)
    return Fail(QX_ERR_VID);
  return 0;
}

}  // namespace vxtcore
