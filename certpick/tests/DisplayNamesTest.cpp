/*
 * Checks that policy and issuer display names are read from policy.conf and issuer.conf in an
 * install folder of the test machine. An unknown or absent policy, and a missing file, fall back
 * to one fixed text. An unknown issuer falls back to the second argument.
 */
#include "DisplayNames.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "CertpickTestSupport.h"
#include "Cp949.h"

namespace {

namespace fs = std::filesystem;

TEST(DisplayNames, PolicyAndIssuerNamesFromTheInstallFolder) {
  certpick_test::TestMachine m("display_names", false);
  // The test machine holds drive C under the folder "c" of its root, so this is the host side of a
  // folder under C:\Program Files.
  const std::string folder = m.root + "/c/Program Files/NVL/Lib/ROVad3";
  fs::create_directories(folder);
  // The policy file uses CRLF line ends and has one entry with blanks around "=" and a quoted
  // value; the issuer file uses LF. Both are written in CP949.
  testing_support::WriteFile(folder + "/policy.conf",
                             cp949::FromUtf8("[CERTPOLICY]\r\n1.2.410.200005.1.1.1=개인 범용\r\n"
                                             "1.2.410.200005.1.1.5 = \"법인 범용\"\r\n"));
  testing_support::WriteFile(folder + "/issuer.conf",
                             cp949::FromUtf8("[ISSUERNAME]\nyessignCA Test=금융결제원\nKICA=한국정보인증\n"));
  struct Case {
    const char* name;
    std::string got;
    std::string expected;
  };
  // A policy OID matches only exactly: a trailing dot or an empty OID gives the fallback text.
  // Issuer keys match without regard to case. An issuer not in the file gives back the second
  // argument unchanged.
  const Case cases[] = {
      {"known policy", certpick::GetPolicyDisplayName("1.2.410.200005.1.1.1"), cp949::FromUtf8("개인 범용")},
      {"quoted value", certpick::GetPolicyDisplayName("1.2.410.200005.1.1.5"), cp949::FromUtf8("법인 범용")},
      {"unknown policy", certpick::GetPolicyDisplayName("1.2.3.4"), cp949::FromUtf8("일반 인증서")},
      {"a policy that differs by a trailing dot", certpick::GetPolicyDisplayName("1.2.410.200005.1.1.1."),
       cp949::FromUtf8("일반 인증서")},
      {"no policy", certpick::GetPolicyDisplayName(""), cp949::FromUtf8("일반 인증서")},
      {"known issuer", certpick::GetIssuerDisplayName("yessignCA Test", "yessign"), cp949::FromUtf8("금융결제원")},
      {"issuer key without regard to case", certpick::GetIssuerDisplayName("kica", "x"),
       cp949::FromUtf8("한국정보인증")},
      {"unknown issuer", certpick::GetIssuerDisplayName("Other CA", "Other CA"), "Other CA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
  // Without the files the defaults stand.
  fs::remove(folder + "/policy.conf");
  // Once both files are removed, even a key that was known gives the defaults: the fallback policy
  // text and the issuer's second argument.
  fs::remove(folder + "/issuer.conf");
  EXPECT_EQ(certpick::GetPolicyDisplayName("1.2.410.200005.1.1.1"), cp949::FromUtf8("일반 인증서"));
  EXPECT_EQ(certpick::GetIssuerDisplayName("yessignCA Test", "yessign"), "yessign");
}

}  // namespace
