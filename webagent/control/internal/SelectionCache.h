// Sealing texts into cache entries and opening them again. The entries are
// sealed envelopes (malloc blocks released with FreeCipherBuffer).
#pragma once

#include <string>

#include "SecretText.h"

// A certificate chosen in a picker or dialog, as a cache group keeps it: its
// entries follow the group's first one in this order (key path, certificate
// path, password, issuer, serial).
struct CertChoice {
  std::string key_path;
  std::string cert_path;
  SecretText password;
  std::string issuer;
  std::string serial;
};

// Seals `length` bytes of `text`; the new envelope replaces *entry (the old
// one is released). 1 on success, 0 on failure (the entry untouched).
int PutCacheEntry(const char* text, int length, unsigned char** entry, int* entry_length);

// Opens an entry into a new block: the text and one zero byte (release with
// free), *text_length its length. 1 on success, 0 on failure (outputs
// untouched).
int GetCacheEntry(const unsigned char* entry, int entry_length, char** text, int* text_length);
