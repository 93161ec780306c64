/*
 * Checks two core wrappers against the real crypto core on a scratch machine: looking up error
 * texts by code or by last error, and re-encrypting a certificate's private key under a new
 * password, verified with openssl.
 */
#include "CoreWrappers.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "CByteBlob.h"
#include "CCertContext.h"
#include "CertpickTestSupport.h"
#include "FileBlob.h"

namespace {

namespace fs = std::filesystem;

TEST(CoreWrappers, ErrorTexts) {
  certpick_test::TestMachine m("error_text");
  certpick_test::CoreService core;
  CCertContext context(core.get());
  ASSERT_EQ(context.LoadFromFile(certpick_test::CertificateFiles().at("hong").c_str()), 1);
  ASSERT_EQ(context.CheckPassword("wrong"), QX_ERR_WRONG_PASSWORD);
  // Code -1 asks for the text of the core's last error, here the failed password check, so it must
  // equal the text for QX_ERR_WRONG_PASSWORD.
  const std::string last = certpick::GetCoreErrorText(-1, core.get());
  EXPECT_FALSE(last.empty());
  EXPECT_EQ(last, certpick::GetCoreErrorText(QX_ERR_WRONG_PASSWORD, core.get()));
  EXPECT_NE(last, certpick::GetCoreErrorText(QX_ERR_CERT_EXPIRED, core.get()));
  // A code the core does not know, and a null service, both give an empty text rather than an
  // error.
  EXPECT_EQ(certpick::GetCoreErrorText(0x12345, core.get()), "");
  EXPECT_EQ(certpick::GetCoreErrorText(-1, nullptr), "");
}

TEST(CoreWrappers, ReencryptingAKeyUnderANewPassword) {
  certpick_test::TestMachine m("reencrypt");
  certpick_test::CoreService core;
  const std::string cert_file = certpick_test::CertificateFiles().at("hong");
  CCertContext context(core.get());
  ASSERT_EQ(context.LoadFromFile(cert_file.c_str()), 1);
  CByteBlob key;
  ASSERT_EQ(context.GetPrivateKey(&key), 1);

  CByteBlob fresh;
  ASSERT_EQ(certpick::ReencryptPrivateKey(core.get(), certpick_test::Password().c_str(), "new pass 2", &key, &fresh), 0);
  // coreOwned 1 marks the new key's bytes as allocated by the core.
  EXPECT_EQ(fresh.coreOwned, 1);
  ASSERT_FALSE(fresh.empty());
  // openssl opens the new key file with the new password, and its public
  // key is the certificate's.
  const std::string out = m.root + "/new.key";
  testing_support::WriteFile(out, fresh.data, static_cast<size_t>(fresh.length));
  // The script opens the written key with the new password and prints its public key, compared
  // with the public key openssl reads from the certificate.
  const auto opened = testing_support::RunCommand(
      "bash " + testing_support::ShellQuote(testing_support::SourceDir() + "/outside/pkicommon/tests/open_seed_key.sh") +
      " " + testing_support::ShellQuote(out) + " 'new pass 2'");
  ASSERT_EQ(opened.exit_code, 0);
  const auto expected = testing_support::RunCommand(
      "openssl x509 -inform DER -noout -pubkey -in " + testing_support::ShellQuote(certpick_test::Fixture("plain/hong.der")));
  EXPECT_EQ(opened.output, expected.output);

  // A wrong old password leaves the output alone and gives the core's code.
  CByteBlob untouched;
  // The output is filled with "ok" first, so the check after a failed call can show it was left as
  // it was.
  ASSERT_EQ(untouched.Assign(2, "ok"), 1);
  EXPECT_EQ(certpick::ReencryptPrivateKey(core.get(), "wrong", "x", &key, &untouched), QX_ERR_WRONG_PASSWORD);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(untouched.data), untouched.length), "ok");
  // A null input key or a null output is refused with kBadArgument.
  EXPECT_EQ(certpick::ReencryptPrivateKey(core.get(), "a", "b", nullptr, &untouched), certpick::kBadArgument);
  EXPECT_EQ(certpick::ReencryptPrivateKey(core.get(), "a", "b", &key, nullptr), certpick::kBadArgument);
}

}  // namespace
