// Certificate contexts over the real crypto core and the generated
// certificate folders, checked against the openssl command line.
#include "CCertContext.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "CaMask.h"
#include "CertpickPaths.h"
#include "CertpickTestSupport.h"
#include "NetworkTime.h"

namespace {

namespace fs = std::filesystem;
using certpick_test::CoreService;
using certpick_test::TestMachine;
using testing_support::Bytes;

// "key=value" lines and the policies of `openssl x509` for a fixture.
std::map<std::string, std::string> Openssl(const std::string& id) {
  const auto r = testing_support::RunCommand(
      "openssl x509 -inform DER -noout -serial -startdate -enddate -dateopt iso_8601 -ext certificatePolicies -in " +
      testing_support::ShellQuote(certpick_test::Fixture("plain/" + id + ".der")));
  EXPECT_EQ(r.exit_code, 0);
  std::map<std::string, std::string> fields;
  std::istringstream in(r.output);
  // Lines of the form key=value give serial, notBefore and notAfter, with a trailing Z cut from
  // dates so they compare with the context's text. Indented lines are skipped for key=value but
  // are still searched for "Policy: ", and the rest of such a line after those 8 characters
  // becomes "policy"; a later policy line overwrites an earlier one.
  for (std::string line; std::getline(in, line);) {
    const size_t policy = line.find("Policy: ");
    if (policy != std::string::npos) fields["policy"] = line.substr(policy + 8);
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line[0] == ' ') continue;
    std::string value = line.substr(eq + 1);
    if (!value.empty() && value.back() == 'Z') value.pop_back();
    fields[line.substr(0, eq)] = value;
  }
  return fields;
}

// The plain DER of a fixture is the reference every context's certificate bytes are compared
// against.
Bytes Plain(const std::string& id) { return testing_support::ReadFile(certpick_test::Fixture("plain/" + id + ".der")); }

// Copies exactly length bytes from data, so a blob compares by content with a file's bytes.
Bytes Of(const CByteBlob& b) { return Bytes(b.data, b.data + b.length); }

// Members are built in declaration order, so the machine exists before the core service is made
// and before the certificate files are listed.
class CertContext : public ::testing::Test {
 protected:
  TestMachine machine_{"context"};
  CoreService core_;
  std::map<std::string, std::string> files_ = certpick_test::CertificateFiles();

  // files_.at throws for an id with no fixture; a load that returns anything but 1 fails the test
  // but still returns the context.
  CCertContext Load(const std::string& id) {
    CCertContext c(core_.get());
    EXPECT_EQ(c.LoadFromFile(files_.at(id).c_str()), 1) << id;
    return c;
  }
};

TEST_F(CertContext, LoadFromFileReadsWhatOpensslReads) {
  for (const auto& [id, path] : files_) {
    if (id == "hong_copy") continue;
    SCOPED_TRACE(id);
    CCertContext c = Load(id);
    EXPECT_EQ(c.mediaCode, media::kHardDisk);
    ASSERT_TRUE(c.hasCertBytes());
    EXPECT_EQ(Of(*c.cert), Plain(id));
    const auto fields = Openssl(id);
    EXPECT_EQ(c.serialNumber(), fields.at("serial"));
    EXPECT_EQ(c.notBefore(), fields.at("notBefore"));
    EXPECT_EQ(c.notAfter(), fields.at("notAfter"));
    EXPECT_EQ(c.policyOid(), fields.at("policy"));
    // publicKeySize is text with its unit; of the fixtures looped over here, only kica carries a
    // 1024-bit key.
    EXPECT_EQ(c.publicKeySize(), id == "kica" ? "1024 bits" : "2048 bits");
    // The default certificate path of a loaded file is the very path it was loaded from.
    EXPECT_EQ(c.GetDefaultCertPath(), path);
  }
}

