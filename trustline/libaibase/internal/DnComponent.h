// A component's value in a DN text ("cn=...,o=...") as the certificate
// facade prints it.
#pragma once

#include <cstring>

#include "ByteString.h"
#include "CLErrorBase.h"

namespace clfacade {

// value = the text after `key` ("cn=", "o=") up to the next "," or the end,
// with the key matched only where a component starts: at the start of the
// text or right after a ",", never inside another component's name or value
// ("o=" in "co="). Without such a component, value is left as it was.
inline void CopyDnComponent(const ByteString& dn, const char* key, ByteString& value) {
  const int keyLength = static_cast<int>(std::strlen(key));
  const unsigned char* bytes = dn.getBytes();
  for (int i = 0; i + keyLength <= dn.getLength(); ++i) {
    if (i > 0 && bytes[i - 1] != ',') continue;
    if (std::memcmp(bytes + i, key, static_cast<size_t>(keyLength)) != 0) continue;
    const int start = i + keyLength;
    int end = start;
    while (end < dn.getLength() && bytes[end] != ',') ++end;
    CLErrorBase::CopyBytes(start, end - start, dn, value);
    return;
  }
}

}  // namespace clfacade
