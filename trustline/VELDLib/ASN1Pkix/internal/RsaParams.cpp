/*
 * Carries out the shared setters of the OAEP and PSS parameter records. Each setter reads the
 * argument's algorithm identifier, decodes its parameters where the default depends on them, and
 * works out whether the value equals the DER default. It then calls storeUnlessDefault, which
 * either clears the member and its bit or stores a DER copy tagged as the layout's field says and
 * sets the bit. Every failure goes through failWith into the record's trace under the caller's
 * site.
 */
#include "internal/RsaParams.h"

#include "ASN1OctetString.h"

namespace veld {
namespace record {
namespace rsaparams {
namespace {

// Returns whatever setError returns, so callers can pass the code straight back.
int failWith(RObject& self, const Layout& layout, Site site, const char* label, int code, ByteString detail) {
  return self.setError(site.file, site.line, layout.cls, site.method, label, code, detail.getString());
}

// The argument's identifier into `oid`; 1 "data" when it does not read.
int readOid(RObject& self, const Layout& layout, Site site, RAlgorithmIdentifier& argument, ByteString& oid) {
  oid = argument.getAlgorithm();
  if (argument.getError() != 0) return failWith(self, layout, site, "data", 1, argument.getErrorMessage());
  return 0;
}

// Stores a copy of the argument with its bit and tag, or, when it is the
// default, takes away what the member held. The copy's two sites begin at
// `firstCode`.
int storeUnlessDefault(RObject& self, const Layout& layout, Site site, RAlgorithmIdentifier& member,
                       RAlgorithmIdentifier& argument, int firstCode, bool isDefault, unsigned char& bits) {
  // A member the layout does not list gives a null field: bit 0 and an empty label, so the bits
  // stay as they are and no tag is put on.
  const Field* f = layout.find(self, &member);
  const unsigned char bit = f != nullptr ? static_cast<unsigned char>(bitOf(layout, *f)) : 0;
  if (isDefault) {
    // Resetting to a fresh record also drops any value set earlier, so setting the default after a
    // non-default leaves the member absent.
    member = RAlgorithmIdentifier();
    bits = static_cast<unsigned char>(bits & ~bit);
    return 0;
  }
  RAlgorithmIdentifier copy;
  if (int code = copyThroughDer(self, layout.cls, site, f != nullptr ? f->label : "", argument, copy, firstCode)) {
    return code;
  }
  // The tag is applied after the assignment, so the member is written with the tagging and tag
  // number its field declares.
  member = copy;
  if (f != nullptr) MemberRef(member).tag(f->tagging(), f->tagNo());
  bits = static_cast<unsigned char>(bits | bit);
  return 0;
}

}  // namespace

int setHash(RObject& self, const Layout& layout, Site site, RAlgorithmIdentifier& member,
            RAlgorithmIdentifier& argument, unsigned char& bits) {
  ByteString oid;
  if (int code = readOid(self, layout, site, argument, oid)) return code;
  // The identifier is compared in the space-separated form of kSha1; an argument naming SHA-1
  // clears the member, and any other hash is copied with sites 2 and 3.
  return storeUnlessDefault(self, layout, site, member, argument, 2, oid == ByteString(kSha1), bits);
}

int setMaskGen(RObject& self, const Layout& layout, Site site, RAlgorithmIdentifier& member,
               RAlgorithmIdentifier& argument, unsigned char& bits) {
  ByteString oid;
  if (int code = readOid(self, layout, site, argument, oid)) return code;
  RAlgorithmIdentifier hash;
  // The MGF parameters must themselves decode as an AlgorithmIdentifier naming the hash.
  if (hash.fromASN1Object(argument.getParameters()) != 0) {
    return failWith(self, layout, site, "hashAlg", 2, hash.getErrorMessage());
  }
  const ByteString hashOid(hash.getAlgorithm());
  if (hash.getError() != 0) return failWith(self, layout, site, "hashAlg", 3, hash.getErrorMessage());
  // Both parts must match: MGF1 over a hash other than SHA-1, or another generator over SHA-1, is
  // stored.
  const bool isDefault = oid == ByteString(kMgf1) && hashOid == ByteString(kSha1);
  return storeUnlessDefault(self, layout, site, member, argument, 4, isDefault, bits);
}

int setPSource(RObject& self, const Layout& layout, Site site, RAlgorithmIdentifier& member,
               RAlgorithmIdentifier& argument, unsigned char& bits) {
  ByteString oid;
  if (int code = readOid(self, layout, site, argument, oid)) return code;
  ASN1OctetString label;
  if (label.fromASN1Object(argument.getParameters()) != 0) {
    return failWith(self, layout, site, "encodingParameters", 1, label.getErrorMessage());
  }
  // pSpecified with a non-empty label is not the default and is stored.
  const bool isDefault = oid == ByteString(kPSpecified) && label.getValueLength() == 0;
  return storeUnlessDefault(self, layout, site, member, argument, 2, isDefault, bits);
}

}  // namespace rsaparams
}  // namespace record
}  // namespace veld