TEST_F(CertContext, LoadFromFileFailures) {
  fs::create_directories(machine_.root + "/c/bad");
  testing_support::WriteFile(machine_.root + "/c/bad/signCert.der", "not a certificate");
  struct Case {
    const char* name;
    const char* path;
    bool with_service;
  };
  const Case cases[] = {
      {"not a certificate", "C:\\bad\\signCert.der", true},
      {"no such file", "C:\\bad\\none\\signCert.der", true},
      {"no path", nullptr, true},
      {"no crypto service", "C:\\bad\\signCert.der", false},
  };
  // Every failure must leave the context wholly empty: no bytes, a null blob, the empty media code
  // and no paths.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCertContext context(c.with_service ? core_.get() : nullptr);
    EXPECT_EQ(context.LoadFromFile(c.path), 0);
    EXPECT_FALSE(context.hasCertBytes());
    EXPECT_EQ(context.cert, nullptr);
    EXPECT_EQ(context.mediaCode, media::kEmpty);
    EXPECT_TRUE(context.paths.empty());
  }
}

TEST_F(CertContext, PathsFollowTheFolderConventions) {
  struct Case {
    const char* name;
    std::vector<const char*> files;   // in C:\p; the first is the certificate
    std::map<std::string, std::string> paths;
    const char* cert_path;            // GetDefaultCertPath, relative to C:\p
    const char* key_path;             // GetDefaultKeyPath, or null
  };
  // Paths come from file names and from which files exist, not from their content (each file holds
  // "x"). A key path is recorded only when its file exists, while KMCertPath is recorded from
  // kmPri.key beside a signing certificate even with no kmCert.der. GPKI names need a stem before
  // a lowercase _sig or _env; anything else gets only CertPath. DefaultCert holds the name of a
  // path entry.
  const Case cases[] = {
      {"NPKI signing pair with its key-management key",
       {"signCert.der", "signPri.key", "kmPri.key"},
       {{"SignCertPath", "signCert.der"}, {"SignKeyPath", "signPri.key"}, {"KMCertPath", "kmCert.der"},
        {"KMKeyPath", "kmPri.key"}, {"DefaultCert", "SignCertPath"}},
       "signCert.der", "signPri.key"},
      {"NPKI name in capitals",
       {"SIGNCERT.DER", "signPri.key"},
       {{"SignCertPath", "SIGNCERT.DER"}, {"SignKeyPath", "signPri.key"}, {"DefaultCert", "SignCertPath"}},
       "SIGNCERT.DER", "signPri.key"},
      {"NPKI signing certificate without its key",
       {"signCert.der"},
       {{"SignCertPath", "signCert.der"}, {"DefaultCert", "SignCertPath"}},
       "signCert.der", nullptr},
      {"NPKI key-management certificate",
       {"kmCert.der", "kmPri.key", "signPri.key"},
       {{"KMCertPath", "kmCert.der"}, {"KMKeyPath", "kmPri.key"}, {"DefaultCert", "KMCertPath"}},
       "kmCert.der", "kmPri.key"},
      {"GPKI signing pair",
       {"hong_sig.cer", "hong_sig.key"},
       {{"SignCertPath", "hong_sig.cer"}, {"SignKeyPath", "hong_sig.key"}, {"DefaultCert", "SignCertPath"}},
       "hong_sig.cer", "hong_sig.key"},
      {"GPKI key-management pair",
       {"hong_env.cer", "hong_env.key"},
       {{"KMCertPath", "hong_env.cer"}, {"KMKeyPath", "hong_env.key"}, {"DefaultCert", "KMCertPath"}},
       "hong_env.cer", "hong_env.key"},
      {"GPKI suffix with a capital SIG is no GPKI name",
       {"hong_SIG.cer", "hong_SIG.key"},
       {{"CertPath", "hong_SIG.cer"}, {"DefaultCert", "CertPath"}},
       "hong_SIG.cer", nullptr},
      {"GPKI suffix without a name before it",
       {"_sig.cer", "_sig.key"},
       {{"CertPath", "_sig.cer"}, {"DefaultCert", "CertPath"}},
       "_sig.cer", nullptr},
      {"any other file",
       {"user.der"},
       {{"CertPath", "user.der"}, {"DefaultCert", "CertPath"}},
       "user.der", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so files of an earlier case cannot pair with this one.
    fs::remove_all(machine_.root + "/c/p");
    fs::create_directories(machine_.root + "/c/p");
    for (const char* f : c.files) testing_support::WriteFile(machine_.root + "/c/p/" + f, "x");
    CCertContext context(core_.get());
    context.SetPathsFromFile((std::string("C:\\p\\") + c.files[0]).c_str());
    std::map<std::string, std::string> expected;
    for (const auto& [key, value] : c.paths)
      expected[key] = key == "DefaultCert" ? value : "C:\\p\\" + value;
    EXPECT_EQ(context.paths, expected);
    ASSERT_NE(context.GetDefaultCertPath(), nullptr);
    EXPECT_EQ(std::string(context.GetDefaultCertPath()), std::string("C:\\p\\") + c.cert_path);
    if (c.key_path) {
      ASSERT_NE(context.GetDefaultKeyPath(), nullptr);
      EXPECT_EQ(std::string(context.GetDefaultKeyPath()), std::string("C:\\p\\") + c.key_path);
    } else {
      EXPECT_EQ(context.GetDefaultKeyPath(), nullptr);
    }
  }
  // The default's name is read without regard to case; anything else names
  // no path.
  CCertContext context;
  context.paths = {{"DefaultCert", "signcertpath"}, {"SignCertPath", "C:\\a"}, {"SignKeyPath", "C:\\k"}};
  EXPECT_STREQ(context.GetDefaultCertPath(), "C:\\a");
  EXPECT_STREQ(context.GetDefaultKeyPath(), "C:\\k");
  context.paths = {{"DefaultCert", "SDN"}, {"SDN", "cn=x"}};
  EXPECT_EQ(context.GetDefaultCertPath(), nullptr);
  // An empty path counts as none, so a caller is never handed an empty string.
  context.paths = {{"DefaultCert", "CertPath"}, {"CertPath", ""}};
  EXPECT_EQ(context.GetDefaultCertPath(), nullptr);
}

TEST_F(CertContext, PrivateKeysAndPasswords) {
  const std::string password = certpick_test::Password();
  struct Case {
    const char* name;
    std::string id;
    bool km;              // the key-management partner instead
    int has_key;
    const char* password; // null: the right one
    int check;
  };
  // check is CheckPassword's result: 0 on success, QX_ERR_WRONG_PASSWORD for a wrong, empty or
  // differently cased password, and -1 when there is no key to check against.
  const Case cases[] = {
      {"NPKI key in the SEED form", "hong", false, 1, nullptr, 0},
      {"the same in the machine's folder", "hong_copy", false, 1, nullptr, 0},
      {"wrong password", "hong", false, 1, "test1234", QX_ERR_WRONG_PASSWORD},
      {"password in another letter case", "hong", false, 1, "TEST1234!", QX_ERR_WRONG_PASSWORD},
      {"empty password", "hong", false, 1, "", QX_ERR_WRONG_PASSWORD},
      {"key-management key in the PBES2 form", "hong", true, 1, nullptr, 0},
      {"GPKI key", "gov", false, 1, nullptr, 0},
      {"GPKI key-management key", "gov", true, 1, nullptr, 0},
      {"no key file", "nokey", false, 0, nullptr, -1},
      {"empty key file", "emptykey", false, 0, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCertContext context = Load(c.id);
    // For a key-management case the partner certificate is loaded first, and the test goes on with
    // it through copy assignment.
    if (c.km) {
      CCertContext partner;
      ASSERT_EQ(context.LoadPairCert(&partner), 1);
      EXPECT_EQ(partner.cryptoSvc, context.cryptoSvc);
      context = partner;
    }
    EXPECT_EQ(context.HasPrivateKey(), c.has_key);
    EXPECT_EQ(context.CheckPassword(c.password ? c.password : password.c_str()), c.check);
    CByteBlob key;
    EXPECT_EQ(context.GetPrivateKey(&key), c.has_key);
    // The key is handed back as the file's bytes unchanged; machine_.Host turns the C: path into
    // the real file.
    if (c.has_key) {
      EXPECT_EQ(Of(key), testing_support::ReadFile(machine_.Host(context.GetDefaultKeyPath())));
    }
  }
  // Without a crypto service even the right password cannot be checked.
  CCertContext no_service = Load("hong");
  no_service.cryptoSvc = nullptr;
  EXPECT_EQ(no_service.CheckPassword(password.c_str()), -1);
}

TEST_F(CertContext, AFileContextReadsItsKeyFileAfreshEveryTime) {
  CCertContext context = Load("hong");
  CByteBlob first;
  ASSERT_EQ(context.GetPrivateKey(&first), 1);
  const std::string key = machine_.Host(context.GetDefaultKeyPath());
  // Overwriting the key file changes what the next call returns, so nothing from the first read is
  // reused.
  testing_support::WriteFile(key, "replaced");
  CByteBlob second;
  ASSERT_EQ(context.GetPrivateKey(&second), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second.data), second.length), "replaced");
  // A key file that went away leaves no stale bytes behind.
  fs::remove(key);
  CByteBlob third;
  // A missing file gives 0 and leaves privateKey null rather than holding the earlier bytes; a
  // null output blob also gives 0.
  EXPECT_EQ(context.GetPrivateKey(&third), 0);
  EXPECT_EQ(context.privateKey, nullptr);
  EXPECT_EQ(context.GetPrivateKey(nullptr), 0);
}

