// One use of the government PKI library by a flow of the control or by its
// certificate viewer: the context from GPKI_API_Init to GPKI_API_Finish and
// the byte strings made for it, released on every exit.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "FileUtil.h"
#include "gpkiapi.h"

class GpkiUse {
 public:
  GpkiUse() = default;
  ~GpkiUse() {
    for (BINSTR& s : strings_) GPKI_BINSTR_Delete(&s);
    if (context_) GPKI_API_Finish(&context_);
  }
  GpkiUse(const GpkiUse&) = delete;
  GpkiUse& operator=(const GpkiUse&) = delete;

  // Makes `count` byte strings, then the context.
  int Start(size_t count) {
    strings_.resize(count);
    for (BINSTR& s : strings_)
      if (int rc = GPKI_BINSTR_Create(&s)) return rc;
    return GPKI_API_Init(&context_, ".");
  }
  void* context() const { return context_; }
  BINSTR* string(size_t i) { return &strings_[i]; }
  // The text of the library's last failure (this context's, or the
  // thread's before there is one).
  std::string ErrorText() const {
    char text[1024] = {};
    GPKI_API_GetErrInfo(context_, sizeof text, text);
    return std::string(text, strnlen(text, sizeof text));
  }
  // Trusts every root certificate of the government root folder, in the
  // order the folder lists them; a missing folder trusts none. The first
  // root that cannot be read or added stops it with the library's code,
  // unless `stopAtFailure` is false: then such a root is only left untrusted
  // (the certificate viewer's way) and the answer is 0.
  int AddGovernmentRoots(bool stopAtFailure = true) {
    for (const std::string& path : GovernmentRootFiles()) {
      BINSTR root{};
      GPKI_BINSTR_Create(&root);
      int rc = GPKI_STORAGE_ReadCert(context_, 1, path.c_str(), GPKI_CERT_ROOT, &root);
      if (rc == 0) rc = GPKI_CERT_AddTrustedCert(context_, &root);
      GPKI_BINSTR_Delete(&root);
      if (rc != 0 && stopAtFailure) return rc;
    }
    return 0;
  }

 private:
  void* context_ = nullptr;
  std::vector<BINSTR> strings_;
};
