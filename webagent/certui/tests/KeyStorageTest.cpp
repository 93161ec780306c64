/*
 * Exercises the shared bookkeeping of CKeyStorage through a small subclass that lists two fixed
 * subjects and refuses every key operation. The tests call LoadCertList, Open, SetOption and Reset
 * on it, then read the base's fields back through its accessors. They check how entries are
 * appended and indexed, how options are cut to their fields or refused, and that Reset ends the
 * session by calling the overridden ClearList.
 */
#include "CKeyStorage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A medium that lists a fixed set of subjects and shows what the base keeps.
class ListingMedium : public CKeyStorage {
 public:
  int Open(CCryptoProvider*, int flags, void* value, const char* path) override {
    // Passing true marks the call as coming from Open. With it, a kOptionPin without a value
    // empties the held PIN instead of failing, as the last test shows.
    if (TakeOptions(flags, value, path, true) != 0) return -1;
    opened = 1;
    return 0;
  }
  int Close() override {
    Reset();
    return 0;
  }
  int SetOption(int flags, void* value) override { return TakeOptions(flags, value, nullptr, false); }
  int LoadCertList() override {
    for (const char* dn : {"cn=one", "cn=two"}) {
      CCertItem entry;
      CopyField(entry.subjectDN, dn);
      // The storage type is longer than its field, so the first test expects it cut to its first
      // 31 characters.
      AddEntry(entry, "USB_TOKEN_WITH_A_NAME_LONGER_THAN_31");
    }
    // GetCount includes entries from earlier calls, so two listings in a row return 2, then 4.
    return GetCount();
  }
  int ReadCertKeyText(int, CertKeyText*) override { return -1; }
  int DeleteCertKey(int) override { return -1; }
  int ChangeKeyPassword(int, const char*, const char*) override { return -1; }
  int SaveCertKey(const CertKeyBlob*) override { return -1; }
  int ReadCertKey(int, CertKeyBlob*) override { return -1; }
  int IsMediumPresent() override { return 1; }
  int GetMediumErrorText(const char**) override { return 0; }
  void ClearList() override {
    // Counting here lets the second test see that Reset reaches ClearList through the virtual
    // call.
    ++sessions_ended;
    CKeyStorage::ClearList();
  }

  int sessions_ended = 0;
  const char* option() const { return optionText; }
  const char* second() const { return secondText; }
  const char* filter() const { return filterText; }
  const SecretText& held_pin() const { return pin; }
  int mask() const { return caMask; }
  int usb() const { return usbDriveCheck; }
  int is_open() const { return opened; }
  const char* folder() const { return moduleFolder; }
};

}  // namespace

TEST(CKeyStorage, ListsAppendAndIndexesOutsideNameNoEntry) {
  ListingMedium m;
  EXPECT_EQ(m.LoadCertList(), 2);
  EXPECT_EQ(m.LoadCertList(), 4);  // a second listing appends
  ASSERT_NE(m.GetItem(3), nullptr);
  EXPECT_STREQ(m.GetItem(3)->subjectDN, "cn=two");
  EXPECT_STREQ(m.GetItem(0)->storageType, "USB_TOKEN_WITH_A_NAME_LONGER_TH");
  // Index 4 is one past the last of the four entries; indexes out of range, negative ones
  // included, give null.
  EXPECT_EQ(m.GetItem(4), nullptr);
  EXPECT_EQ(m.GetItem(-1), nullptr);
  EXPECT_EQ(m.SavePeerCert(nullptr), -1);
}

TEST(CKeyStorage, ResetEndsTheSessionThroughTheMedium) {
  ListingMedium m;
  ASSERT_EQ(m.Open(nullptr, kOptionText, nullptr, "C:\\NPKI"), 0);
  ASSERT_EQ(m.SetOption(kOptionSecondText, const_cast<char*>("second")), 0);
  m.LoadCertList();
  m.Reset();
  EXPECT_EQ(m.sessions_ended, 1);
  EXPECT_EQ(m.GetCount(), 0);
  EXPECT_STREQ(m.option(), "");
  EXPECT_STREQ(m.second(), "");
  EXPECT_EQ(m.is_open(), 0);
  EXPECT_EQ(m.GetItem(0), nullptr);
}

TEST(CKeyStorage, TakesOptionsWithinTheirFields) {
  ListingMedium m;
  const std::string long_text(3000, 'f');
  int mask = 0x60;
  // The 3000 characters overflow both fields: the filter keeps 2047 of them and the option text
  // keeps 255.
  ASSERT_EQ(m.SetOption(kOptionFilter, const_cast<char*>(long_text.c_str())), 0);
  EXPECT_EQ(std::string(m.filter()), long_text.substr(0, 2047));
  ASSERT_EQ(m.SetOption(kOptionText, const_cast<char*>(long_text.c_str())), 0);
  EXPECT_EQ(std::string(m.option()).size(), 255u);
  // The kOptionUsbCheck value is read as the CA mask, and the flag itself sets usbDriveCheck to 1.
  ASSERT_EQ(m.Open(nullptr, kOptionUsbCheck, &mask, nullptr), 0);
  EXPECT_EQ(m.mask(), 0x60);
  EXPECT_EQ(m.usb(), 1);
  // A flag that needs a value fails without one.
  for (int flag : {kOptionText, kOptionCaMask, kOptionPin, kOptionSecondText, kOptionFilter, kOptionUsbCheck}) {
    SCOPED_TRACE(flag);
    EXPECT_EQ(m.SetOption(flag, nullptr), -1);
  }
  // The control's folder, without a trailing separator.
  EXPECT_NE(std::string(m.folder()), "");
  EXPECT_NE(std::string(m.folder()).back(), '/');
}

TEST(CKeyStorage, APinLongerThanATokenTakesIsRefusedNotCut) {
  ListingMedium m;
  const std::string pin31(31, '7'), pin32(32, '7');
  ASSERT_EQ(m.SetOption(kOptionPin, const_cast<char*>(pin31.c_str())), 0);
  EXPECT_EQ(m.held_pin().view(), pin31);
  EXPECT_EQ(m.SetOption(kOptionPin, const_cast<char*>(pin32.c_str())), -1);
  EXPECT_EQ(m.held_pin().view(), pin31);
  // Open refuses the 32-character PIN the same way, so the 31-character one stays held.
  EXPECT_EQ(m.Open(nullptr, kOptionPin, const_cast<char*>(pin32.c_str()), nullptr), -1);
  EXPECT_EQ(m.held_pin().view(), pin31);
  // Open without a PIN forgets the one held.
  ASSERT_EQ(m.Open(nullptr, kOptionPin, nullptr, nullptr), 0);
  EXPECT_TRUE(m.held_pin().empty());
}