TEST_F(CertContext, KeyPresenceLooksAtTheSigningPairFirst) {
  // A signing certificate without its key, beside a complete key-management
  // pair: no key.
  const std::string folder = machine_.root + "/c/pair";
  fs::create_directories(folder);
  fs::copy_file(certpick_test::Fixture("plain/hong.der"), folder + "/signCert.der");
  fs::copy_file(certpick_test::Fixture("plain/hong_km.der"), folder + "/kmCert.der");
  fs::copy_file(fs::path(machine_.Host(files_.at("hong"))).parent_path() / "kmPri.key", folder + "/kmPri.key");
  CCertContext context(core_.get());
  ASSERT_EQ(context.LoadFromFile("C:\\pair\\signCert.der"), 1);
  // The key-management key is found and recorded, yet the answer follows the signing pair, which
  // has no key.
  EXPECT_EQ(context.paths.count("KMKeyPath"), 1u);
  EXPECT_EQ(context.HasPrivateKey(), 0);
  // Media without files.
  context.mediaCode = media::kSecurityToken;
  // A token has a key from its media code alone; this context holds no key blob, so certificate
  // bytes and a removable disk answer 0.
  EXPECT_EQ(context.HasPrivateKey(), 1);
  context.mediaCode = media::kCertBytes;
  EXPECT_EQ(context.HasPrivateKey(), 0);
  context.mediaCode = media::kRemovableDisk;
  EXPECT_EQ(context.HasPrivateKey(), 0);
}

