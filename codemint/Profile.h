// A loaded profile: the documents and pages Codemint may issue, how the
// barcode engine is driven, and the credentials that sign the payload. Texts
// are code page 949, NUL-terminated, in fields of the widths the format fixes.
#pragma once

#include <cstdint>

namespace codemint {

struct mwxPage {
  char name[128];
  int32_t width;
  int32_t height;
  int32_t matrix_width;
  int32_t matrix_max;
  int32_t matrix_minheight;
  mwxPage* next;
};

struct mwxDoc {
  char name[128];
  char validstr[128];
  int32_t validint;  // -1 until a non-empty "validint" is read
  mwxPage* first_page;
  mwxPage* last_page;
  mwxDoc* next;
};

// The signing certificate, key and password of the CryptoModule element and
// of every Cert element, in the same order in both.
struct mwxCredentials {
  char certPath[2048];
  char keyPath[2048];
  char passwd[128];
  char passwdc[128];
  char signprofile[128];
  char profilepath[2048];
  char signtype[128];
  char initpath[128];
  char ldaplib[128];
};

struct mwxCert {
  char id[128];
  mwxCredentials credentials;  // initpath and ldaplib stay empty: no attribute fills them
  mwxCert* next;
};

struct mwxProfile {
  mwxDoc* first_doc;
  mwxDoc* last_doc;
  int32_t sitecode;
  int32_t processlevel;
  char version[128];
  char orgname[2048];
  int32_t convert2img;
  int32_t matrix_version;
  int32_t format;
  int32_t redundancycode;
  int32_t rsctrl;
  int32_t codingblocknumber;
  int32_t mincodewordblock;
  int32_t density;
  int32_t dpi;
  int32_t toolkitcode;
  mwxCredentials credentials;
  mwxCert* first_cert;
  mwxCert* last_cert;
};

// The process-wide signing switch: on while the last CryptoModule element
// read asked for signing. It outlives the profiles.
bool SigningSwitch();
void SetSigningSwitch(bool on);

// The result of one parse.
struct ParseResult {
  mwxProfile* profile = nullptr;  // owned by the caller on success
  int error_flag = 0;             // 0 none, 1 error, -1 allocation failure
  char message[256] = {};         // code page 949
};

// Parses a profile text; on failure the partial profile is freed.
ParseResult ParseProfile(const char* xml, size_t length);

// Frees every record of the profile, wiping the passwords first.
void FreeProfileRecord(mwxProfile* profile);

}  // namespace codemint
