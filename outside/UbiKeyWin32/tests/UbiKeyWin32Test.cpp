// The phone library stand-in: transfers both ways through its dialog.
#include "UbiKeyWin32.h"

#include "Cp949.h"
#include "Dialog.h"
#include "TestSupport.h"
#include "WinPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::Bytes;

struct Phone {
  std::string root = testing_support::ScratchDir("phone");
  winpath::ScopedMachine machine{[this] {
    winpath::Machine m;
    m.root = root;
    return m;
  }()};
  std::string Folder() const { return root + "/phone"; }
  std::vector<dialog::DialogRequest> shown;
  int answer = dialog::kIdOk;
  dialog::ScopedDialogHandler handler{[this](const dialog::DialogRequest& r) {
    shown.push_back(r);
    return answer;
  }};
};

Bytes Cert() {
  Bytes b(1500);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

TEST(UbiKeyWin32, HandsOverWhatThePhoneHolds) {
  Phone phone;
  std::filesystem::create_directories(phone.Folder());
  const Bytes cert = Cert(), key = {1, 2, 3, 4, 5};
  testing_support::WriteFile(phone.Folder() + "/cert.der", cert.data(), cert.size());
  testing_support::WriteFile(phone.Folder() + "/key.der", key.data(), key.size());

  ASSERT_EQ(Tranx2PC(nullptr, nullptr, "svc", "site"), 0);
  ASSERT_EQ(phone.shown.size(), 1u);
  ASSERT_EQ(phone.shown[0].lines.size(), 3u);
  EXPECT_EQ(phone.shown[0].lines[1], cp949::FromUtf8("서비스: svc"));
  EXPECT_EQ(phone.shown[0].lines[2], cp949::FromUtf8("사이트: site"));
  ASSERT_EQ(GetCertSize(), static_cast<int>(cert.size()));
  ASSERT_EQ(GetKeySize(), static_cast<int>(key.size()));
  Bytes got(cert.size());
  EXPECT_EQ(GetCert(got.data(), static_cast<int>(got.size()) - 1), UBIKEY_ERR_ARGUMENT) << "never in part";
  ASSERT_EQ(GetCert(got.data(), static_cast<int>(got.size())), 0);
  EXPECT_EQ(got, cert);
  Bytes got_key(key.size());
  ASSERT_EQ(GetKey(got_key.data(), static_cast<int>(got_key.size())), 0);
  EXPECT_EQ(got_key, key);

  // A phone without its key hands over the certificate alone.
  std::filesystem::remove(phone.Folder() + "/key.der");
  ASSERT_EQ(Tranx2PC(nullptr, nullptr, "svc", ""), 0);
  EXPECT_EQ(GetKeySize(), 0);
  EXPECT_EQ(GetCertSize(), static_cast<int>(cert.size()));

  // A key that is there but cannot be read (a folder, a file past any key's
  // size) fails the transfer: the certificate alone would pass for a phone
  // without a key.
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "folder" : "too large");
    if (folder)
      std::filesystem::create_directories(phone.Folder() + "/key.der");
    else
      testing_support::WriteFile(phone.Folder() + "/key.der", std::string(64 * 1024 + 1, 'k'));
    EXPECT_EQ(Tranx2PC(nullptr, nullptr, "svc", "site"), UBIKEY_ERR_IO);
    EXPECT_EQ(GetCertSize(), 0);
    EXPECT_EQ(GetKeySize(), 0);
    std::filesystem::remove_all(phone.Folder() + "/key.der");
  }

  struct Case {
    const char* name;
    int answer;
    bool with_cert;
    int expected;
  } cases[] = {
      {"cancelled", dialog::kIdCancel, true, UBIKEY_ERR_CANCELLED},
      {"nothing on the phone", dialog::kIdOk, false, UBIKEY_ERR_NOTHING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    phone.answer = c.answer;
    if (!c.with_cert) std::filesystem::remove(phone.Folder() + "/cert.der");
    EXPECT_EQ(Tranx2PC(nullptr, nullptr, "svc", "site"), c.expected);
    EXPECT_EQ(GetLastErrCode(), c.expected);
    EXPECT_EQ(GetCertSize(), 0) << "nothing of an earlier transfer is left";
  }
}

TEST(UbiKeyWin32, SendsToThePhone) {
  Phone phone;
  const Bytes cert = Cert(), key = {9, 8, 7};
  EXPECT_EQ(Tranx2Phone(nullptr, nullptr, "svc", "site", 1), UBIKEY_ERR_ARGUMENT) << "nothing to send";
  ASSERT_EQ(SetCert(cert.data(), static_cast<int>(cert.size())), 0);
  ASSERT_EQ(SetKey(key.data(), static_cast<int>(key.size())), 0);
  EXPECT_EQ(Tranx2Phone(nullptr, nullptr, "svc", "site", 0), UBIKEY_ERR_ARGUMENT);
  ASSERT_EQ(Tranx2Phone(nullptr, nullptr, "svc", "site", 1), 0);
  EXPECT_EQ(testing_support::ReadFile(phone.Folder() + "/cert.der"), cert);
  EXPECT_EQ(testing_support::ReadFile(phone.Folder() + "/key.der"), key);
  struct stat st {};
  ASSERT_EQ(stat((phone.Folder() + "/key.der").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A transfer that cannot write the key leaves the phone's pair as it was:
// never a new certificate beside an old key, nor the old certificate lost.
TEST(UbiKeyWin32, AFailedTransferKeepsThePhonesPair) {
  Phone phone;
  const Bytes old_cert = {1, 2, 3}, cert = Cert(), key = {9, 8, 7};
  ASSERT_EQ(SetCert(cert.data(), static_cast<int>(cert.size())), 0);
  ASSERT_EQ(SetKey(key.data(), static_cast<int>(key.size())), 0);
  std::filesystem::create_directories(phone.Folder() + "/key.der");   // no file can take its place
  testing_support::WriteFile(phone.Folder() + "/cert.der", old_cert.data(), old_cert.size());
  EXPECT_EQ(Tranx2Phone(nullptr, nullptr, "svc", "site", 1), UBIKEY_ERR_IO);
  EXPECT_EQ(testing_support::ReadFile(phone.Folder() + "/cert.der"), old_cert);
  // A phone that had no certificate has none afterwards either.
  std::filesystem::remove(phone.Folder() + "/cert.der");
  EXPECT_EQ(Tranx2Phone(nullptr, nullptr, "svc", "site", 1), UBIKEY_ERR_IO);
  EXPECT_FALSE(std::filesystem::exists(phone.Folder() + "/cert.der"));
}

}  // namespace