TEST_F(CertContext, PartnerCertificates) {
  struct Case {
    const char* name;
    std::string id;
    std::string partner;   // plain/<id>.der of the partner, or empty when none loads
  };
  const Case cases[] = {
      {"NPKI signing to key management", "hong", "hong_km"},
      {"GPKI signing to key management", "gov", "gov_env"},
      {"no partner file", "cross", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCertContext context = Load(c.id);
    CCertContext partner;
    // LoadPairCert returns 1 and fills the partner only when the partner's file loads; the cross
    // fixture has no partner file.
    ASSERT_EQ(context.LoadPairCert(&partner), c.partner.empty() ? 0 : 1);
    if (c.partner.empty()) continue;
    EXPECT_EQ(Of(*partner.cert), Plain(c.partner));
    // And back.
    CCertContext back;
    // Pairing works both ways: the partner's own partner is the certificate first loaded.
    ASSERT_EQ(partner.LoadPairCert(&back), 1);
    EXPECT_EQ(Of(*back.cert), Plain(c.id));
  }
  // A signing folder with kmPri.key but no kmCert.der records the partner
  // and fails to load it.
  const std::string folder = machine_.root + "/c/halfpair";
  fs::create_directories(folder);
  fs::copy_file(certpick_test::Fixture("plain/hong.der"), folder + "/signCert.der");
  testing_support::WriteFile(folder + "/kmPri.key", "k");
  CCertContext context(core_.get());
  ASSERT_EQ(context.LoadFromFile("C:\\halfpair\\signCert.der"), 1);
  // The partner path follows from kmPri.key alone, so it names a file that does not exist and the
  // load below fails.
  EXPECT_EQ(context.paths.at("KMCertPath"), "C:\\halfpair\\kmCert.der");
  CCertContext partner;
  EXPECT_EQ(context.LoadPairCert(&partner), 0);
  EXPECT_FALSE(partner.hasCertBytes());
  // A context of certificate bytes has no file and no partner.
  CCertContext bytes(core_.get());
  CByteBlob der;
  ASSERT_EQ(der.Assign(static_cast<int32_t>(Plain("hong").size()), Plain("hong").data()), 1);
  ASSERT_EQ(bytes.SetCertificate(&der, 1), 1);
  // Certificate bytes have no paths, so there is nothing to pair with; a null partner also gives
  // 0.
  EXPECT_EQ(bytes.LoadPairCert(&partner), 0);
  EXPECT_EQ(bytes.LoadPairCert(nullptr), 0);
}

TEST_F(CertContext, CertificateBytesGivenDirectly) {
  const Bytes der = Plain("kica");
  CByteBlob bytes;
  ASSERT_EQ(bytes.Assign(static_cast<int32_t>(der.size()), der.data()), 1);
  CCertContext context(core_.get());
  // Bytes given directly set the media code to kCertBytes and decode like a file: the serial
  // matches openssl's.
  ASSERT_EQ(context.SetCertificate(&bytes, 1), 1);
  EXPECT_EQ(context.mediaCode, media::kCertBytes);
  EXPECT_EQ(Of(*context.cert), der);
  EXPECT_EQ(context.serialNumber(), Openssl("kica").at("serial"));
  // Certificate bytes without a key have none.
  CByteBlob key;
  EXPECT_EQ(context.GetPrivateKey(&key), 0);
  // With no key there is nothing to check, so -1, as for a missing key file.
  EXPECT_EQ(context.CheckPassword("x"), -1);
  // A key given with the bytes (as the phone and smart card give it).
  ASSERT_TRUE(context.EnsureKeyBlob());
  ASSERT_EQ(context.privateKey->Assign(3, "key"), 1);
  EXPECT_EQ(context.GetPrivateKey(&key), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key.data), key.length), "key");

  CByteBlob garbage;
  ASSERT_EQ(garbage.Assign(5, "hello"), 1);
  CCertContext bad(core_.get());
  // Bytes that do not decode as a certificate are refused and leave no certificate bytes, as do an
  // empty or null blob and a context without a service.
  EXPECT_EQ(bad.SetCertificate(&garbage, 1), 0);
  EXPECT_FALSE(bad.hasCertBytes());
  CByteBlob empty;
  EXPECT_EQ(bad.SetCertificate(&empty, 1), 0);
  EXPECT_EQ(bad.SetCertificate(nullptr, 1), 0);
  CCertContext no_service;
  EXPECT_EQ(no_service.SetCertificate(&bytes, 1), 0);
}

