// The certificate the certificate benchmarks decode: letsencryptx3.pem of
// python3-cryptography-vectors (1,174 bytes: an RSA CA certificate with the
// usual extensions), or the PEM file the named environment variable gives;
// its DER through OpenSSL, the benchmarks' yardstick. Empty when missing.
#pragma once

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchcert {

inline std::vector<unsigned char> load(const char* variable) {
  const char* path = std::getenv(variable);
  const std::string file = path != nullptr ? path : BUNDLE_CRYPTOGRAPHY_VECTORS "/x509/letsencryptx3.pem";
  std::vector<unsigned char> out;
  FILE* f = std::fopen(file.c_str(), "r");
  if (f == nullptr) return out;
  X509* x = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  if (x == nullptr) return out;
  const int n = i2d_X509(x, nullptr);
  out.resize(static_cast<size_t>(n));
  unsigned char* p = out.data();
  i2d_X509(x, &p);
  X509_free(x);
  return out;
}

}  // namespace benchcert
