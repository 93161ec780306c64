// The phone store over the phone library stand-in: the tokens of the
// parameter text, what a transfer lists, sending a pair to the phone, and
// a Reset that unloads the library but keeps the list.
#include "CUbiKeyStore.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CCertStore.h"
#include "CertpickTestSupport.h"
#include "Cp949.h"
#include "Dialog.h"

namespace {

namespace fs = std::filesystem;
using certpick_test::CoreService;
using certpick_test::Fixture;
using certpick_test::IdOf;
using certpick_test::TestMachine;
using testing_support::Bytes;

// An empty blob maps to empty Bytes without reading its data pointer.
Bytes BytesOf(const CByteBlob& b) { return b.empty() ? Bytes() : Bytes(b.data, b.data + b.length); }

class PhoneStore : public ::testing::Test {
 protected:
  // The phone folder is where the library reads and writes cert.der and key.der.
  void SetUp() override { fs::create_directories(Phone()); }
  std::string Phone() const { return machine_.root + "/phone"; }
  void Hand(const Bytes& cert, const Bytes& key) {
    testing_support::WriteFile(Phone() + "/cert.der", cert.data(), cert.size());
    // An empty key removes key.der, so a certificate without a key can be presented.
    if (key.empty()) fs::remove(Phone() + "/key.der");
    else testing_support::WriteFile(Phone() + "/key.der", key.data(), key.size());
  }

  TestMachine machine_{"phone"};
  CoreService core_;
  std::vector<dialog::DialogRequest> shown_;
  int answer_ = dialog::kIdOk;
  // handler_ is declared after shown_ and answer_, so both are constructed before the lambda can
  // use them. Every dialog is recorded and answered with answer_.
  dialog::ScopedDialogHandler handler_{[this](const dialog::DialogRequest& r) {
    shown_.push_back(r);
    return answer_;
  }};
  const Bytes hong_ = testing_support::ReadFile(Fixture("plain/hong.der"));
  const Bytes key_ = testing_support::ReadFile(Fixture("keys/user.seed.der"));
};

TEST_F(PhoneStore, TheTokensOfTheParameterText) {
  Hand(hong_, key_);
  struct Case {
    const char* params;
    const char* first;
    const char* second;
  } cases[] = {
      {"svc&site", "svc", "site"},
      {"svc", "svc", ""},
      {"&&svc&&site&more", "svc", "site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    CUbiKeyStore store;
    ASSERT_EQ(store.Init(core_.get(), 0, c.params), 0);
    shown_.clear();
    ASSERT_EQ(store.Enumerate(-1), 0);
    ASSERT_EQ(shown_.size(), 1u);
    ASSERT_EQ(shown_[0].lines.size(), 3u);
    EXPECT_EQ(shown_[0].lines[1], cp949::FromUtf8("서비스: ") + c.first);
    EXPECT_EQ(shown_[0].lines[2], cp949::FromUtf8("사이트: ") + c.second);
  }
  CUbiKeyStore empty;
  ASSERT_EQ(empty.Init(core_.get(), 0, ""), 0);
  shown_.clear();
  // With empty parameters, Init succeeds but Enumerate fails before any dialog is shown. Null
  // parameters or a null core fail Init itself.
  EXPECT_EQ(empty.Enumerate(-1), -1);
  EXPECT_TRUE(shown_.empty()) << "no transfer without parameters";
  EXPECT_EQ(empty.Init(core_.get(), 0, nullptr), -1);
  EXPECT_EQ(empty.Init(nullptr, 0, "a&b"), -1);
}

TEST_F(PhoneStore, WhatATransferLists) {
  struct Case {
    const char* name;
    Bytes cert;
    Bytes key;
    int answer;
    int expected;
    std::vector<std::string> rows;
    size_t entries;
    bool with_key;
  } cases[] = {
      {"a certificate and its key", hong_, key_, dialog::kIdOk, 0, {"hong"}, 1, true},
      {"a certificate without a key", hong_, {}, dialog::kIdOk, 0, {"hong"}, 1, false},
      {"bytes the core cannot read: listed, but not shown", {0x30, 0x00}, key_, dialog::kIdOk, 0, {}, 1, true},
      {"the user cancels", hong_, key_, dialog::kIdCancel, -1, {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hand(c.cert, c.key);
    answer_ = c.answer;
    CCertStore holder;
    ASSERT_EQ(holder.Open(media::kPhone, core_.get(), 0, "svc&site"), 0);
    EXPECT_EQ(holder.Enumerate(-1), c.expected);
    CCertStoreObject& store = *holder.store();
    EXPECT_EQ(certpick_test::Rows(store), c.rows);
    ASSERT_EQ(store.contexts().size(), c.entries);
    // With no entry there is no context to ask for a key.
    if (c.entries == 0) continue;
    CByteBlob key;
    // GetPrivateKey returns 1 when key.der was present and 0 without it.
    EXPECT_EQ(store.contexts().front().GetPrivateKey(&key), c.with_key ? 1 : 0);
    if (c.with_key) {
      EXPECT_EQ(BytesOf(key), c.key);
    }
  }
}

TEST_F(PhoneStore, SendingReadingAndReset) {
  CUbiKeyStore store;
  ASSERT_EQ(store.Init(core_.get(), 0, "svc&site"), 0);
  CCertKeySet set;
  ASSERT_EQ(set.signCert.Assign(static_cast<int32_t>(hong_.size()), hong_.data()), 1);
  ASSERT_EQ(set.signKey.Assign(static_cast<int32_t>(key_.size()), key_.data()), 1);
  const Bytes km = {1, 2, 3};
  ASSERT_EQ(set.kmCert.Assign(3, km.data()), 1);
  // Only signCert and signKey are written to the phone; kmCert is dropped.
  ASSERT_EQ(store.SaveCertAndKey(set, nullptr, nullptr), 0);
  EXPECT_EQ(testing_support::ReadFile(Phone() + "/cert.der"), hong_);
  EXPECT_EQ(testing_support::ReadFile(Phone() + "/key.der"), key_) << "only the signing pair goes";

  ASSERT_EQ(store.Enumerate(-1), 0);
  CCertKeySet out;
  // The first context holds the pair just written, and reading it back gives the same bytes with
  // an empty kmCert.
  ASSERT_EQ(store.ReadCertAndKey(&store.contexts().front(), &out, nullptr), 0);
  EXPECT_EQ(BytesOf(out.signCert), hong_);
  EXPECT_EQ(BytesOf(out.signKey), key_);
  EXPECT_TRUE(out.kmCert.empty());

  // Reset unloads the library; the list stays until the store goes.
  store.SetDNFilter("yessign");
  store.Reset();
  EXPECT_FALSE(store.loaded());
  EXPECT_EQ(store.IsAvailable(), 0);
  EXPECT_EQ(certpick_test::Rows(store), std::vector<std::string>{"hong"});
  EXPECT_EQ(store.Enumerate(-1), -1);
  EXPECT_EQ(store.SaveCertAndKey(set, nullptr, nullptr), -1);
}

}  // namespace