TEST_F(CertContext, CopiesAreDeepAndDecodedAgain) {
  CCertContext original = Load("hong");
  CCertContext copy(original);
  EXPECT_EQ(copy.cryptoSvc, original.cryptoSvc);
  EXPECT_EQ(copy.mediaCode, media::kHardDisk);
  EXPECT_EQ(copy.paths, original.paths);
  ASSERT_TRUE(copy.hasCertBytes());
  // Different buffers with equal content: the copy owns its own certificate bytes.
  EXPECT_NE(copy.cert->data, original.cert->data);
  EXPECT_EQ(Of(*copy.cert), Of(*original.cert));
  // The decoded information is byte for byte the same as the original's.
  EXPECT_EQ(std::memcmp(&copy.certInfo, &original.certInfo, sizeof copy.certInfo), 0);
  // A file context already holds its key after loading, and the copy carries its own copy of those
  // bytes, so it can check the password.
  ASSERT_NE(copy.privateKey, nullptr);
  EXPECT_EQ(Of(*copy.privateKey), testing_support::ReadFile(machine_.Host(original.GetDefaultKeyPath())));
  EXPECT_EQ(copy.CheckPassword(certpick_test::Password().c_str()), 0);

  // Assignment over a context that held something else.
  CCertContext other = Load("gov");
  // Assignment replaces the gov certificate and paths entirely with the original's.
  other = original;
  EXPECT_EQ(Of(*other.cert), Of(*original.cert));
  EXPECT_EQ(other.paths, original.paths);

  // Clearing keeps the information, the service and the media code.
  copy.Clear();
  EXPECT_FALSE(copy.hasCertBytes());
  EXPECT_EQ(copy.privateKey, nullptr);
  EXPECT_TRUE(copy.paths.empty());
  // certInfo stays after Clear, so the serial can still be read with no certificate bytes.
  EXPECT_EQ(copy.serialNumber(), original.serialNumber());
  EXPECT_EQ(copy.mediaCode, media::kHardDisk);
  // A null source copies nothing and leaves the cleared context empty.
  copy.CopyFrom(nullptr);
  EXPECT_FALSE(copy.hasCertBytes());
}

