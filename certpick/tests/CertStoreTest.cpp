// The store base over the generated certificate folders: duplicate
// suppression, the DN and policy filters and the filtered iteration.
#include "CCertStore.h"
#include "CCertStoreObject.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CertpickTestSupport.h"
#include "Cp949.h"

namespace {

using certpick_test::CoreService;
using certpick_test::IdOf;
using certpick_test::Rows;
using certpick_test::TestMachine;

// A store of the fixture's certificate files, taken in the fixture's order
// as a disk store would find them: each file that loads and has its key.
class FileListStore : public CCertStoreObject {
 public:
  std::vector<std::string> files;
  int set_param_kind = -1;
  const void* set_param_value = nullptr;

  int Enumerate(int) override {
    ClearContexts();
    for (const std::string& f : files) {
      CCertContext c(cryptoSvc());
      if (c.LoadFromFile(f.c_str()) && c.HasPrivateKey()) AddContext(c);
    }
    return 0;
  }
  int IsAvailable() override { return 1; }
  int SetParam(int kind, const void* value) override {
    set_param_kind = kind;
    set_param_value = value;
    return 0;
  }
};

std::vector<std::string> FixtureOrder() {
  std::vector<std::string> files;
  const auto all = certpick_test::CertificateFiles();
  for (const char* id : {"hong", "hong_copy", "corp", "future", "kica", "cross", "nca", "trade", "quoted", "kisa",
                         "other", "nokey", "emptykey", "gov"})
    files.push_back(all.at(id));
  return files;
}

class CertStore : public ::testing::Test {
 protected:
  TestMachine machine_{"store"};
  CoreService core_;
  FileListStore store_;
  void SetUp() override {
    store_.files = FixtureOrder();
    ASSERT_EQ(store_.Init(core_.get(), ca_mask::kAllFolders, nullptr), 0);
    ASSERT_EQ(store_.Enumerate(-1), 0);
  }
};

TEST_F(CertStore, FiltersChooseTheRows) {
  using Rows_ = std::vector<std::string>;
  const Rows_ all = {"hong", "corp", "future", "kica", "cross", "nca", "trade", "quoted", "kisa", "other", "gov"};
  struct Case {
    const char* name;
    std::string dn;
    std::string policy;
    Rows_ rows;
  };
  const Case cases[] = {
      {"no filters: every certificate with a key, each once, in list order", "", "", all},
      {"separators only", "$|$$||", "|$", all},
      {"tokens match subject or issuer in any letter case", "ACME|park", "", {"corp", "cross"}},
      {"a token found in the issuer", "signgate TEST ca", "", {"kica"}},
      {"a token is a plain piece of the DN text", "o=yessign", "", {"hong", "corp", "quoted"}},
      {"a Korean token", cp949::FromUtf8("홍길동"), "", {"hong"}},
      {"nothing matches", "nobody", "", {}},
      {"one policy", "", "1.2.410.200005.1.1.1", {"hong"}},
      {"two policies", "", "1.2.410.200004.5.2.1.2|1.2.410.200005.1.1.1", {"hong", "kica"}},
      {"a policy that differs by a trailing dot", "", "1.2.410.200005.1.1.1.", {}},
      {"policies are compared exactly", "", "1.2.410.200005.1.1", {}},
      {"both filters", "acme", "1.2.410.200005.1.1.1$1.2.410.200005.1.1.5", {"corp"}},
      {"both filters, no row passes both", "park", "1.2.410.200005.1.1.1", {}},
      {"government certificates", "government of korea", "", {"gov"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_.Reset();
    ASSERT_EQ(store_.Init(core_.get(), ca_mask::kAllFolders, nullptr), 0);
    ASSERT_EQ(store_.Enumerate(-1), 0);
    store_.SetDNFilter(c.dn.c_str());
    store_.SetPolicyFilter(c.policy.c_str());
    EXPECT_EQ(Rows(store_), c.rows);
  }
}

TEST_F(CertStore, TheFirstCopyFoundIsListed) {
  ASSERT_EQ(store_.contexts().size(), 11u);
  const CCertContext& hong = store_.contexts().front();
  EXPECT_EQ(std::string(hong.GetDefaultCertPath()), certpick_test::CertificateFiles().at("hong"));
  // Another copy of a listed certificate is refused; FindContext finds the
  // listed one.
  CCertContext copy(core_.get());
  ASSERT_EQ(copy.LoadFromFile(certpick_test::CertificateFiles().at("hong_copy").c_str()), 1);
  EXPECT_EQ(store_.AddContext(copy), nullptr);
  EXPECT_EQ(store_.FindContext(copy), &store_.contexts().front());
  // Equal serial numbers of different issuers are different certificates.
  CCertContext future(core_.get());
  ASSERT_EQ(future.LoadFromFile(certpick_test::CertificateFiles().at("future").c_str()), 1);
  EXPECT_EQ(future.serialNumber(), hong.serialNumber());
  EXPECT_NE(store_.FindContext(future), store_.FindContext(copy));
}

TEST_F(CertStore, IterationEndsWithANullPosition) {
  // Every call but the last leaves a position; the last returns a
  // certificate and ends the iteration.
  store_.SetDNFilter("acme|park");
  CCertStoreObject::Position pos = store_.GetHeadPosition();
  ASSERT_TRUE(pos);
  const CCertContext* first = store_.GetNext(pos);
  ASSERT_TRUE(first->hasCertBytes());
  EXPECT_EQ(IdOf(*first), "corp");
  EXPECT_TRUE(pos);
  const CCertContext* second = store_.GetNext(pos);
  ASSERT_TRUE(second->hasCertBytes());
  EXPECT_EQ(IdOf(*second), "cross");
  EXPECT_FALSE(pos);
  // The current context is a copy: its key is read from its file.
  CByteBlob key;
  EXPECT_EQ(second->GetPrivateKey(&key), 1);

  // With no passing entry the first call returns an empty context and ends.
  store_.SetDNFilter("nobody");   // tokens add up: acme|park|nobody
  store_.Reset();
  store_.Init(core_.get(), ca_mask::kAllFolders, nullptr);
  store_.Enumerate(-1);
  store_.SetPolicyFilter("9.9.9");
  pos = store_.GetHeadPosition();
  const CCertContext* none = store_.GetNext(pos);
  EXPECT_FALSE(none->hasCertBytes());
  EXPECT_FALSE(pos);

  // An empty list has no head.
  FileListStore empty;
  EXPECT_FALSE(empty.GetHeadPosition());
}

TEST_F(CertStore, ResetReturnsTheStoreToItsFirstState) {
  ASSERT_EQ(store_.Init(core_.get(), ca_mask::kYessign, nullptr), 0);
  EXPECT_EQ(store_.caMask(), ca_mask::kYessign);
  store_.SetDNFilter("acme");
  store_.SetPolicyFilter("1.2.3");
  store_.Reset();
  EXPECT_EQ(store_.caMask(), 4095u);
  EXPECT_TRUE(store_.contexts().empty());
  EXPECT_FALSE(store_.current().hasCertBytes());
  // Filters are gone too: a new enumeration lists everything.
  ASSERT_EQ(store_.Init(core_.get(), ca_mask::kAllFolders, nullptr), 0);
  ASSERT_EQ(store_.Enumerate(-1), 0);
  EXPECT_EQ(Rows(store_).size(), 11u);
  // Init without a service changes nothing.
  EXPECT_EQ(store_.Init(nullptr, 0x10, nullptr), -1);
  EXPECT_EQ(store_.caMask(), 4095u);
  EXPECT_EQ(store_.cryptoSvc(), core_.get());
}

TEST_F(CertStore, TheBaseOperationsRefuse) {
  CCertKeySet set;
  EXPECT_EQ(store_.Logout(), -1);
  EXPECT_EQ(store_.ImportCertFiles(1, nullptr, nullptr), -1);
  EXPECT_EQ(store_.DeleteCert(nullptr, nullptr), -1);
  EXPECT_EQ(store_.ChangeKeyPassword(nullptr, "a", "b", nullptr), -1);
  EXPECT_EQ(store_.SaveCertAndKey(set, nullptr, nullptr), -1);
  EXPECT_EQ(store_.ReadCertAndKey(nullptr, &set, nullptr), -1);
  EXPECT_EQ(store_.GetSlotCount(), 0);
  EXPECT_EQ(store_.GetSlotInfo(0, nullptr), -1);
  // An entry taken out of the list can be listed again.
  CCertContext* kica = nullptr;
  for (const CCertContext& c : store_.contexts())
    if (IdOf(c) == "kica") kica = const_cast<CCertContext*>(&c);
  ASSERT_NE(kica, nullptr);
  CCertContext again(*kica);
  store_.RemoveContext(kica);
  EXPECT_EQ(store_.contexts().size(), 10u);
  EXPECT_NE(store_.AddContext(again), nullptr);
}

TEST_F(CertStore, TheHolderCreatesAndKeepsOneStore) {
  int made = 0;
  CCertStore holder([&made](int media_code) -> std::unique_ptr<CCertStoreObject> {
    if (media_code != media::kHardDisk && media_code != media::kSecurityToken) return nullptr;
    ++made;
    auto store = std::make_unique<FileListStore>();
    store->files = FixtureOrder();
    return store;
  });
  EXPECT_EQ(holder.Enumerate(-1), -1);
  EXPECT_EQ(holder.GetSlotInfo(0, nullptr), -1);
  EXPECT_EQ(holder.Open(4, core_.get(), 0xFFF, nullptr), -1);
  EXPECT_EQ(holder.store(), nullptr);
  ASSERT_EQ(holder.Open(media::kHardDisk, core_.get(), 0xFFF, nullptr), 0);
  CCertStoreObject* first = holder.store();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(holder.Enumerate(-1), 0);
  EXPECT_EQ(first->contexts().size(), 11u);
  // A second Open keeps the store and initialises it again.
  EXPECT_EQ(holder.Open(media::kHardDisk, core_.get(), ca_mask::kKICA, nullptr), 0);
  EXPECT_EQ(holder.store(), first);
  EXPECT_EQ(first->caMask(), ca_mask::kKICA);
  EXPECT_EQ(holder.Open(media::kHardDisk, nullptr, 0xFFF, nullptr), -1);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(holder.OpenToken("record"), -1) << "a store is held already";
  holder.Close();
  EXPECT_EQ(holder.store(), nullptr);
  holder.Close();

  // A token store takes its driver record through SetParam kind 0.
  const char record[] = "driver record";
  ASSERT_EQ(holder.OpenToken(record), 0);
  auto* token = static_cast<FileListStore*>(holder.store());
  EXPECT_EQ(token->set_param_kind, 0);
  EXPECT_EQ(token->set_param_value, record);
  EXPECT_EQ(made, 2);

  // The picker's own holder makes no store for a code it does not know.
  CCertStore plain;
  EXPECT_EQ(plain.Open(4, core_.get(), 0xFFF, nullptr), -1);
  EXPECT_EQ(plain.Open(0, core_.get(), 0xFFF, nullptr), -1);
  EXPECT_EQ(plain.store(), nullptr);
}

}  // namespace
