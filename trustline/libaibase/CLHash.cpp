#include "CLHash.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "ClientTexts.h"
#include "WQAlgID.h"
#include "WQHash.h"

namespace {

bool Offered(int algorithm) {
  return algorithm == ALGID_MD5 || algorithm == ALGID_SHA1 || algorithm == ALGID_HAS160;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

CLHash::CLHash() = default;

CLHash::~CLHash() = default;

int CLHash::MakeHash(int algorithm, const ByteString& data) {
  if (!Offered(algorithm)) {
    CL_TRACE(cltext::kHashMake, cltext::UnsupportedHash(), 80, nullptr);
    return 80;
  }
  WQHash hash;
  resultCode = hash.DigestData(algorithm, data, m_bsHash, 1);
  if (resultCode > 0) {
    CL_TRACE(cltext::kHashMake, cltext::kStepDigestData, 81, hash.getErrorMessage().getString());
    return 81;
  }
  return 0;
}

int CLHash::MakeHashBig(int algorithm, const char* path) {
  const char* const here = cltext::kHashMakeBig;
  if (!Offered(algorithm)) {
    CL_TRACE(here, cltext::UnsupportedHash(), 80, nullptr);
    return 80;
  }
  File file(path ? std::fopen(path, "rb") : nullptr);
  if (!file) {
    CL_TRACE(here, cltext::FileNotRead(), 81, nullptr);
    return 81;
  }
  WQHash hash;
  resultCode = hash.DigestData_Init(algorithm);
  if (resultCode != 0) {
    CL_TRACE(here, cltext::kStepDigestInit, 81, hash.getErrorMessage().getString());
    return 81;
  }
  // One byte more than a chunk, as the buffer has always been.
  std::vector<unsigned char> buffer;
  try {
    buffer.resize(kChunk + 1);
  } catch (const std::bad_alloc&) {
    CL_TRACE(here, cltext::AllocationFailed(), 81, nullptr);
    return 81;
  }
  while (!std::feof(file.get())) {
    std::fill(buffer.begin(), buffer.end(), 0);
    const size_t got = std::fread(buffer.data(), 1, kChunk, file.get());
    // A short read is the end of the file or a read error; only the end may
    // be hashed. A file whose size is a multiple of a chunk ends with an
    // update of no bytes.
    if (got != static_cast<size_t>(kChunk) && !std::feof(file.get())) {
      CL_TRACE(here, cltext::FileNotRead(), 81, nullptr);
      return 81;
    }
    resultCode = hash.DigestData_Update(buffer.data(), static_cast<int>(got));
    if (resultCode != 0) {
      CL_TRACE(here, cltext::kStepDigestUpdate, 81, hash.getErrorMessage().getString());
      return 81;
    }
  }
  file.reset();
  resultCode = hash.DigestData_Final(m_bsHash);
  if (resultCode != 0) {
    CL_TRACE(here, cltext::kStepDigestFinal, 81, hash.getErrorMessage().getString());
    return 81;
  }
  return 0;
}