// Counts references as the PKCS#11 managers do.
struct CountingReferences : CP11References {
  std::map<P11Module, int> modules;
  std::map<P11Session, int> sessions;
  void AddModuleRef(P11Module m) override { ++modules[m]; }
  void AddSessionRef(P11Module m, P11Session s) override {
    ++sessions[s];
    ++modules[m];
  }
  void ReleaseSession(int type, P11Module m, P11Session s) override {
    EXPECT_EQ(type, media::kSecurityToken);
    --modules[m];
    --sessions[s];
  }
  void ReleaseModule(P11Module m, int type) override {
    EXPECT_EQ(type, media::kSecurityToken);
    --modules[m];
  }
};

TEST_F(CertContext, TokenReferencesBalance) {
  CountingReferences refs;
  CP11References* const managers = certpick::GetP11References();
  // The process-wide reference counter is swapped for this counting one and put back at the end of
  // the test.
  certpick::SetP11References(&refs);
  int library = 0;
  const P11Module module = &library;
  const P11Session session = 7;
  {
    // A token context as the token store makes it: one module reference and
    // one session reference (with its own module reference).
    CCertContext token(core_.get());
    token.SetTokenInfo("cn=token user", nullptr);
    EXPECT_EQ(token.paths.at("SDN"), "cn=token user");
    EXPECT_EQ(token.paths.at("LABEL"), "");
    EXPECT_EQ(token.mediaCode, media::kSecurityToken);
    token.p11Module = module;
    token.p11Session = session;
    // Done by hand as the token store would: the module count is 2, one of its own and one from
    // the session.
    refs.AddModuleRef(module);
    refs.AddSessionRef(module, session);
    ASSERT_EQ(refs.modules[module], 2);
    {
      CCertContext copy(token);
      EXPECT_EQ(copy.p11Module, module);
      EXPECT_EQ(copy.p11Session, session);
      // Copying takes one module reference and one session reference with its module reference:
      // modules 2 to 4, sessions 1 to 2.
      EXPECT_EQ(refs.modules[module], 4);
      EXPECT_EQ(refs.sessions[session], 2);
      CCertContext copy_of_copy;
      copy_of_copy = copy;
      EXPECT_EQ(refs.modules[module], 6);
      // The copy's old references are released before the token's are taken, so modules stay at 6
      // and sessions rise from 2 to 3.
      copy_of_copy = token;   // what it held goes back first
      EXPECT_EQ(refs.modules[module], 6);
      EXPECT_EQ(refs.sessions[session], 3);
    }
    // Both copies are gone, each giving back two module references and one session reference: 6 to
    // 2 and 3 to 1.
    EXPECT_EQ(refs.modules[module], 2);
    EXPECT_EQ(refs.sessions[session], 1);
    EXPECT_EQ(token.HasPrivateKey(), 1);
  }
  // The token's own destruction gives back the last module and session references.
  EXPECT_EQ(refs.modules[module], 0);
  EXPECT_EQ(refs.sessions[session], 0);
  certpick::SetP11References(managers);

  // Only a token context logs in.
  CCertContext file = Load("hong");
  // A file context has no token session, so LoginToken refuses with -1.
  EXPECT_EQ(file.LoginToken("1234"), -1);
}

