// A certificate store: fills a list of certificate contexts from its medium
// and hands them out through a filtered iteration. The media stores (hard
// disk, removable disk, smart card, security token, phone) derive from it.
#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "CCertContext.h"
#include "CCertKeySet.h"
#include "CaMask.h"

class CVXTCryptSvc;
struct DiskFileOps;     // the file operations of the disk stores
struct TokenSlotInfo;   // a token slot as the token store reports it

class CCertStoreObject {
 public:
  using ContextList = std::list<CCertContext>;

  // A place in the list; false once the iteration has ended.
  class Position {
   public:
    Position() = default;
    explicit operator bool() const { return valid_; }

   private:
    friend class CCertStoreObject;
    Position(ContextList::iterator it, bool valid) : it_(it), valid_(valid) {}
    ContextList::iterator it_;
    bool valid_ = false;
  };

  CCertStoreObject() = default;
  // As Reset, then the members go.
  virtual ~CCertStoreObject();
  CCertStoreObject(const CCertStoreObject&) = delete;
  CCertStoreObject& operator=(const CCertStoreObject&) = delete;

  // Fills the list from the medium (-1 on disks; the slot id on a token).
  virtual int Enumerate(int parameter) = 0;
  // Nonzero when the medium is present.
  virtual int IsAvailable() = 0;
  // -1 for a null service; else keeps the service and the CA mask: 0.
  virtual int Init(CVXTCryptSvc* service, uint32_t caMask, const void* mediaParameter);
  // Empties the list, the duplicate keys and both filters, clears the
  // current context and sets the CA mask back to every folder.
  virtual void Reset();
  virtual int SetParam(int kind, const void* value);
  virtual int Logout();
  virtual int ImportCertFiles(int decodeFlag, const CByteBlob* certBytes, const DiskFileOps* fileOps);
  virtual int DeleteCert(CCertContext* entry, const DiskFileOps* fileOps);
  virtual int ChangeKeyPassword(CCertContext* entry, const char* oldPassword, const char* newPassword,
                                const DiskFileOps* fileOps);
  // The disk stores write through `fileOps`; the smart card and the token
  // protect the key with `keyPassword`.
  virtual int SaveCertAndKey(const CCertKeySet& set, const DiskFileOps* fileOps, const char* keyPassword);
  virtual int ReadCertAndKey(const CCertContext* entry, CCertKeySet* out, const char* keyPassword);
  virtual int GetSlotCount();
  virtual int GetSlotInfo(int index, TokenSlotInfo* out);

  // Appends a deep copy of the context unless a certificate of the same
  // issuer DN and serial number is listed already: the new entry, or null.
  CCertContext* AddContext(const CCertContext& context);
  // The first entry with the same issuer DN and serial number, or null.
  CCertContext* FindContext(const CCertContext& context);
  // Filters for GetNext, split at '$' and '|' (empty pieces skipped). DN
  // tokens compare without regard to ASCII letter case, policies exactly.
  void SetDNFilter(const char* text);
  void SetPolicyFilter(const char* text);

  Position GetHeadPosition();
  // The next entry at or after `position` that passes the filters, copied
  // into the current context, whose address comes back; `position` moves to
  // the next passing entry or ends. Without one, the current context comes
  // back empty (no certificate bytes) and `position` ends.
  CCertContext* GetNext(Position& position);
  // The first entry at or after `position` that passes both filters.
  Position FindNextMatch(Position position);

  // Drops an entry from the list (the token store, after deleting it).
  void RemoveContext(CCertContext* entry);

  CVXTCryptSvc* cryptoSvc() const { return cryptoSvc_; }
  uint32_t caMask() const { return caMask_; }
  const ContextList& contexts() const { return contexts_; }
  const CCertContext& current() const { return current_; }

 protected:
  // Empties the list, the duplicate keys and the current context (the start
  // of every enumeration).
  void ClearContexts();

  CVXTCryptSvc* cryptoSvc_ = nullptr;
  uint32_t caMask_ = ca_mask::kAllFolders;

 private:
  bool Passes(const CCertContext& context) const;

  ContextList contexts_;
  std::set<std::string> seen_;
  std::set<std::string> policyFilter_;
  std::vector<std::string> dnFilter_;
  CCertContext current_;
};
