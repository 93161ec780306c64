// RFC 3161 time-stamp tokens: what they say, and whether they hold for the
// bytes they cover, on OpenSSL's TS code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qtsa.h"

namespace qtsa {

struct TokenFacts {
  std::string gen_time;
  std::string serial;
  std::string policy;
  std::string tsa;
};

// QTSA_OK or an error code. With `check` false only the form is looked at
// (listing); with it the signature, the chain to the store's roots and the
// imprint over `data`. `facts` is filled whenever the token parses.
int CheckToken(const uint8_t* token, size_t token_size, const uint8_t* data, size_t data_size, bool check,
               TokenFacts& facts);

// Copies the facts and the status into the exported record (texts cut to fit).
void FillTokenInfo(const TokenFacts& facts, int status, QTSA_TOKEN_INFO& info);

// Copies `text` into a fixed field, cut to fit and NUL-terminated.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  text.copy(field, n);
  field[n] = '\0';
}

}  // namespace qtsa