TEST_F(CertContext, CAClassOfTheIssuer) {
  struct Case {
    const char* id;
    uint32_t cls;
  };
  const Case cases[] = {{"hong", ca_mask::kYessign},   {"future", ca_mask::kSignKorea}, {"kica", ca_mask::kKICA},
                        {"cross", ca_mask::kCrossCert}, {"nca", ca_mask::kNCASign},     {"trade", ca_mask::kTradeSign},
                        {"gov", ca_mask::kGovernment},  {"kisa", ca_mask::kKISA},       {"other", ca_mask::kOtherIssuer},
                        // The subject names yessign inside its CN; the issuer is CrossCert.
                        {"quoted", ca_mask::kCrossCert}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Load(c.id).GetCAClass(), c.cls);
  }
  struct Text {
    const char* issuer;
    uint32_t cls;
  };
  // The class comes from an O component of the issuer whose value is exactly yessign, with its
  // letter case; "o=yessign" inside an ou value or an issuer with no O gives the other-issuer
  // class.
  const Text texts[] = {{"cn=CA,O=yessign,c=KR", ca_mask::kYessign},
                        {"cn=CA,o=YESSIGN,c=KR", ca_mask::kOtherIssuer},
                        {"cn=CA,ou=o=yessign,o=x", ca_mask::kOtherIssuer},
                        {"cn=CA", ca_mask::kOtherIssuer},
                        {"", ca_mask::kOtherIssuer}};
  for (const Text& t : texts) {
    SCOPED_TRACE(t.issuer);
    CCertContext context;
    std::strcpy(context.certInfo.issuerDN, t.issuer);
    EXPECT_EQ(context.GetCAClass(), t.cls);
  }
}

// Sets the process's time zone for one test.
struct ScopedTimeZone {
  // TZ is read again by tzset, so local-time conversions in the core follow it at once; leaving
  // sets UTC, not whatever TZ held before.
  explicit ScopedTimeZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// "YYYY-MM-DDThh:mm:ss" (UTC) as seconds since 1970.
int64_t Unix(const char* iso_utc) {
  // timegm reads the parsed fields as UTC, independent of the TZ set above; an unparsable text
  // fails the test.
  struct tm tm {};
  EXPECT_NE(strptime(iso_utc, "%Y-%m-%dT%H:%M:%S", &tm), nullptr) << iso_utc;
  return static_cast<int64_t>(timegm(&tm));
}

TEST_F(CertContext, ValidityAndDaysLeftOnTheLocalClock) {
  // The core writes the dates in local time; Korea is nine hours ahead.
  ScopedTimeZone korea("Asia/Seoul");
  struct Case {
    const char* name;
    const char* not_before;
    const char* not_after;
    const char* now_utc;
    int valid;
    int days;
  };
  // Dates are Seoul time and now is UTC. notBefore "2024-01-01 09:00:00" is 2024-01-01T00:00:00
  // UTC, exactly now, and counts as valid: both bounds are inclusive. Invalid dates such as month
  // 13 or 31 April are rejected rather than rolled over, giving not valid and 0 days.
  const Case cases[] = {
      {"in the middle", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "2024-06-01T00:00:00", 1, 213},
      {"notBefore equals now", "2024-01-01 09:00:00", "2025-01-01 09:00:00", "2024-01-01T00:00:00", 1, 366},
      {"one second before notBefore", "2024-01-01 09:00:01", "2025-01-01 09:00:00", "2024-01-01T00:00:00", 0, 366},
      {"notAfter equals now", "2024-01-01 00:00:00", "2024-06-01 09:00:00", "2024-06-01T00:00:00", 1, 0},
      {"one second after notAfter", "2024-01-01 00:00:00", "2024-06-01 08:59:59", "2024-06-01T00:00:00", 0, 0},
      {"expiring in twelve hours", "2024-01-01 00:00:00", "2024-06-01 21:00:00", "2024-06-01T00:00:00", 1, 0},
      {"half a second short of a day", "2024-01-01 00:00:00", "2024-06-02 08:59:59", "2024-06-01T00:00:00", 1, 0},
      {"exactly one day", "2024-01-01 00:00:00", "2024-06-02 09:00:00", "2024-06-01T00:00:00", 1, 1},
      {"thirty days left", "2024-01-01 00:00:00", "2024-07-01 09:00:00", "2024-06-01T00:00:00", 1, 30},
      {"expired yesterday", "2024-01-01 00:00:00", "2024-05-31 03:00:00", "2024-06-01T00:00:00", 0, -1},
      {"unreadable notAfter", "2024-01-01 00:00:00", "2024-13-01 00:00:00", "2024-06-01T00:00:00", 0, 0},
      {"31 April", "2024-01-01 00:00:00", "2024-04-31 00:00:00", "2024-03-01T00:00:00", 0, 0},
      {"unreadable notBefore", "yesterday", "2025-01-01 00:00:00", "2024-06-01T00:00:00", 0, 213},
      {"29 February of a leap year", "2024-02-29 00:00:00", "2024-03-01 00:00:00", "2024-02-29T03:00:00", 1, 0},
  };
  // Days left are whole days cut toward zero: "in the middle" ends 2024-12-31 14:59:59 UTC, 213.6
  // days after now, giving 213; "expired yesterday" ends 2024-05-30 18:00 UTC, 1.25 days before
  // now, giving -1. An unreadable notBefore spoils validity but not the day count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCertContext context;
    std::strcpy(context.certInfo.validFrom, c.not_before);
    std::strcpy(context.certInfo.validTo, c.not_after);
    const int64_t now = Unix(c.now_utc);
    EXPECT_EQ(context.IsValidAt(now), c.valid);
    EXPECT_EQ(context.DaysLeftAt(now), c.days);
  }
}

