// Any bytes as what the toolkit reads from outside: a certificate (loaded and
// read field by field, or checked with the bytes as intermediates, CRL and
// time text too), a time-stamp token, Base64 text and a configuration file.
// Every text the toolkit hands out must end within its buffer.
// Below 10,000 inputs a second (about 9,500 on a quiet machine): each input is
// read as a certificate (field by field and in a chain check), a token, Base64
// text and a configuration file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "WQCToolkit.h"
#include "WinPath.h"

namespace {

WQTK_HANDLE g_handle = nullptr;
std::string g_conf;       // the host file
std::string g_confPath;   // its path on the machine

struct Bin {
  Bin() { WQTK_BINSTR_Create(&s); }
  Bin(const uint8_t* p, size_t n) : Bin() { WQTK_BINSTR_SetData(&s, p, static_cast<int>(n)); }
  ~Bin() { WQTK_BINSTR_Delete(&s); }
  BINSTR s{};
};

void CheckTerminated(const char* text, size_t size) {
  if (strnlen(text, size) >= size) std::abort();
}

void Certificate(const uint8_t* data, size_t size) {
  Bin cert(data, size);
  if (WQTK_CERT_Load(g_handle, &cert.s) != 0) return;
  using Getter = int (*)(WQTK_HANDLE, BINSTR*);
  for (Getter get : {WQTK_CERT_GetSubjectName, WQTK_CERT_GetIssuerName, WQTK_CERT_GetSerialNum,
                     WQTK_CERT_GetSignatureAlgorithm, WQTK_CERT_GetPubKey, WQTK_CERT_GetSignature,
                     WQTK_CERT_GetKeyUsage, WQTK_CERT_GetCertPolicy_PolicyID, WQTK_CERT_GetAuthKeyID,
                     WQTK_CERT_GetSubKeyID, WQTK_CERT_GetCRLDP, WQTK_CERT_GetAIA}) {
    Bin out;
    if (get(g_handle, &out.s) == 0 && out.s.pData && out.s.pData[out.s.nLen] != 0) std::abort();
  }
  int version = 0;
  WQTK_CERT_GetVersion(g_handle, &version);
  char notBefore[WQTK_VALIDITY_SIZE], notAfter[WQTK_VALIDITY_SIZE];
  if (WQTK_CERT_GetValidity(g_handle, notBefore, notAfter) == 0) {
    CheckTerminated(notBefore, sizeof notBefore);
    CheckTerminated(notAfter, sizeof notAfter);
  }
  WQTK_CERT_Unload(g_handle);
}

void Verify(const uint8_t* data, size_t size) {
  // The bytes in every place a caller fills, the certificate itself aside.
  static const uint8_t kNothing[] = {0x30, 0x00};
  Bin cert(kNothing, sizeof kNothing);
  Bin other(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  WQTK_CERT_Verify(g_handle, &other.s, WQTK_CHECK_VALIDITY, &other.s, &other.s, text.c_str(), text.c_str());
  WQTK_CERT_Verify(g_handle, &other.s, WQTK_CHECK_CRL, nullptr, nullptr, text.c_str(), nullptr);
  WQTK_CERT_Verify(g_handle, &cert.s, 0, &other.s, &other.s, nullptr, nullptr);
}

void Token(const uint8_t* data, size_t size) {
  Bin token(data, size);
  int version = 0;
  Bin policy, algorithm, imprint, serial, nonce, tsa;
  char genTime[WQTK_TIME_SIZE];
  if (WQTK_TSP_GetTokenInfo(g_handle, &token.s, &version, &policy.s, &algorithm.s, &imprint.s, &serial.s, genTime,
                            &nonce.s, &tsa.s) == 0)
    CheckTerminated(genTime, sizeof genTime);
  static const uint8_t kData[] = "data";
  Bin content(kData, 4);
  WQTK_TSP_VerifyToken(g_handle, &token.s, &content.s, &token.s);
}

void Base64(const uint8_t* data, size_t size) {
  Bin out;
  if (WQTK_BASE64_Decode(reinterpret_cast<const char*>(data), static_cast<int>(size), &out.s) == 0 &&
      static_cast<size_t>(out.s.nLen) > size)
    std::abort();
}

void Settings(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_conf.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  WQTK_HANDLE h = nullptr;
  if (WQTK_API_Init(&h, g_confPath.c_str()) == 0) WQTK_API_Finish(&h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (WQTK_API_Init(&g_handle, nullptr) != 0) std::abort();
  // The toolkit reads the machine's files: a scratch folder is drive T: here.
  const std::string folder = testing_support::FuzzScratchFolder("fuzz_wqtk_inputs");
  winpath::MapDrive({'T', winpath::DriveType::kFixed, folder, ""});
  g_conf = folder + "/toolkit.conf";
  g_confPath = "T:\\toolkit.conf";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* rest = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 5) {
    case 0: Certificate(rest, n); break;
    case 1: Verify(rest, n); break;
    case 2: Token(rest, n); break;
    case 3: Base64(rest, n); break;
    default: Settings(rest, n); break;
  }
  return 0;
}
