/*
 * Base of the media stores: it holds the list of certificate contexts, refuses a second entry with
 * the same issuer DN and serial number through the seen_ key set, and filters entries by policy
 * OIDs and DN fragments. Callers walk the list with a Position from GetHeadPosition and repeated
 * GetNext calls, each of which copies the next passing entry into the single current_ context. Its
 * media operations answer -1, and GetSlotCount 0, unless a store overrides them.
 */
#include "CCertStoreObject.h"

#include "internal/MbText.h"

namespace {

// The duplicate key is the issuer DN, '_', then the serial number.
std::string DuplicateKey(const CCertContext& context) {
  std::string key(context.issuerDN());
  key += '_';
  key.append(context.serialNumber());
  return key;
}

}  // namespace

// Qualified so the destructor runs this class's Reset, the derived parts being destroyed already.
CCertStoreObject::~CCertStoreObject() { CCertStoreObject::Reset(); }

int CCertStoreObject::Init(CVXTCryptSvc* service, uint32_t caMask, const void* /*mediaParameter*/) {
  if (!service) return -1;
  cryptoSvc_ = service;
  caMask_ = caMask;
  return 0;
}

void CCertStoreObject::Reset() {
  ClearContexts();
  policyFilter_.clear();
  dnFilter_.clear();
  // Reset leaves the mask covering every folder, not the mask Init was given.
  caMask_ = ca_mask::kAllFolders;
}

int CCertStoreObject::SetParam(int, const void*) { return -1; }
int CCertStoreObject::Logout() { return -1; }
int CCertStoreObject::ImportCertFiles(int, const CByteBlob*, const DiskFileOps*) { return -1; }
int CCertStoreObject::DeleteCert(CCertContext*, const DiskFileOps*) { return -1; }
int CCertStoreObject::ChangeKeyPassword(CCertContext*, const char*, const char*, const DiskFileOps*) { return -1; }
int CCertStoreObject::SaveCertAndKey(const CCertKeySet&, const DiskFileOps*, const char*) { return -1; }
int CCertStoreObject::ReadCertAndKey(const CCertContext*, CCertKeySet*, const char*) { return -1; }
int CCertStoreObject::GetSlotCount() { return 0; }
int CCertStoreObject::GetSlotInfo(int, TokenSlotInfo*) { return -1; }

void CCertStoreObject::ClearContexts() {
  contexts_.clear();
  seen_.clear();
  current_.Clear();
}

CCertContext* CCertStoreObject::AddContext(const CCertContext& context) {
  // A duplicate is refused with null; otherwise the stored entry is a deep copy, so a file
  // context's key file is read again.
  if (!seen_.insert(DuplicateKey(context)).second) return nullptr;
  contexts_.emplace_back();
  contexts_.back().CopyFrom(&context);
  return &contexts_.back();
}

CCertContext* CCertStoreObject::FindContext(const CCertContext& context) {
  for (CCertContext& entry : contexts_) {
    if (entry.issuerDN() == context.issuerDN() && entry.serialNumber() == context.serialNumber()) return &entry;
  }
  return nullptr;
}

void CCertStoreObject::SetDNFilter(const char* text) {
  if (!text) return;
  // New tokens are appended to any already set; each is lowercased like the texts Passes searches.
  for (std::string& token : certpick::SplitFilterTokens(text)) dnFilter_.push_back(certpick::LowerMb(token));
}

void CCertStoreObject::SetPolicyFilter(const char* text) {
  if (!text) return;
  for (std::string& token : certpick::SplitFilterTokens(text)) policyFilter_.insert(std::move(token));
}

bool CCertStoreObject::Passes(const CCertContext& context) const {
  // A policy filter requires an exact OID match; with a DN filter, one token found in the subject
  // or the issuer is enough.
  if (!policyFilter_.empty() && policyFilter_.count(std::string(context.policyOid())) == 0) return false;
  if (dnFilter_.empty()) return true;
  const std::string subject = certpick::LowerMb(context.subjectDN());
  const std::string issuer = certpick::LowerMb(context.issuerDN());
  for (const std::string& token : dnFilter_) {
    if (certpick::FindMb(subject, token) != std::string::npos) return true;
    if (certpick::FindMb(issuer, token) != std::string::npos) return true;
  }
  return false;
}

CCertStoreObject::Position CCertStoreObject::GetHeadPosition() {
  return Position(contexts_.begin(), !contexts_.empty());
}

CCertStoreObject::Position CCertStoreObject::FindNextMatch(Position position) {
  if (!position) return Position();
  for (auto it = position.it_; it != contexts_.end(); ++it) {
    if (Passes(*it)) return Position(it, true);
  }
  return Position();
}

CCertContext* CCertStoreObject::GetNext(Position& position) {
  while (position) {
    auto it = position.it_;
    ++position.it_;
    // The position turns invalid once it passes the end, which ends the loop.
    position.valid_ = position.it_ != contexts_.end();
    // Only a passing entry is copied: a copy of a file context reads its key
    // file.
    if (!Passes(*it)) continue;
    current_.Clear();
    current_.CopyFrom(&*it);
    // Moving on to the next passing entry leaves the position invalid when none follows, so a
    // caller can stop on it.
    if (position) position = FindNextMatch(position);
    // The pointer is the shared current_, overwritten by the next GetNext or ClearContexts.
    return &current_;
  }
  // With no passing entry left the caller gets the emptied current_, never null.
  position = Position();
  current_.Clear();
  return &current_;
}

void CCertStoreObject::RemoveContext(CCertContext* entry) {
  for (auto it = contexts_.begin(); it != contexts_.end(); ++it) {
    if (&*it != entry) continue;
    // Dropping its key lets the same certificate be added again.
    seen_.erase(DuplicateKey(*it));
    contexts_.erase(it);
    return;
  }
}