TEST_F(CertContext, ValidityOfTheFixtureCertificatesNow) {
  struct Case {
    const char* id;
    int valid;
  };
  // Checked against the real clock: hong and gov have more than a year left, corp ended more than
  // a year ago, and future is not yet valid, so its day count is not checked.
  for (const Case& c : {Case{"hong", 1}, Case{"corp", 0}, Case{"future", 0}, Case{"gov", 1}}) {
    SCOPED_TRACE(c.id);
    const CCertContext context = Load(c.id);
    EXPECT_EQ(context.IsValidNow(), c.valid);
    if (c.valid) {
      EXPECT_GT(context.GetDaysLeft(), 365);
    } else if (std::string(c.id) == "corp") {
      EXPECT_LT(context.GetDaysLeft(), -365);
    }
  }
}

TEST_F(CertContext, ValidityAtNetworkTime) {
  const std::string folder = certpick::GetUserFolder();
  struct Case {
    const char* name;
    const char* id;
    std::string server;   // responder options, or empty for no server at all
    int result;
  };
  // Turns a UTC time into the responder's option for that time in NTP seconds.
  const auto at = [](const char* iso) { return "--seconds " + std::to_string(certpick_test::NtpSeconds(iso)); };
  // The result is 0 for a valid certificate or the core's QX error. With a silent server the core
  // uses its own clock, and a server reporting leap indicator 3 leaves future not yet valid.
  const Case cases[] = {
      {"valid now", "hong", "--seconds now", 0},
      {"expired at the server's time (after 2036)", "hong", at("2055-05-05T00:00:00"), QX_ERR_CERT_EXPIRED},
      {"not yet valid at the server's time", "hong", at("2015-05-05T00:00:00"), QX_ERR_CERT_NOT_YET_VALID},
      // notAfter is 2049-12-31 23:59:59 UTC: four hours before it the
      // certificate holds, although it is already 2050 in Korea.
      {"valid up to its last UTC second", "hong", at("2049-12-31T20:00:00"), 0},
      {"expired by one second", "hong", at("2050-01-01T00:00:00"), QX_ERR_CERT_EXPIRED},
      {"first second", "hong", at("2020-01-01T00:00:00"), 0},
      {"an expired certificate at the current time", "corp", "--seconds now", QX_ERR_CERT_EXPIRED},
      {"a server that does not answer: the core's own clock", "corp", "--silent", QX_ERR_CERT_EXPIRED},
      {"a server that does not answer, valid certificate", "hong", "--silent", 0},
      {"a server that is not synchronised", "future", "--leap 3", QX_ERR_CERT_NOT_YET_VALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts its own responder and points the core's network time setting at it.
    certpick_test::SntpResponder server(c.server);
    certpick_test::SetNtpServer(server.address());
    EXPECT_EQ(Load(c.id).CheckValidityByNetworkTime(folder.c_str()), c.result);
  }
  // Without the CA certificates the core cannot vouch for the certificate.
  certpick_test::SntpResponder server("--seconds now");
  certpick_test::SetNtpServer(server.address());
  fs::create_directories(machine_.root + "/c/empty");
  EXPECT_EQ(Load("hong").CheckValidityByNetworkTime("C:\\empty"), QX_ERR_CERT_UNTRUSTED);
  // Without certificate bytes there is nothing to check.
  CCertContext empty(core_.get());
  EXPECT_EQ(empty.CheckValidityByNetworkTime(folder.c_str()), 0);
}

}  // namespace
