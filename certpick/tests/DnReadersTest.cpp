/*
 * Tests the DN readers against hand-written DNs, the multibyte-aware lowering, search and token
 * split they rely on, and the names read from fixture certificates against what openssl prints.
 * The table shows each reader's order of tags: display name tries cn, then ou, then o;
 * common-or-org tries cn, then o; organization reads o only. Tags are matched only at the start of
 * an attribute.
 */
#include "DnReaders.h"

#include <string>

#include <gtest/gtest.h>

#include "CByteBlob.h"
#include "CCertContext.h"
#include "CertpickTestSupport.h"
#include "Cp949.h"
#include "internal/MbText.h"

namespace {

TEST(DnReaders, ValuesOfTheFirstAttributeFound) {
  // A null expected value means the reader must return -1 and leave its output untouched.
  struct Case {
    const char* name;
    std::string dn;
    const char* display;   // GetDNDisplayName, null for -1
    const char* common;    // GetDNCommonOrOrg
    const char* org;       // GetDNOrganization
  };
  // In "ou=xo=evil,o=good" the display name is the ou value and the organization is "good",
  // because "o=" inside a value is not a tag. "o=first,cn=second" shows that the cn tag is tried
  // before o wherever it lies in the DN.
  const Case cases[] = {
      {"the usual order", "cn=User01,ou=personal,o=yessign,c=kr", "User01", "User01", "yessign"},
      {"attribute names in capitals, values keep their case", "CN=Hong,OU=Unit,O=SignKorea,C=KR", "Hong", "Hong",
       "SignKorea"},
      {"a quoted value keeps its comma", "cn=\"Kim, o=yessign\",ou=personal,o=CrossCert,c=KR", "Kim, o=yessign",
       "Kim, o=yessign", "CrossCert"},
      {"no cn", "ou=Unit,o=Org,c=KR", "Unit", "Org", "Org"},
      {"only o", "o=Org", "Org", "Org", "Org"},
      {"none of them", "c=KR,l=Seoul", nullptr, nullptr, nullptr},
      {"empty", "", nullptr, nullptr, nullptr},
      {"an attribute whose name ends in o", "c=KR,co=Korea,o=Org", "Org", "Org", "Org"},
      {"o= inside another value", "ou=xo=evil,o=good", "xo=evil", "good", "good"},
      {"cn= inside another value", "ou=acn=evil,o=good", "acn=evil", "good", "good"},
      {"blanks after the separator", "cn=a, ou=b,  o=c", "a", "a", "c"},
      {"the order of the tags wins, not the position", "o=first,cn=second", "second", "second", "first"},
      {"an empty value", "cn=,o=x", "", "", "x"},
      {"an unterminated quote", "cn=\"abc", "abc", "abc", nullptr},
      {"a quote inside a value is plain text", "ou=a\"b,o=c,cn=d", "d", "d", "c"},
      {"Korean value", cp949::FromUtf8("cn=홍길동()0001,ou=personal4IB,o=yessign,c=kr"),
       "\xC8\xAB\xB1\xE6\xB5\xBF()0001", "\xC8\xAB\xB1\xE6\xB5\xBF()0001", "yessign"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three readers share one signature, so one loop checks each against its own column of the
    // case.
    const struct {
      int (*read)(std::string_view, std::string*);
      const char* expected;
    } readers[] = {{certpick::GetDNDisplayName, c.display},
                   {certpick::GetDNCommonOrOrg, c.common},
                   {certpick::GetDNOrganization, c.org}};
    for (const auto& r : readers) {
      // out is seeded with a marker so that a failing read can be shown to leave it alone.
      std::string out = "unchanged";
      const int rc = r.read(c.dn, &out);
      if (r.expected) {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(out, r.expected);
      } else {
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(out, "unchanged");
      }
    }
  }
}

TEST(DnReaders, DoubleByteCharactersAreNeverSplit) {
  // "갂" is 81 41 and "갵" 81 61: lowering the trail byte would make one the
  // other. "갷" is 81 63, whose trail byte reads as "c".
  const std::string upper_trail = "\x81\x41", lower_trail = "\x81\x61", c_trail = "\x81\x63";
  EXPECT_EQ(certpick::LowerMb("AB" + upper_trail + "C"), "ab" + upper_trail + "c");
  // The "c" here is the trail byte of a double-byte character, so no "cn=" is found. In the next
  // line a real "cn=" follows it and is found at offset 3: one byte for "x" and two for the
  // character.
  EXPECT_EQ(certpick::FindMb("x" + c_trail + "n=", "cn="), std::string::npos);
  EXPECT_EQ(certpick::FindMb("x" + c_trail + "cn=", "cn="), 3u);
  // Lowering skips trail bytes, so the upper-trail character never equals the lower-trail one.
  EXPECT_EQ(certpick::FindMb(upper_trail, lower_trail), std::string::npos);
  // A DN whose organisation ends in a trail byte that reads as "c": the
  // value after it is not a "cn=" attribute.
  std::string out;
  // With no genuine cn, the display name falls back to the ou value, which is kept whole.
  ASSERT_EQ(certpick::GetDNDisplayName("ou=" + c_trail + "n=x,o=y", &out), 0);
  EXPECT_EQ(out, c_trail + "n=x");
  // Pieces are split on "$" and "|" and empty pieces are dropped, going by these two checks; the
  // trail byte 41 stays inside its character.
  const std::vector<std::string> tokens = certpick::SplitFilterTokens("$a|" + upper_trail + "$$|b");
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", upper_trail, "b"}));
  EXPECT_TRUE(certpick::SplitFilterTokens("$|$$||").empty());
}

TEST(DnReaders, TheCoresNamesReadAsOpensslReadsTheCertificates) {
  certpick_test::TestMachine m("dn_oracle");
  certpick_test::CoreService core;
  for (const char* id : {"hong", "corp", "future", "kica", "cross", "quoted", "kisa", "other", "gov"}) {
    SCOPED_TRACE(id);
    const testing_support::Bytes der = testing_support::ReadFile(certpick_test::Fixture(std::string("plain/") + id + ".der"));
    CByteBlob bytes;
    ASSERT_EQ(bytes.Assign(static_cast<int32_t>(der.size()), der.data()), 1);
    CCertContext context(core.get());
    ASSERT_EQ(context.SetCertificate(&bytes, 1), 1);
    // openssl prints the subject, then the issuer, one attribute a line:
    // "    commonName=...".
    const auto r = testing_support::RunCommand(
        "openssl x509 -inform DER -noout -subject -issuer -nameopt sep_multiline,lname,utf8,-esc_msb,-esc_2253 -in " +
        testing_support::ShellQuote(certpick_test::Fixture(std::string("plain/") + id + ".der")));
    // With sep_multiline each attribute is printed on its own line under its long name, in UTF-8
    // with no escaping, so values compare as plain text.
    ASSERT_EQ(r.exit_code, 0);
    // The subject is printed before "\nissuer=", so everything before that offset is the subject
    // and everything from it on is the issuer.
    const size_t issuer_at = r.output.find("\nissuer=");
    ASSERT_NE(issuer_at, std::string::npos);
    // Returns the text after "attribute=" up to the line end within the chosen part, or "" when
    // the attribute is absent.
    const auto field = [&](const char* which, const char* attribute) -> std::string {
      const std::string part =
          std::string(which) == "issuer" ? r.output.substr(issuer_at) : r.output.substr(0, issuer_at);
      const std::string key = std::string(attribute) + "=";
      size_t at = part.find(key);
      if (at == std::string::npos) return "";
      at += key.size();
      return part.substr(at, part.find('\n', at) - at);
    };
    std::string out;
    ASSERT_EQ(certpick::GetDNOrganization(context.issuerDN(), &out), 0);
    EXPECT_EQ(out, field("issuer", "organizationName"));
    ASSERT_EQ(certpick::GetDNDisplayName(context.subjectDN(), &out), 0);
    // The common name is passed through cp949::ToUtf8 before comparing with openssl's UTF-8
    // output; the organisation values are compared as read.
    EXPECT_EQ(cp949::ToUtf8(out), field("subject", "commonName"));
    ASSERT_EQ(certpick::GetDNOrganization(context.subjectDN(), &out), 0);
    EXPECT_EQ(out, field("subject", "organizationName"));
  }
}

}  // namespace
